// The reader: the open books in the three tabs, their records, and opening a borrowed book from its download
// to its first page.
#pragma once

#include "common/json_read.h"
#include "reader/book_text_index.h"
#include "reader/open_books.h"
#include "reader/pdf_control.h"
#include "reader/reader_toolbar.h"
#include "reader/search_hits.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QDialog;
class QShortcut;
class QStackedWidget;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QWidget;

namespace elumira {

class Dialogs;
class TLekoraLib;
class TReaderSidePanel;

// What the reader asks of the window around it: the library views it leaves behind, and the reader panel.
struct ReaderHost
{
    // The log-in page in front, when the service says the account is used elsewhere.
    std::function<void()> showLoginPage;
    // How much of a book file has arrived; total 0 when the size is not known.
    std::function<void(qint64 received, qint64 total)> showDownloadProgress;
    // The reader panel to the front.
    std::function<void()> showReader;
    // Whether the window has agreed to close; openings then stop where they are.
    std::function<bool()> closing;
    // The book information window for a tab's book, and the annotation colour window.
    std::function<void(QWidget *sheet)> showBookInfo;
    std::function<void()> showAnnotSettings;
    // The library brought forward, from the empty reader.
    std::function<void()> showLibrary;
    // A note being written for a book's view is put into the book's annotations now, before they are sent
    // or journalled, so that a return or an end of the session never loses it.
    std::function<void(TPdfControl *view)> keepUnsavedNotes;
};

// One opening of a book, carried from the press of "BACA" to the book's first page, so that overlapping
// openings never share their bytes or their detail answer.
struct BookOpening
{
    // The detail answer the opening started from.
    Json detail;
    // A sentence-search hit: the zero-based page it is on, and the sentence's keyword.
    std::optional<int> sentencePage;
    QString sentenceKeyword;
    // Brings back the library page the member pressed "BACA" on, as they left it, when the opening ends,
    // whether the book opened or not; the reader then comes in front of it when it did.
    std::function<void()> giveBack;

    // Filled on the way.
    QByteArray bytes;
    Json permission;
    std::optional<QByteArray> annotation;
    QString annotationError;

    QString bookId() const;
    QString pageTotal() const;
    QString title() const;
};

class TReaderPanel : public QObject
{
    Q_OBJECT
public:
    // The names of the tabs are the keys of their books' reader settings.
    // searchBusy is the window's one search flag, shared with the catalogue search.
    TReaderPanel(std::weak_ptr<TLekoraLib> lekora, Dialogs &dialogs, QWidget *toolbarPanel, QTabWidget *pageControl,
                 std::array<QWidget *, 3> sheets, int &openBookCount, std::atomic<bool> &searchBusy, ReaderHost host,
                 QObject *parent = nullptr);
    ~TReaderPanel() override;

    // Fetches the book file of the opening's detail answer, then asks for the loan and opens the book.
    void openBook(BookOpening opening);

    // The stages of an opening, in order; each runs on the UI thread.
    void netRequestRequestCompleted(BookOpening opening, long status);
    void netRequestRequestError(const BookOpening &opening, const QString &error);
    void ReadPermissionDone(BookOpening opening);
    // Opens the bytes in a new view in Tab at the loan's last page; false (nothing left behind) on failure.
    // The reader panel comes to the front only when the whole opening has succeeded.
    bool streamProcess(BookOpening &opening, QWidget *Tab, int PageIdx, const QString &IdBaca);

    // Handlers of the views and the tool bar.
    void PDFViewPageChange(TPdfControl *sender);
    void PDFViewMouseMove(TPdfControl *sender);

    // Reading timers, read status and the return.
    void TimerTick(QTimer *sender);
    void ReadStatusDone(const QString &key, const Json &answer);
    void btnReturnClick();
    // What a return brought back: the service's answer and, when it took the book, the documents that could
    // not be saved (empty when both were).
    struct ReturnOutcome
    {
        Json answer;
        QString unsaved;
    };
    // member and openingId: the returned book's, for its journal.
    void BookReturnDone(const QString &key, const QString &id, const QString &member, const QString &openingId,
                        const ReturnOutcome &outcome);

    // Tool bar: page navigation, zoom, tab switch, tool modes.
    void btnNextClick();
    void btnPreviousClick();
    void cmbZoomChange();
    void PageControl1Change();
    void ButtonAnnotClick(QObject *Sender);

    // In-book search.
    void btnSearchNextClick();
    void btnSearchPreviousClick();
    void edSearchChange();
    void edSearchKeyPress(QChar key);
    // What a search reports: 1 found on a page, 3 not found, 13 failed.
    struct SearchMessage
    {
        int kind = 0;
        int page = -1;
        QString text;
    };
    // Looks for keyword in the pages after (direction 1) or before (any other) the page shown, in a document
    // of its own made from the book's bytes, so the view is never touched off the UI thread.
    // Pages already in the book's text index are scanned in memory.
    // With wholeWords, a word inside a longer one does not count.
    static std::optional<SearchMessage> searchPages(const QByteArray &book, int shownPage, const QString &keyword,
                                                    int direction, const BookTextIndex *index = nullptr,
                                                    bool wholeWords = true);
    // Shows a search's outcome; a page found goes to view, the book searched (null when it has been returned),
    // with the word marked as the search matched it.
    void searchDone(const QString &keyword, bool wholeWords, const std::optional<SearchMessage> &message,
                    TPdfControl *view);
    // A whole search: every page from the one after (direction 1) or before the page shown, in that direction
    // and then round the book. The answer to the member's next or previous comes as soon as the pages in the
    // search's direction have been searched, as searchPages gives it; every hit goes to the run as its page is
    // searched. It stops at the next page once the run is cancelled.
    static void searchBook(const QByteArray &book, int shownPage, const QString &keyword, int direction,
                           const BookTextIndex *index, SearchRun &run, bool wholeWords = true);
    // Whether searches and their marks take whole words only ("Cocokkan sebagian kata" not ticked).
    bool searchWholeWords() const;
    // Stops the search under way: the search flag is clear at once and nothing more of it is shown.
    void cancelSearch();
    bool searchRunning() const { return m_search != nullptr; }
    // The reading of a book's page texts that its searches use, null for a tab without a book.
    const BookTextIndex *textIndexOf(const QWidget *sheet) const
    {
        const auto found = sheet ? m_textIndexes.find(sheet->objectName()) : m_textIndexes.end();
        return found == m_textIndexes.end() ? nullptr : found->second.get();
    }
    // The hits of the last search, and going to one of them.
    SearchHitModel &searchHits() { return *m_hits; }
    void hitChosen(int row);

    // The open books as the loan panel lists them: title, page shown of the total, seconds left before the idle
    // return.
    struct Loan
    {
        QWidget *sheet = nullptr;
        QString title;
        int page = 0;
        int pageCount = 0;
        int secondsLeft = 0;
    };
    QList<Loan> loans() const;
    // Brings a tab's book forward in the reader.
    void showLoan(QWidget *sheet);

    static constexpr int kIdleLimit = 1800;
    // How long before its idle limit a book says it will go back by itself.
    static constexpr int kIdleWarning = 120;
    // How often the window takes over what a running search has found and shows its progress.
    static constexpr int kSearchFollowMs = 30;
    static constexpr const char *kIdleWarningText =
        "Buku ini akan dikembalikan otomatis dalam 2 menit karena tidak ada aktivitas.";
    static constexpr const char *kIdleReturningText =
        "Buku ini sedang dikembalikan otomatis karena tidak ada aktivitas.";
    // The warning bar over a tab's pages about its own book, while it shows; null otherwise.
    QWidget *idleWarning(const QWidget *sheet) const;
    // The bar over the pages of tab over that warns of the book in tab about; null when there is none.
    QWidget *idleWarningAbout(const QWidget *over, const QWidget *about) const;
    // The activity that keeps a book from its idle return ("Tetap Baca", the mouse over its pages); nothing once
    // the limit is reached.
    void keepReading(const QString &tabName);
    static constexpr int kReportPeriod = 300;

    // The book of a tab, if it holds one: its view, its records.
    TPdfControl *viewOf(const QWidget *sheet) const;
    QWidget *activeSheet() const;
    QWidget *freeSheet() const;
    // Takes a book out of the reader: its view, its records and its tab; the open-book count goes down.
    void removeBook(QWidget *sheet);
    // Sends a returned book's annotations and copied passages; names those the service did not take.
    static QString saveDocuments(const TLekoraLib &lekora, const QString &anotasi, const QString &textCopy);
    // Tells the member which documents of a returned book were not saved, if any.
    void reportUnsavedDocuments(const QString &unsaved);

    // Whether a book is open or opening: asked of the records of the open books, never of the tabs' widgets.
    bool holdsBook() const { return m_books.detailCount() > 0 || m_books.settingsCount() > 0; }
    // Everything the member has done in the open books goes to their journals now: a note being written is
    // kept in its book first. For an end of the program or of the session that returns nothing.
    void keepWorkForLater();
    // A member has logged in: the books another member opened are closed without a return, their work kept
    // in that member's journals; the member's own stay as they are.
    void memberLoggedIn(const QString &member);
    // Nobody is logged in: the open books' idle clocks and reports stand still until someone logs in.
    void nobodyLoggedIn();

    // A book's annotation document or copy log has changed: its journal is written within a second.
    void documentsChanged(const TPdfControl *view);
    // Writes the journals of the books changed since the last writing, now.
    void writeJournals();

    // The typed page: goes there on Enter when the book has it, and puts the page shown back otherwise.
    void edPageEnter();
    // Opens the side panel on a tab (outline or thumbnails), or closes it when it shows that tab already.
    void toggleSidePanel(int tab);
    // Cycles the page colours: printed, sepia, night; kept for the next start.
    void btnNightModeClick();
    // One step along the zoom list (1 in, -1 out), or 0 for 100%.
    // Ctrl++ (1), Ctrl+- (-1): the next size larger or smaller than the page is drawn at; Ctrl+0 (0): 100 %.
    void zoomStep(int step);
    // The zoom box shows the size the book's page is drawn at; the book's settings keep which entry that is.
    void showZoom(const TPdfControl *view, TReaderSettings &settings);
    // The zoom box's entry for a size its own list does not hold (after the zoom keys or Ctrl and the wheel).
    static constexpr int kOtherZoomIndex = 4;
    // The next (1) or previous (-1) open book to the front.
    void switchBook(int direction);
    void showShortcutsWindow();
    // A keyboard shortcut of the reader and what it does, as the shortcuts window lists them.
    struct Shortcut
    {
        QString keys;
        QString action;
    };
    static const QList<Shortcut> &shortcutList();

    TReaderSidePanel &sidePanel() { return *m_side; }
    QWidget *emptyReader() const { return m_emptyReader; }
    TPdfControl::PageColours pageColours() const { return m_colours; }

    OpenBooks &books() { return m_books; }
    const std::array<QWidget *, 3> &sheets() const { return m_sheets; }
    TReaderToolbar &toolbar() { return m_toolbar; }

signals:
    // A book's view has been made and wired, before its document is loaded.
    void viewCreated(TPdfControl *view);
    // The open books, a page shown or the time left before an idle return have changed.
    void loansChanged();

private:
    // A book's title as a tab shows it: an ampersand in it is a character, not the mark of a shortcut key.
    static QString tabLabel(const QString &title);
    void startPermission(BookOpening opening);
    void startSearch(int direction);
    // Takes over what the search under way has found, and shows its progress or the text reading's.
    void buildSearch();
    void followSearch();
    void searchEnded(const std::shared_ptr<SearchRun> &run);
    // Lets go of the window's search flag once this reader's search has its answer; the list fills on.
    void releaseSearchFlag();
    // Next or previous from the hit list: the nearest hit in that direction from the page shown. True when the
    // list gave an answer (a page, or none there is); false while the hits that would answer are still to come.
    bool answerFromHits(int direction);
    // The member ticked or cleared "Cocokkan sebagian kata": the list goes, and the marks follow the new match.
    void partialWordsToggled(bool partial);
    void showSearchProgress();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wireToolbar();
    // The active book's view and settings, when the active tab holds one.
    TReaderSettings *activeSettings() const;
    void rollBack(QWidget *sheet, const QString &bookId, bool countRaised);
    void updateTabBar();
    // The return button and the marking tools as the active book's return allows them.
    void showReturnState();
    void buildComforts();
    void destroyComforts();
    void restorePageBox();
    // The side panel, the empty reader and the view buttons as the active book (or none) allows them.
    void showReaderComforts();
    void sidePanelFollowPage(TPdfControl *view);
    // The member the journals are kept for: the logged-in account's id, empty when there is none.
    QString memberId() const;
    // Puts an opening book's journal, merged with the service's document, in place of the documents it would start
    // from; the box to show after.
    QString recoverJournal(TReaderSettings &settings, const QString &bookId, bool *warning);
    // The service has both documents of a returned book: its journal goes, when that opening wrote it last.
    void journalDone(const QString &member, const QString &bookId, const QString &openingId);
    // The bar over a tab's pages that says why its book's journal cannot be written; an empty reason takes it away.
    void showJournalWarning(QWidget *sheet, const QString &reason);
    // A note still being written for the book of view goes into its annotations, and they go to its journal now.
    void keepNotesInJournal(TPdfControl *view);
    // Puts up, changes or takes down the idle bars over every open book's pages and the marks on the tabs, as
    // the books' idle times and read status now say.
    void showIdleWarnings();
    // Tells a member away from the window that a book is about to go back.
    void notifyIdleWarning(QWidget *sheet);

    std::weak_ptr<TLekoraLib> m_lekora;
    Dialogs &m_dialogs;
    QTabWidget *m_pageControl;
    std::array<QWidget *, 3> m_sheets;
    int &m_openBookCount;
    std::atomic<bool> &m_searchBusy;
    ReaderHost m_host;
    TReaderToolbar m_toolbar;
    OpenBooks m_books;
    // A search of this reader holds the window's search flag.
    bool m_searching = false;
    // The page texts of each open book, by its tab's name.
    std::map<QString, std::shared_ptr<BookTextIndex>> m_textIndexes;

    TReaderSidePanel *m_side = nullptr;
    QStackedWidget *m_pagesArea = nullptr;
    QWidget *m_emptyReader = nullptr;
    QList<QShortcut *> m_shortcuts;
    QShortcut *m_leaveFullScreen = nullptr;
    QDialog *m_shortcutsWindow = nullptr;
    TPdfControl::PageColours m_colours = TPdfControl::PageColours::Normal;

    // Tabs whose books changed since their journals were last written, and the timer that writes them.
    QStringList m_journalPending;
    QTimer *m_journalTimer = nullptr;
    // Where the idle warning reaches a member away from the window; made at its first use.
    QSystemTrayIcon *m_tray = nullptr;

    // The search under way (its book and word are those of the hit list it fills); the timer that follows it
    // and the text readings.
    std::shared_ptr<SearchRun> m_search;
    QTimer *m_searchTimer = nullptr;
    SearchHitModel *m_hits = nullptr;
    // A next or previous asked for while the list fills, that no hit found so far answers: its direction.
    std::optional<int> m_pendingStep;
    // While the reader itself puts a book's word in the search box: the box's own signals still run (its clear
    // button follows the text), but nothing is taken for the member emptying it.
    bool m_quietSearchBox = false;
    struct QuietSearchBox
    {
        explicit QuietSearchBox(TReaderPanel &panel)
            : m_panel(panel), m_was(std::exchange(panel.m_quietSearchBox, true))
        {
        }
        ~QuietSearchBox() { m_panel.m_quietSearchBox = m_was; }
        QuietSearchBox(const QuietSearchBox &) = delete;
        QuietSearchBox &operator=(const QuietSearchBox &) = delete;
        TReaderPanel &m_panel;
        bool m_was;
    };
};

} // namespace elumira
