// The member's view of where they stand: the loan panel's countdown before an idle return, and the in-book
// search's progress, its cancel and its list of hits, with real clicks and keys.
#include "common/background_task.h"
#include "reader/book_text_index.h"
#include "reader/engine_turn.h"
#include "reader/loan_panel.h"
#include "reader/pdf_control.h"
#include "reader/reader_panel.h"
#include "reader/reader_side_panel.h"
#include "reader/search_hits.h"
#include "tests/support/reader_on_demo.h"
#include "tests/support/test_pdf.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using elumira::SearchHit;
using elumira::SearchHitModel;
using elumira::TLoanPanel;
using elumira::TReaderPanel;
using elumira::TReaderSidePanel;
using elumira::test::makePdf;
using elumira::test::waitUntil;

namespace {

class LoansAndHitsTest : public elumira::test::ReaderOnDemo
{
protected:
    void moveMouseOver(int i)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 40), view(i)->viewport()->mapToGlobal(QPointF(40, 40)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view(i)->viewport(), &move);
    }
    void clickRow(QAbstractItemView *list, int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::qWait(0);
        const QRect at = list->visualRect(index);
        ASSERT_FALSE(at.isEmpty()) << row;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    }
    QString searchProgress() { return bar().searchProgress->isVisible() ? bar().searchProgress->accessibleDescription() : QString(); }
    TReaderSidePanel &side() { return panel->sidePanel(); }
};

TEST_F(LoansAndHitsTest, loanPanel_countsDownAsTheIdleTimer_startsAgainOnTheMouse_andBringsAChosenBookForward)
{
    openFromService(QStringLiteral("1003"));
    openFromService(QStringLiteral("1001"));
    // The test's own clock from here on: the first book's timer may have ticked while the second one opened.
    for (int i : {0, 1}) {
        settings(i).TimerIdle->stop();
        settings(i).TimerChecking->stop();
        settings(i).IdleTime = 0;
    }
    TLoanPanel loans(*panel);
    loans.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&loans));
    auto row = [&](int i) { return loans.list()->item(i)->text(); };
    EXPECT_EQ(loans.countLabel()->text(), QStringLiteral("2 dari 3 buku sedang dipinjam"));
    ASSERT_EQ(loans.list()->count(), 2);
    const QString total0 = QString::number(view(0)->PageCount());
    EXPECT_EQ(row(0), panel->books().detailOfTab(sheet(0))->judul + QStringLiteral("\nHalaman 1 dari ") + total0
                          + QStringLiteral("\nDikembalikan otomatis dalam 30:00"));

    // The book in front idles for a minute and a second; the other book's time is its own.
    ASSERT_EQ(panel->activeSheet(), sheet(1));
    tick(settings(1).TimerIdle, 61);
    EXPECT_TRUE(row(1).endsWith(QStringLiteral("dalam 28:59"))) << row(1).toStdString();
    EXPECT_TRUE(row(0).endsWith(QStringLiteral("dalam 30:00"))) << row(0).toStdString();
    tick(settings(1).TimerIdle, 1);
    EXPECT_TRUE(row(1).endsWith(QStringLiteral("dalam 28:58")));
    moveMouseOver(1);
    EXPECT_TRUE(row(1).endsWith(QStringLiteral("dalam 30:00"))) << "the mouse over the book starts it again";
    tick(settings(1).TimerIdle, TReaderPanel::kIdleLimit);
    EXPECT_TRUE(row(1).endsWith(QStringLiteral("Segera dikembalikan otomatis"))) << row(1).toStdString();
    view(1)->setPageIndex(4);
    EXPECT_TRUE(row(1).contains(QStringLiteral("\nHalaman 5 dari ")));

    // Choosing the other book brings its tab forward.
    clickRow(loans.list(), 0);
    EXPECT_EQ(panel->activeSheet(), sheet(0));
    panel->removeBook(sheet(1));
    EXPECT_EQ(loans.countLabel()->text(), QStringLiteral("1 dari 3 buku sedang dipinjam"));
    EXPECT_EQ(loans.list()->count(), 1);
}

TEST_F(LoansAndHitsTest, hitList_listsEveryHitWithItsPageLabelAndWords_andARowGoesToItsPage)
{
    // Two pages of front matter, so the third page is printed as page 1.
    openLocal(0,
              makePdf({{QStringLiteral("Prologue")},
                       {QStringLiteral("the harbour at dawn and the harbour at dusk")},
                       {QStringLiteral("Nothing here")},
                       {QStringLiteral("The HARBOUR again")},
                       {QStringLiteral("harbourmaster only")}}),
              QStringLiteral("1"), QStringLiteral("5"), elumira::Json{{"halaman_romawi", 2}});
    QTest::mouseClick(bar().btnSearchHits, Qt::LeftButton);
    ASSERT_TRUE(side().isVisible());
    ASSERT_EQ(side().currentTab(), TReaderSidePanel::SearchHits);
    EXPECT_EQ(bar().btnSearchHits->toolTip(), QStringLiteral("Hasil Pencarian"));
    EXPECT_EQ(bar().btnSearchHits->accessibleName(), QStringLiteral("Hasil Pencarian"));

    EXPECT_EQ(bar().CheckPartialWords->text(), QStringLiteral("Cocokkan sebagian kata"));
    EXPECT_EQ(bar().CheckPartialWords->toolTip(), QStringLiteral("Cocokkan sebagian kata"));
    EXPECT_EQ(bar().CheckPartialWords->accessibleName(), QStringLiteral("Cocokkan sebagian kata"));
    ASSERT_FALSE(bar().CheckPartialWords->isChecked()) << "whole words, as the marks take them, unless ticked";

    const SearchHitModel &hits = panel->searchHits();
    const struct
    {
        const char *label, *before, *word, *after;
        int page;
        bool insideAWord;
    } rows[] = {
        {"Hlm. II", "the ", "harbour", " at dawn and the harbour…", 1, false},
        {"Hlm. II", "…harbour at dawn and the ", "harbour", " at dusk", 1, false},
        {"Hlm. 2", "The ", "HARBOUR", " again", 3, false},
        {"Hlm. 3", "", "harbour", "master only", 4, true},
    };
    for (const bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "inside words too" : "whole words");
        if (partial != bar().CheckPartialWords->isChecked())
            QTest::mouseClick(bar().CheckPartialWords, Qt::LeftButton, {},
                              QPoint(6, bar().CheckPartialWords->height() / 2));
        ASSERT_EQ(bar().CheckPartialWords->isChecked(), partial);
        view(0)->setPageIndex(0);
        bar().edSearch->setFocus();
        bar().edSearch->selectAll();
        QTest::keyClicks(bar().edSearch, QStringLiteral("harbour"));
        QTest::keyClick(bar().edSearch, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !searchBusy && hits.complete(); }));
        EXPECT_EQ(view(0)->PageIndex(), 1) << "the search still goes to the next page with the word";
        QList<int> listed;
        for (int r = 0; r < 4; ++r) {
            if (partial || !rows[r].insideAWord)
                listed << r;
        }
        EXPECT_EQ(side().hitCount()->text(), QStringLiteral("Ditemukan %1 hasil").arg(listed.size()));
        ASSERT_EQ(hits.rowCount(), listed.size());
        for (int r = 0; r < hits.rowCount(); ++r) {
            const auto &row = rows[listed[r]];
            const QModelIndex index = hits.index(r);
            EXPECT_EQ(index.data(SearchHitModel::LabelRole).toString(), QLatin1String(row.label)) << r;
            EXPECT_EQ(index.data(SearchHitModel::BeforeRole).toString(), QString::fromUtf8(row.before)) << r;
            EXPECT_EQ(index.data(SearchHitModel::WordRole).toString(), QString::fromUtf8(row.word)) << r;
            EXPECT_EQ(index.data(SearchHitModel::AfterRole).toString(), QString::fromUtf8(row.after)) << r;
            EXPECT_EQ(index.data(SearchHitModel::PageRole).toInt(), row.page) << r;
        }
        // The list, the count and the marks agree: a row chosen goes to its page with as many words marked as
        // the list has rows for that page.
        for (int r = 0; r < hits.rowCount(); ++r) {
            clickRow(side().hitList(), r);
            const int page = rows[listed[r]].page;
            EXPECT_EQ(view(0)->PageIndex(), page) << r;
            int onPage = 0;
            for (int other : listed)
                onPage += rows[other].page == page ? 1 : 0;
            EXPECT_EQ(view(0)->highlightRects().size(), onPage) << r;
        }

        // The list answers the next and previous searches of the same word at once, as the pages would.
        view(0)->setPageIndex(3);
        QTest::mouseClick(bar().btnSearchNext, Qt::LeftButton);
        EXPECT_FALSE(searchBusy);
        if (partial) {
            EXPECT_EQ(view(0)->PageIndex(), 4);
            EXPECT_EQ(view(0)->highlightRects().size(), 1);
            QTest::mouseClick(bar().btnSearchPrevious, Qt::LeftButton);
            EXPECT_EQ(view(0)->PageIndex(), 3);
        } else {
            ASSERT_EQ(dialogs.boxes().size(), 1) << "the word inside harbourmaster is no hit";
            EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Tidak Ditemukan"));
            EXPECT_EQ(view(0)->PageIndex(), 3);
            dialogs.clear();
        }
        QTest::mouseClick(bar().btnSearchPrevious, Qt::LeftButton);
        EXPECT_EQ(view(0)->PageIndex(), 1);
        EXPECT_TRUE(dialogs.boxes().isEmpty());
        QTest::mouseClick(bar().btnSearchPrevious, Qt::LeftButton);
        ASSERT_EQ(dialogs.boxes().size(), 1);
        EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Tidak Ditemukan"));
        EXPECT_EQ(view(0)->PageIndex(), 1);
        dialogs.clear();
    }

    // Ticking the box again empties the list, and the marks on the page follow the whole words at once.
    view(0)->setPageIndex(4);
    panel->hitChosen(3);
    ASSERT_EQ(view(0)->highlightRects().size(), 1);
    QTest::mouseClick(bar().CheckPartialWords, Qt::LeftButton, {}, QPoint(6, bar().CheckPartialWords->height() / 2));
    EXPECT_FALSE(bar().CheckPartialWords->isChecked());
    EXPECT_EQ(hits.rowCount(), 0);
    EXPECT_TRUE(view(0)->highlightRects().isEmpty());

    // Emptying the box empties the list.
    bar().edSearch->clear();
    EXPECT_EQ(hits.rowCount(), 0);
    EXPECT_EQ(side().hitCount()->text(), QStringLiteral("Ditemukan 0 hasil"));
}

TEST_F(LoansAndHitsTest, nextAndPreviousWhileTheListFills_goToTheHitsFoundSoFar_andTheCatalogueMaySearchMeanwhile)
{
    // The book's page texts are read in the background; holding the engine as a view does holds that reading,
    // so the search finds what has been read and waits for the rest.
    std::optional<elumira::ViewEngineTurn> hold;
    hold.emplace();
    constexpr int kPages = 400;
    openLocal(0, elumira::test::makeNumberedPdf(kPages), QStringLiteral("1"), QString::number(kPages));
    const elumira::BookTextIndex *texts = panel->textIndexOf(sheet(0));
    ASSERT_NE(texts, nullptr);
    hold.reset();
    ASSERT_TRUE(waitUntil([&] { return texts->pagesRead() >= 12; }));
    hold.emplace();
    // The page the reading was on when the hold came is finished; then it stands still.
    int seen = -1;
    ASSERT_TRUE(waitUntil([&] { return std::exchange(seen, texts->pagesRead()) == texts->pagesRead(); }));
    ASSERT_LT(texts->pagesRead(), kPages);

    // "quick" is on every page: the answer is page 2, and the list goes on filling with what has been read.
    bar().edSearch->setFocus();
    QTest::keyClicks(bar().edSearch, QStringLiteral("quick"));
    QTest::keyClick(bar().edSearch, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !searchBusy; })) << "the answer given, the search flag is free";
    EXPECT_EQ(view(0)->PageIndex(), 1);
    ASSERT_TRUE(panel->searchRunning());
    const SearchHitModel &hits = panel->searchHits();
    // Every page read so far but the first (which the search, from the second page on, reaches last) has its hit
    // in the list: nothing more comes while the reading is held.
    const int read = texts->pagesRead();
    ASSERT_TRUE(waitUntil([&] { return hits.rowCount() == read - 1; })) << hits.rowCount() << " of " << read;
    ASSERT_EQ(texts->pagesRead(), read);
    const int found = hits.rowCount();

    // Next and previous go at once to the hits found so far.
    QTest::mouseClick(bar().btnSearchNext, Qt::LeftButton);
    EXPECT_EQ(view(0)->PageIndex(), 2);
    QTest::mouseClick(bar().btnSearchNext, Qt::LeftButton);
    EXPECT_EQ(view(0)->PageIndex(), 3);
    EXPECT_EQ(view(0)->highlightRects().size(), 1);
    QTest::mouseClick(bar().btnSearchPrevious, Qt::LeftButton);
    EXPECT_EQ(view(0)->PageIndex(), 2);
    EXPECT_FALSE(searchBusy) << "the catalogue's search is not refused while the list fills";
    EXPECT_TRUE(panel->searchRunning());

    // Past the last hit found so far, next waits for the reading and goes on as soon as the next hit is found.
    const int last = hits.hit(hits.rowCount() - 1).page;
    view(0)->setPageIndex(last);
    QTest::mouseClick(bar().btnSearchNext, Qt::LeftButton);
    EXPECT_EQ(view(0)->PageIndex(), last);
    hold.reset();
    EXPECT_TRUE(waitUntil([&] { return view(0)->PageIndex() == last + 1; }));
    ASSERT_TRUE(waitUntil([&] { return !panel->searchRunning(); }, 120000));
    EXPECT_GT(hits.rowCount(), found);
    EXPECT_EQ(hits.rowCount(), kPages);
    EXPECT_EQ(view(0)->PageIndex(), last + 1);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(LoansAndHitsTest, searchOnTheLongBook_showsItsProgress_andEscOrTheClearButtonStopsIt)
{
    openFromService(QStringLiteral("1034"));
    // The page texts are being read behind the first pages: the search group says how far.
    EXPECT_TRUE(searchProgress().startsWith(QStringLiteral("Membaca teks buku: halaman "))) << searchProgress().toStdString();
    EXPECT_TRUE(searchProgress().endsWith(QStringLiteral(" dari 1000")));
    EXPECT_FALSE(bar().searchProgress->hasFocus());

    QToolButton *clear = nullptr;
    for (QToolButton *button : bar().edSearch->findChildren<QToolButton *>())
        clear = button;
    ASSERT_NE(clear, nullptr) << "the search box has its clear button";
    for (const char *how : {"Esc", "the clear button"}) {
        bar().edSearch->setFocus();
        bar().edSearch->selectAll();
        // A word no page has: the search goes on to the book's last page.
        QTest::keyClicks(bar().edSearch, QStringLiteral("Zyxwvutsr"));
        QTest::keyClick(bar().edSearch, Qt::Key_Return);
        ASSERT_TRUE(searchBusy) << how;
        ASSERT_TRUE(waitUntil([&] { return searchProgress().startsWith(QStringLiteral("Mencari: halaman ")); })) << how;
        EXPECT_TRUE(searchProgress().endsWith(QStringLiteral(" dari 1000"))) << how;
        if (QByteArray(how) == "Esc") {
            QTest::keyClick(bar().edSearch, Qt::Key_Escape);
        } else {
            ASSERT_TRUE(clear->isVisible());
            QTest::mouseClick(clear, Qt::LeftButton);
        }
        EXPECT_FALSE(searchBusy) << how;
        EXPECT_FALSE(panel->searchRunning()) << how;
        EXPECT_FALSE(searchProgress().startsWith(QStringLiteral("Mencari"))) << how;
    }
    // Once the page texts are read and both searches' workers have ended, with whatever they would have shown
    // delivered, nothing of either search has come: no box, no page, no hits.
    ASSERT_TRUE(waitUntil([&] { return !searchProgress().startsWith(QStringLiteral("Membaca")); }, 300000));
    ASSERT_TRUE(elumira::waitForWorkers(300000));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_EQ(view(0)->PageIndex(), 0);
    EXPECT_EQ(panel->searchHits().rowCount(), 0);
    EXPECT_FALSE(searchBusy);
}

// The words around a hit: whole words where the text is cut, one line, and the book's own letters even where
// upper-casing changed the text's length.
TEST(SearchHits, pageHits_cutTheTextAroundAtWholeWords_onOneLine_inTheBooksOwnLetters)
{
    const QString longBefore = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda ");
    const QString longAfter = QStringLiteral(" mu nu xi omicron pi rho sigma tau upsilon phi chi psi omega");
    const struct
    {
        const char *name;
        QString text, keyword;
        QStringList before, word, after;
    } cases[] = {
        {"cut on both sides", longBefore + QStringLiteral("harbour") + longAfter, QStringLiteral("harbour"),
         {QStringLiteral("\u2026theta iota kappa lambda ")}, {QStringLiteral("harbour")},
         {QStringLiteral(" mu nu xi omicron pi rho\u2026")}},
        {"line breaks", QStringLiteral("at the\r\nharbour\n\ngate"), QStringLiteral("HARBOUR"),
         {QStringLiteral("at the ")}, {QStringLiteral("harbour")}, {QStringLiteral(" gate")}},
        {"twice, case kept", QStringLiteral("Straße und STRASSE"), QStringLiteral("strasse"),
         {QString(), QStringLiteral("Straße und ")}, {QStringLiteral("Straße"), QStringLiteral("STRASSE")}, {QStringLiteral(" und STRASSE"), QString()}},
        {"none", QStringLiteral("nothing here"), QStringLiteral("harbour"), {}, {}, {}},
    };
    const QLocale locale;
    for (const auto &c : cases) {
        const QList<SearchHit> hits =
            elumira::pageHits(7, c.text, locale.toUpper(c.text), locale.toUpper(c.keyword), false);
        ASSERT_EQ(hits.size(), c.word.size()) << c.name;
        for (int i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].page, 7);
            EXPECT_EQ(hits[i].before, c.before[i]) << c.name << " " << hits[i].before.toStdString();
            EXPECT_EQ(hits[i].word, c.word[i]) << c.name;
            EXPECT_EQ(hits[i].after, c.after[i]) << c.name << " " << hits[i].after.toStdString();
        }
    }
}

// Whole words only, as the page's marks take them, or inside longer words too.
TEST(SearchHits, pageHits_wholeWordsLeaveOutTheWordInsideLongerOnes)
{
    const QString text = QStringLiteral("membaca, dibaca: Baca bacaan baca_buku BACA2 (baca)");
    const struct
    {
        bool wholeWords;
        QStringList words;
    } cases[] = {
        {true, {QStringLiteral("Baca"), QStringLiteral("baca")}},
        {false,
         {QStringLiteral("baca"), QStringLiteral("baca"), QStringLiteral("Baca"), QStringLiteral("baca"),
          QStringLiteral("baca"), QStringLiteral("BACA"), QStringLiteral("baca")}},
    };
    const QLocale locale;
    for (const auto &c : cases) {
        QStringList words;
        for (const SearchHit &hit :
             elumira::pageHits(0, text, locale.toUpper(text), QStringLiteral("BACA"), c.wholeWords))
            words << hit.word;
        EXPECT_EQ(words, c.words) << c.wholeWords;
    }
}

} // namespace
