// The in-book search: a word looked for page by page, forwards or backwards from the page shown, off the UI
// thread, and marked on the first page that has it.
#include "reader/reader_panel.h"

#include "common/background_task.h"
#include "common/dialogs.h"
#include "common/program_settings.h"
#include "reader/engine_turn.h"
#include "reader/pdf_control.h"
#include "reader/reader_side_panel.h"

#include <QBuffer>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>
#include <utility>

namespace elumira {

namespace {

const char *const kPartialWordsKey = "reader/searchPartialWords";

// The pages a search reads: from the reading under way where it has them (waiting for the pages it has not
// reached yet rather than reading them a second time beside it), otherwise from a document of the search's own,
// opened at the first page the reading cannot give. Throws when the book cannot be read.
class SearchedPages
{
public:
    SearchedPages(const QByteArray &book, const BookTextIndex *index, const std::atomic<bool> *stop = nullptr)
        : m_bytes(book), m_buffer(&m_bytes), m_index(index), m_stop(stop)
    {
    }

    // A reading under way knows the page count once it has the document open.
    int count()
    {
        if (m_index && m_index->pageCount() > 0)
            return m_index->pageCount();
        return document().pageCount();
    }

    BookTextIndex::PageText page(int page)
    {
        if (m_index) {
            if (std::optional<BookTextIndex::PageText> texts = m_index->waitForPage(page))
                return std::move(*texts);
        }
        QPdfDocument &pages = document();
        giveWayToViews(m_stop);
        QString text = pages.getAllText(page).text();
        QString upper = m_locale.toUpper(text);
        return {std::move(text), std::move(upper)};
    }

private:
    QPdfDocument &document()
    {
        if (!m_document) {
            m_document = std::make_unique<QPdfDocument>();
            m_buffer.open(QIODevice::ReadOnly);
            m_document->load(&m_buffer);
            if (m_document->status() != QPdfDocument::Status::Ready)
                throw std::runtime_error("the book cannot be read");
        }
        return *m_document;
    }

    QByteArray m_bytes;
    QBuffer m_buffer;
    const BookTextIndex *m_index;
    const std::atomic<bool> *m_stop;
    std::unique_ptr<QPdfDocument> m_document;
    const QLocale m_locale;
};

} // namespace

std::optional<TReaderPanel::SearchMessage> TReaderPanel::searchPages(const QByteArray &book, int shownPage,
                                                                     const QString &keyword, int direction,
                                                                     const BookTextIndex *index, bool wholeWords)
{
    try {
        SearchedPages pages(book, index);
        const int count = pages.count();
        const int first = direction == 1 ? shownPage + 1 : shownPage - 1;
        const int step = direction == 1 ? 1 : -1;
        if (first < 0 || first >= count)
            return std::nullopt;
        const QString word = QLocale().toUpper(keyword);
        for (int page = first; page >= 0 && page < count; page += step) {
            const BookTextIndex::PageText texts = pages.page(page);
            if (texts.upper.contains(word) && (!wholeWords || !pageHits(page, texts.text, texts.upper, word).isEmpty()))
                return SearchMessage{1, page, {}};
        }
        return SearchMessage{3, -1, QStringLiteral("Tidak Ditemukan")};
    } catch (const std::exception &error) {
        return SearchMessage{13, -1, QStringLiteral("Error Exception #1338 : ") + QString::fromUtf8(error.what())};
    }
}

void TReaderPanel::searchBook(const QByteArray &book, int shownPage, const QString &keyword, int direction,
                              const BookTextIndex *index, SearchRun &run, bool wholeWords)
{
    try {
        SearchedPages pages(book, index, &run.cancelled);
        const int count = pages.count();
        run.total = count;
        if (count <= 0)
            return;
        const bool forwards = direction == 1;
        const int first = forwards ? shownPage + 1 : shownPage - 1;
        // The pages in the search's direction come first; past them the search goes round the book.
        const int ahead = first < 0 || first >= count ? 0 : forwards ? count - first : first + 1;
        bool answered = ahead == 0;
        const QString word = QLocale().toUpper(keyword);
        for (int i = 0; i < count; ++i) {
            if (run.cancelled)
                return;
            const int page = ((forwards ? shownPage + 1 + i : shownPage - 1 - i) % count + count) % count;
            const BookTextIndex::PageText texts = pages.page(page);
            QList<SearchHit> hits = pageHits(page, texts.text, texts.upper, word, wholeWords);
            if (!answered && (!hits.isEmpty() || i == ahead - 1)) {
                answered = true;
                run.answer(hits.isEmpty() ? SearchRun::Answer{3, -1, QStringLiteral("Tidak Ditemukan")}
                                          : SearchRun::Answer{1, page, {}});
            }
            run.addHits(std::move(hits));
            run.searched = i + 1;
        }
    } catch (const std::exception &error) {
        run.answer({13, -1, QStringLiteral("Error Exception #1338 : ") + QString::fromUtf8(error.what())});
        run.cancelled = true;
    }
}

void TReaderPanel::buildSearch()
{
    m_hits = new SearchHitModel(this);
    m_side->setSearchHits(m_hits);
    connect(m_side, &TReaderSidePanel::hitChosen, this, &TReaderPanel::hitChosen);
    connect(m_toolbar.btnSearchHits, &QToolButton::clicked, this, [this] { toggleSidePanel(TReaderSidePanel::SearchHits); });
    m_searchTimer = new QTimer(this);
    m_searchTimer->setInterval(kSearchFollowMs);
    connect(m_searchTimer, &QTimer::timeout, this, &TReaderPanel::followSearch);
    // Esc in the search box stops the search under way before any shortcut of the window sees it.
    m_toolbar.edSearch->installEventFilter(this);
    // Whole words or inside words too: the member's choice holds for every book and the next start.
    m_toolbar.CheckPartialWords->setChecked(programSettings().value(QLatin1String(kPartialWordsKey), false).toBool());
    connect(m_toolbar.CheckPartialWords, &QCheckBox::toggled, this, &TReaderPanel::partialWordsToggled);
}

bool TReaderPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toolbar.edSearch && m_search
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            cancelSearch();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TReaderPanel::searchWholeWords() const
{
    return !m_toolbar.CheckPartialWords->isChecked();
}

void TReaderPanel::startSearch(int direction)
{
    QWidget *sheet = activeSheet();
    TPdfControl *view = viewOf(sheet);
    TReaderSettings *settings = activeSettings();
    const QString keyword = m_toolbar.edSearch->text();
    if (!view || !settings || keyword.isEmpty())
        return;
    const QLocale locale;
    const bool wholeWords = searchWholeWords();
    // The hits of this word in this book are listed, or being listed once the search has given its answer: the
    // answer comes from the list, in the same order of pages, at once when a hit found so far gives it. That
    // needs no search flag, whoever holds it.
    if ((m_hits->complete() || (m_search && !m_searching)) && m_hits->view() == view &&
        m_hits->wholeWords() == wholeWords && locale.toUpper(m_hits->keyword()) == locale.toUpper(keyword)) {
        settings->CurrentSearchKeyWord = keyword;
        if (m_search)
            m_hits->addHits(m_search->takeHits());
        m_pendingStep.reset();
        if (!answerFromHits(direction))
            m_pendingStep = direction;
        return;
    }
    // While an answer is being looked for (this reader's or the catalogue's), a press has nothing to add.
    if (m_searchBusy)
        return;
    // Another word, book or match: the list being filled is given up for the new one.
    if (m_search) {
        m_search->cancelled = true;
        m_search.reset();
    }
    m_pendingStep.reset();
    // Busy from the request on, so a second search cannot slip in before this one's worker starts.
    bool idle = false;
    if (!m_searchBusy.compare_exchange_strong(idle, true))
        return;
    m_searching = true;
    settings->CurrentSearchKeyWord = keyword;
    const auto indexed = m_textIndexes.find(sheet->objectName());
    std::shared_ptr<BookTextIndex> index = indexed == m_textIndexes.end() ? nullptr : indexed->second;
    TDetailBook *book = m_books.detailOfTab(sheet);
    const int front = book ? book->halaman_romawi : 0;
    m_hits->start(view, keyword, wholeWords, [front](int page) { return pageLabel(page + 1, front); });
    auto run = std::make_shared<SearchRun>();
    run->total = view->PageCount();
    m_search = run;
    runTask<bool>(
        QStringLiteral("searchWorker"), this,
        [book = bytesOfItsOwn(view->bytes()), shown = view->PageIndex(), keyword, direction, index, run, wholeWords] {
            searchBook(book, shown, keyword, direction, index.get(), *run, wholeWords);
            return true;
        },
        [this, run](bool) { searchEnded(run); });
    showSearchProgress();
}

bool TReaderPanel::answerFromHits(int direction)
{
    TPdfControl *view = m_hits->view();
    // The answer is for the book in front: once another is, or the book has gone, there is none to give.
    if (!view || view != viewOf(activeSheet()))
        return true;
    const int shown = view->PageIndex();
    const int first = direction == 1 ? shown + 1 : shown - 1;
    if (first < 0 || first >= view->PageCount())
        return true;
    for (int row = 0; row < m_hits->rowCount(); ++row) {
        const int page = m_hits->hit(direction == 1 ? row : m_hits->rowCount() - 1 - row).page;
        if (direction == 1 ? page > shown : page < shown) {
            searchDone(m_hits->keyword(), m_hits->wholeWords(), SearchMessage{1, page, {}}, view);
            return true;
        }
    }
    if (!m_hits->complete())
        return false;
    searchDone(m_hits->keyword(), m_hits->wholeWords(), SearchMessage{3, -1, QStringLiteral("Tidak Ditemukan")}, view);
    return true;
}

void TReaderPanel::releaseSearchFlag()
{
    // The flag is this reader's only while its own search holds it: once let go, the catalogue may hold it.
    if (m_searching) {
        m_searching = false;
        m_searchBusy = false;
    }
}

void TReaderPanel::followSearch()
{
    if (const std::shared_ptr<SearchRun> run = m_search) {
        m_hits->addHits(run->takeHits());
        if (std::optional<SearchRun::Answer> answer = run->takeAnswer()) {
            // The answer is given: next, previous and the catalogue's search are free again while the list fills.
            releaseSearchFlag();
            searchDone(m_hits->keyword(), m_hits->wholeWords(), SearchMessage{answer->kind, answer->page, answer->text},
                       m_hits->view());
        }
        if (m_pendingStep && m_search == run && answerFromHits(*m_pendingStep))
            m_pendingStep.reset();
    }
    showSearchProgress();
}

void TReaderPanel::searchEnded(const std::shared_ptr<SearchRun> &run)
{
    // A search cancelled, or overtaken after its cancel, has nothing more to show.
    if (run != m_search)
        return;
    followSearch();
    if (run != m_search)
        return;
    m_hits->setComplete(!run->cancelled);
    m_search.reset();
    releaseSearchFlag();
    if (const std::optional<int> step = std::exchange(m_pendingStep, std::nullopt); step && m_hits->complete())
        answerFromHits(*step);
    showSearchProgress();
}

void TReaderPanel::cancelSearch()
{
    if (!m_search)
        return;
    m_search->cancelled = true;
    m_search.reset();
    m_pendingStep.reset();
    m_hits->clear();
    releaseSearchFlag();
    showSearchProgress();
}

void TReaderPanel::partialWordsToggled(bool partial)
{
    programSettings().setValue(QLatin1String(kPartialWordsKey), partial);
    cancelSearch();
    m_hits->clear();
    // The marks shown follow the new match at once, in every open book.
    for (QWidget *sheet : m_sheets) {
        if (TPdfControl *view = viewOf(sheet); view && !view->highlightedText().isEmpty())
            view->HightlightText(view->highlightedText(), false, !partial);
    }
}

void TReaderPanel::showSearchProgress()
{
    if (!m_searchTimer)
        return;
    QProgressBar *bar = m_toolbar.searchProgress;
    int done = 0, total = 0;
    QString text;
    if (m_search) {
        done = m_search->searched;
        total = m_search->total;
        text = QStringLiteral("Mencari: halaman %1 dari %2").arg(done).arg(total);
    } else if (QWidget *sheet = activeSheet(); sheet && viewOf(sheet)) {
        // The active book's texts still being read after its opening; the reading counts the pages once its
        // document is open, until then the view's count stands for it.
        const auto indexed = m_textIndexes.find(sheet->objectName());
        if (indexed != m_textIndexes.end() && !indexed->second->finished()) {
            done = indexed->second->pagesRead();
            total = indexed->second->pageCount() > 0 ? indexed->second->pageCount() : viewOf(sheet)->PageCount();
            text = QStringLiteral("Membaca teks buku: halaman %1 dari %2").arg(done).arg(total);
        }
    }
    const bool following = m_search || [&] {
        for (const auto &[tab, index] : m_textIndexes) {
            if (!index->finished())
                return true;
        }
        return false;
    }();
    if (following && !m_searchTimer->isActive())
        m_searchTimer->start();
    else if (!following)
        m_searchTimer->stop();
    if (text.isEmpty()) {
        bar->hide();
        bar->setAccessibleDescription(QString());
        bar->setToolTip(QString());
        return;
    }
    bar->setRange(0, std::max(1, total));
    bar->setValue(std::min(done, total));
    bar->setAccessibleDescription(text);
    bar->setToolTip(text);
    bar->show();
}

void TReaderPanel::hitChosen(int row)
{
    if (row < 0 || row >= m_hits->rowCount())
        return;
    TPdfControl *view = m_hits->view();
    if (!view)
        return;
    for (int i = 0; i < int(m_sheets.size()); ++i) {
        if (viewOf(m_sheets[i]) == view)
            m_pageControl->setCurrentWidget(m_sheets[i]);
    }
    view->setPageIndex(m_hits->hit(row).page);
    view->HightlightText(m_hits->keyword(), false, m_hits->wholeWords());
    view->setFocus();
}

void TReaderPanel::searchDone(const QString &keyword, bool wholeWords, const std::optional<SearchMessage> &message,
                              TPdfControl *view)
{
    if (!message)
        return;
    switch (message->kind) {
    case 1:
        // The page belongs to the book that was searched, in front or not; a book returned meanwhile takes none.
        if (view) {
            view->setPageIndex(message->page);
            view->HightlightText(keyword, false, wholeWords);
        }
        break;
    case 3:
        m_dialogs.show(Dialogs::Kind::Information, message->text, Dialogs::Buttons::Yes);
        break;
    default:
        m_dialogs.show(Dialogs::Kind::Error, message->text, Dialogs::Buttons::Yes);
        break;
    }
}

void TReaderPanel::btnSearchNextClick()
{
    startSearch(1);
}

void TReaderPanel::btnSearchPreviousClick()
{
    startSearch(0);
}

void TReaderPanel::edSearchKeyPress(QChar key)
{
    if (key == QChar(13) && !m_toolbar.edSearch->text().isEmpty())
        btnSearchNextClick();
}

void TReaderPanel::edSearchChange()
{
    if (m_quietSearchBox)
        return;
    // A next or previous still waiting for its hit was for the word that was in the box.
    m_pendingStep.reset();
    if (!m_toolbar.edSearch->text().isEmpty())
        return;
    // The box emptied, by its clear button or by hand, stops the search and empties its list.
    cancelSearch();
    m_hits->clear();
    if (TPdfControl *view = viewOf(activeSheet()))
        view->ClearHighlightText();
}

} // namespace elumira
