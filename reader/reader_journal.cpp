// The journals of the open books: written within a second of every change to a book's annotations or copied
// passages, read back when the member opens the book again after the program ended without returning it, and
// removed once a return has brought both documents to the service.
#include "reader/reader_panel.h"

#include "common/dialogs.h"
#include "reader/book_journal.h"
#include "service/lekora_lib.h"

#include <QDebug>
#include <QTimer>

namespace elumira {

namespace {

// How long after a change its journal is written: changes in quick succession share one writing.
constexpr int kJournalDelayMs = 250;

} // namespace

QString TReaderPanel::memberId() const
{
    const std::shared_ptr<TLekoraLib> lekora = m_lekora.lock();
    return lekora ? lekora->UserId() : QString();
}

void TReaderPanel::documentsChanged(const TPdfControl *view)
{
    for (QWidget *sheet : m_sheets) {
        if (viewOf(sheet) == view && !m_journalPending.contains(sheet->objectName()))
            m_journalPending.append(sheet->objectName());
    }
    if (!m_journalTimer) {
        m_journalTimer = new QTimer(this);
        m_journalTimer->setSingleShot(true);
        m_journalTimer->setInterval(kJournalDelayMs);
        connect(m_journalTimer, &QTimer::timeout, this, &TReaderPanel::writeJournals);
    }
    if (!m_journalTimer->isActive())
        m_journalTimer->start();
}

void TReaderPanel::keepWorkForLater()
{
    for (QWidget *sheet : m_sheets) {
        if (viewOf(sheet) && m_host.keepUnsavedNotes)
            m_host.keepUnsavedNotes(viewOf(sheet));
    }
    writeJournals();
}

void TReaderPanel::writeJournals()
{
    const QStringList pending = std::exchange(m_journalPending, {});
    for (const QString &tab : pending) {
        TReaderSettings *settings = m_books.settings(tab);
        QWidget *sheet = nullptr;
        for (QWidget *candidate : m_sheets)
            sheet = candidate->objectName() == tab ? candidate : sheet;
        const TDetailBook *book = m_books.detailOfTab(sheet);
        // The journal is the member's who opened the book, whoever is logged in now.
        if (!settings || !book || settings->Member.isEmpty())
            continue;
        const journal::Header header{settings->Member, book->id, settings->OpeningId, settings->JournalBase};
        journal::Failure failure = journal::Failure::None;
        QString detail;
        if (journal::write(header, settings->AnnotationObject, settings->TextCopyObject, &failure, &detail)) {
            // Written again: the bar goes, and a later failure is told anew.
            settings->JournalWarned = false;
            showJournalWarning(sheet, QString());
            continue;
        }
        qWarning("the journal of book %s cannot be written: %s", qPrintable(book->id), qPrintable(detail));
        // The member hears of it once while the writes keep failing: the marks still go with the book when it is
        // returned.
        if (!settings->JournalWarned) {
            settings->JournalWarned = true;
            showJournalWarning(sheet, journal::reasonText(failure));
        }
    }
}

QString TReaderPanel::recoverJournal(TReaderSettings &settings, const QString &bookId, bool *warning)
{
    *warning = false;
    // The service's document as the opening found it: every journal of this opening says it began there.
    settings.JournalBase = journal::baseOf(settings.AnnotationObject);
    const QString member = settings.Member;
    if (member.isEmpty())
        return {};
    const journal::Found found = journal::read(member, bookId);
    switch (found.kind) {
    case journal::Found::Read:
        // The journal holds the member's work since the document it began from; what the service has gained since
        // (the member marked the book on another computer) is kept beside it.
        settings.AnnotationObject = journal::merge(found, settings.AnnotationObject);
        settings.TextCopyObject = found.copies;
        // From now on the journal is this opening's, begun from the service's document of today, so that this
        // opening's return removes it. When it cannot be written now, the next writing tries again and says why.
        if (!journal::write({member, bookId, settings.OpeningId, settings.JournalBase}, settings.AnnotationObject,
                            settings.TextCopyObject)) {
            for (QWidget *sheet : m_sheets) {
                if (m_books.settings(sheet->objectName()) == &settings)
                    documentsChanged(viewOf(sheet));
            }
        }
        return QStringLiteral("Anotasi dan salinan teks dari sesi sebelumnya telah dipulihkan.");
    case journal::Found::SetAside:
        *warning = true;
        return QStringLiteral("Catatan anotasi dari sesi sebelumnya tidak dapat dibaca; berkasnya disimpan di %1. "
                              "Buku dibuka dengan anotasi yang tersimpan di perpustakaan.")
            .arg(found.asidePath);
    case journal::Found::None:
        break;
    }
    return {};
}

void TReaderPanel::journalDone(const QString &member, const QString &bookId, const QString &openingId)
{
    if (!member.isEmpty())
        journal::remove(member, bookId, openingId);
}

} // namespace elumira
