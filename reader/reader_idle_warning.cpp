// The bars that warn of an idle return. Two minutes before its idle limit a book says over its own pages that it
// will go back by itself, and over the pages of every other open book, with a mark on its tab, so that the member
// sees it wherever they read; "Tetap Baca" or the mouse over its pages keeps it. Once the limit is reached the
// book goes back at its next status report whatever the member does, and the bars say so, without a button.
#include "reader/reader_panel.h"

#include "reader/pdf_control.h"
#include "reader/sheet_bar.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>

namespace elumira {

namespace {

const QLatin1String kOwnBar("IdleWarning");
// A bar over one book's pages about another book is named after that book's tab.
const QLatin1String kOtherBarPrefix("IdleWarningFor_");
// The mark on the tab of a book about to go back.
const QString kTabMark = QStringLiteral("\u26A0 ");

enum class IdleState { Reading, Warned, Returning };

IdleState idleState(const TReaderSettings &settings)
{
    if (settings.ReadStatus == 0)
        return IdleState::Returning;
    if (settings.IdleTime >= TReaderPanel::kIdleLimit - TReaderPanel::kIdleWarning)
        return IdleState::Warned;
    return IdleState::Reading;
}

QString otherBookText(IdleState state, const QString &title)
{
    return state == IdleState::Returning
               ? QStringLiteral("Buku \"%1\" sedang dikembalikan otomatis karena tidak ada aktivitas.").arg(title)
               : QStringLiteral("Buku \"%1\" akan dikembalikan otomatis dalam 2 menit karena tidak ada aktivitas.")
                     .arg(title);
}

// A bar above a tab's pages with a "Tetap Baca" button, shown while that still keeps the book.
QFrame *makeBar(QWidget *sheet, const QString &name)
{
    QFrame *bar = addSheetBar(sheet, name, QStringLiteral("IdleWarningText"), {"#fff3cd", "#e0c36a"});
    auto *keep = new QPushButton(QStringLiteral("Tetap Baca"), bar);
    keep->setObjectName(QStringLiteral("btnKeepReading"));
    keep->setFocusPolicy(Qt::NoFocus);
    bar->layout()->addWidget(keep);
    return bar;
}

QFrame *barIn(const QWidget *sheet, const QString &name)
{
    return sheet ? sheet->findChild<QFrame *>(name, Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

QWidget *TReaderPanel::idleWarning(const QWidget *sheet) const
{
    QFrame *bar = barIn(sheet, kOwnBar);
    return bar && !bar->isHidden() ? bar : nullptr;
}

QWidget *TReaderPanel::idleWarningAbout(const QWidget *over, const QWidget *about) const
{
    if (!about || over == about)
        return nullptr;
    return barIn(over, kOtherBarPrefix + about->objectName());
}

void TReaderPanel::keepReading(const QString &tabName)
{
    TReaderSettings *settings = m_books.settings(tabName);
    // Past the limit nothing keeps the book: it goes back at its next report.
    if (!settings || idleState(*settings) == IdleState::Returning)
        return;
    if (settings->IdleTime == 0)
        return;
    settings->IdleTime = 0;
    emit loansChanged();
    showIdleWarnings();
}

void TReaderPanel::showIdleWarnings()
{
    for (int index = 0; index < int(m_sheets.size()); ++index) {
        QWidget *over = m_sheets[size_t(index)];
        const TReaderSettings *overSettings = viewOf(over) ? m_books.settings(over->objectName()) : nullptr;
        const TDetailBook *overBook = m_books.detailOfTab(over);
        const IdleState overState = overSettings ? idleState(*overSettings) : IdleState::Reading;

        // The book's own tab title, marked while it is about to go back.
        if (overSettings && overBook && m_pageControl->isTabVisible(index)) {
            const QString title = tabLabel(overState == IdleState::Reading ? overBook->judul
                                                                           : kTabMark + overBook->judul);
            if (m_pageControl->tabText(index) != title)
                m_pageControl->setTabText(index, title);
            // The title is the service's text: the tip shows it as it reads, never as mark-up.
            m_pageControl->setTabToolTip(
                index, Qt::convertFromPlainText(overState == IdleState::Reading
                                                    ? overBook->judul
                                                    : otherBookText(overState, overBook->judul),
                                                Qt::WhiteSpaceNormal));
        }

        for (QWidget *about : m_sheets) {
            const TReaderSettings *settings = viewOf(about) ? m_books.settings(about->objectName()) : nullptr;
            const TDetailBook *book = m_books.detailOfTab(about);
            const IdleState state = settings ? idleState(*settings) : IdleState::Reading;
            const QString name = about == over ? QString(kOwnBar) : kOtherBarPrefix + about->objectName();
            QFrame *bar = barIn(over, name);
            const bool wanted = overSettings && over->layout() && settings && book && state != IdleState::Reading
                                && !settings->Returning;
            if (!wanted) {
                // A bar may go from inside its own button's click: it goes once that click is over.
                if (bar && about == over) {
                    bar->hide();
                } else if (bar) {
                    bar->hide();
                    bar->setObjectName(QString());
                    bar->deleteLater();
                }
                continue;
            }
            if (!bar) {
                bar = makeBar(over, name);
                connect(bar->findChild<QPushButton *>(QStringLiteral("btnKeepReading")), &QPushButton::clicked, this,
                        [this, key = about->objectName()] { keepReading(key); });
            }
            QString text;
            if (about == over)
                text = QString::fromUtf8(state == IdleState::Returning ? kIdleReturningText : kIdleWarningText);
            else
                text = otherBookText(state, book->judul);
            auto *label = bar->findChild<QLabel *>(QStringLiteral("IdleWarningText"));
            if (label->text() != text)
                label->setText(text);
            bar->findChild<QPushButton *>(QStringLiteral("btnKeepReading"))->setVisible(state == IdleState::Warned);
            bar->show();
        }
    }
}

void TReaderPanel::notifyIdleWarning(QWidget *sheet)
{
    // A member away from the window hears of it where the desktop shows its notices.
    QWidget *window = sheet->window();
    if (!window || window->isActiveWindow() || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        m_tray->setToolTip(QStringLiteral("e-Lumira Telmarin"));
    }
    m_tray->show();
    const TDetailBook *book = m_books.detailOfTab(sheet);
    m_tray->showMessage(book ? book->judul : QStringLiteral("e-Lumira Telmarin"), QString::fromUtf8(kIdleWarningText),
                        QSystemTrayIcon::Warning, 15000);
}

} // namespace elumira
