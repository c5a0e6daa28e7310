// A member opens a borrowed book from the home page, as they would: a book's detail, "BACA", the question
// whether to go on where they stopped, and the book in the reader.
#include "annotations/text_copy.h"
#include "demo/book_files.h"
#include "demo/book_text.h"
#include "demo/catalogue.h"
#include "demo/control.h"
#include "reader/loan_panel.h"
#include "reader/pdf_control.h"
#include "reader/reader_panel.h"
#include "reader/reader_side_panel.h"
#include "reader/reader_toolbar.h"
#include "service/lekora_lib.h"
#include "shell/tchromium.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using elumira::Dialogs;
using elumira::test::evaluate;
using elumira::test::waitUntil;

namespace {

using ReaderWalkTest = elumira::test::MainWindowOnDemo;

TEST_F(ReaderWalkTest, homePageBookToTheReader_resumesWhereTheMemberStopped)
{
    logIn();
    // The seeded member stopped reading book 1012 at page index 17.
    ASSERT_TRUE(click(window->Chromium1, QStringLiteral("[onclick*=\"'1012'\"]")));
    ASSERT_TRUE(waitShowing(window->Chromium3, "detail.html"));
    EXPECT_EQ(front(), window->Chromium3);
    dialogs.scriptAnswers({Dialogs::Answer::Yes});
    ASSERT_TRUE(click(window->Chromium3, QStringLiteral(".btn-baca")));

    elumira::TReaderPanel &reader = *window->reader();
    ASSERT_TRUE(waitUntil([&] { return reader.books().detailOfTab(window->TabSheet1) != nullptr; }));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Lanjut ke halaman terakhir yang anda baca?"));
    const QString title = reader.books().detailOfTab(window->TabSheet1)->judul;
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(window->PageControl1->tabText(0), title);
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet1);
    EXPECT_EQ(reader.viewOf(window->TabSheet1)->PageIndex(), 17);
    EXPECT_TRUE(reader.toolbar().edPage->text().startsWith(QStringLiteral("18/")));
    EXPECT_EQ(window->frontSurface(), window->PanelReader);
    EXPECT_TRUE(reader.viewOf(window->TabSheet1)->isVisible());
    // Behind the reader the detail page is back in place of the loading page.
    EXPECT_TRUE(waitShowing(window->Chromium3, "detail.html"));
}

TEST_F(ReaderWalkTest, readingAndReturning_sendsEverythingInOrderAndTheNextLoanResumes)
{
    logIn();
    const QString id = QStringLiteral("1003");
    const demo::Book &book = *service->catalogue().book(id.toStdString());
    elumira::TPdfControl *view = openFromDetail(id, window->TabSheet1);
    ASSERT_NE(view, nullptr);
    elumira::TReaderPanel &reader = *window->reader();

    QTest::mouseClick(reader.toolbar().btnNext, Qt::LeftButton);
    QTest::mouseClick(reader.toolbar().btnNext, Qt::LeftButton);
    EXPECT_EQ(view->PageIndex(), 2);
    EXPECT_EQ(reader.toolbar().edPage->text(), QStringLiteral("3/%1").arg(book.pages));
    reader.toolbar().cmbZoom->setCurrentIndex(3);
    emit reader.toolbar().cmbZoom->activated(3);
    EXPECT_EQ(view->ZoomPercentage(), 200);

    // A word first printed on page index 9 after the page shown.
    const demo::BookText &text = service->books().text(book);
    QString word;
    for (const QString &candidate : QString::fromStdString(text.pages[9].text).split(QLatin1Char(' '))) {
        bool earlier = false;
        for (int page = 3; page < 9; ++page)
            earlier = earlier || QString::fromStdString(text.pages[size_t(page)].text).contains(candidate, Qt::CaseInsensitive);
        if (candidate.size() >= 6 && !earlier && std::all_of(candidate.begin(), candidate.end(), [](QChar c) { return c.isLetter(); })) {
            word = candidate;
            break;
        }
    }
    ASSERT_FALSE(word.isEmpty());
    QTest::keyClicks(reader.toolbar().edSearch, word.toLower());
    QTest::keyClick(reader.toolbar().edSearch, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return view->PageIndex() == 9 && !window->SearchBusy; }));
    EXPECT_FALSE(view->highlightRects().isEmpty());

    // While a search runs, the catalogue search waits its turn.
    window->SearchBusy = true;
    send(QStringLiteral("searching"), {QStringLiteral("kota"), QStringLiteral("Semua"), std::int32_t(1)});
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Harap Tunggu..Sedang Memproses Pencarian Sebelumnya"));
    window->SearchBusy = false;

    dialogs.clear();
    dialogs.scriptAnswers({Dialogs::Answer::Yes});
    QTest::mouseClick(reader.toolbar().btnReturn, Qt::LeftButton);
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Selesai dan kembalikan Buku Ini?"));
    // The book leaves the reader once the service has taken it back and its documents are saved.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/wl/copyText") == 1 && window->OpenBookCount == 0; }));
    std::vector<std::string> order;
    const elumira::Json log = service->control().requests("");
    for (const elumira::Json &request : log["requests"]) {
        const std::string path = request["path"];
        if (path == "/api/wl/bookReturn" || path == "/api/wl/saveAnotasi" || path == "/api/wl/copyText")
            order.push_back(path);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"/api/wl/bookReturn", "/api/wl/saveAnotasi", "/api/wl/copyText"}));
    const std::string returned = service->control().requests("/api/wl/bookReturn")["requests"][0]["body"];
    EXPECT_NE(returned.find("page_index=9"), std::string::npos) << returned;

    dialogs.clear();
    dialogs.scriptAnswers({Dialogs::Answer::Yes});
    // The detail page came back behind the reader when the book opened; its button borrows the book again.
    ASSERT_TRUE(waitUntil([&] { return click(window->Chromium3, QStringLiteral(".btn-baca")); }));
    ASSERT_TRUE(waitUntil([&] { return reader.books().detailOfTab(window->TabSheet1) != nullptr; }));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Lanjut ke halaman terakhir yang anda baca?"));
    EXPECT_EQ(reader.viewOf(window->TabSheet1)->PageIndex(), 9);
}

TEST_F(ReaderWalkTest, copyingAPassage_putsItsCitationOnTheClipboardAndTheLogGoesBackWithTheBook)
{
    logIn();
    const QString id = QStringLiteral("1003");
    elumira::TPdfControl *view = openFromDetail(id, window->TabSheet1);
    ASSERT_NE(view, nullptr);
    elumira::TReaderPanel &reader = *window->reader();
    // A copy of the record: the return's completion frees the one the reader holds.
    const elumira::TDetailBook book = *reader.books().detailOfTab(window->TabSheet1);
    QTest::mouseClick(reader.toolbar().btnNext, Qt::LeftButton);
    QTest::mouseClick(reader.toolbar().btnTextSelect, Qt::LeftButton);
    ASSERT_TRUE(view->AllowUserTextSelection());

    // A drag over the first lines of the page's text, as the member would make it.
    view->setPageIndex(12);
    elumira::TPdfPage page = view->CurrentPage();
    ASSERT_GT(page.GetTextRectCount(0, 80), 1);
    const QRect first = view->PageToDevice(page.GetTextRect(0)).normalized();
    const QRect second = view->PageToDevice(page.GetTextRect(1)).normalized();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, first.topLeft() + QPoint(1, 2));
    QTest::mouseMove(view->viewport(), second.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_GT(view->SelLength(), 0);
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);

    const QString copied = QApplication::clipboard()->text();
    const QStringList lines = copied.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6) << copied.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Judul : ") + book.judul);
    EXPECT_EQ(lines[1], QStringLiteral("Penulis : ") + book.penulis);
    EXPECT_EQ(lines[4], QStringLiteral("Halaman : ") + elumira::pageLabel(13, book.halaman_romawi));
    const QString passage = lines[5].mid(QStringLiteral("Frase : ").size());
    EXPECT_FALSE(passage.isEmpty());

    dialogs.scriptAnswers({Dialogs::Answer::Yes});
    QTest::mouseClick(reader.toolbar().btnReturn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/wl/copyText") == 1; }));
    const elumira::Json sent = service->control().requests("/api/wl/copyText")["requests"][0]["json"];
    EXPECT_EQ(sent["id_konten"], id.toStdString());
    ASSERT_EQ(sent["data"].size(), 1u);
    EXPECT_EQ(sent["data"][0]["text"], passage.toStdString());
    EXPECT_EQ(sent["data"][0]["page"], elumira::pageLabel(13, book.halaman_romawi).toStdString());
}

TEST_F(ReaderWalkTest, logOut_withABookOpenIsRefusedUntilTheBookIsBack)
{
    logIn();
    ASSERT_NE(openFromDetail(QStringLiteral("1003"), window->TabSheet1), nullptr);
    elumira::TReaderPanel &reader = *window->reader();
    dialogs.clear();
    send(QStringLiteral("logout"));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().kind, Dialogs::Kind::Warning);
    EXPECT_EQ(dialogs.boxes().first().buttons, Dialogs::Buttons::Ok);
    EXPECT_EQ(dialogs.boxes().first().text,
              QStringLiteral("Harap kembalikan terlebih dahulu semua buku yang anda baca sebelum keluar."));
    QTest::qWait(300);
    EXPECT_EQ(requestsTo("/api/wl/executeLogout"), 0u);
    EXPECT_NE(reader.viewOf(window->TabSheet1), nullptr);
    EXPECT_EQ(window->OpenBookCount, 1);
    EXPECT_FALSE(lekora->Token().isEmpty()) << "the member stays logged in";

    // Once the book is back, the log-out goes as it always has.
    dialogs.clear();
    dialogs.scriptAnswers({Dialogs::Answer::Yes});
    QTest::mouseClick(reader.toolbar().btnReturn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->OpenBookCount == 0; }));
    dialogs.clear();
    dialogs.scriptAnswers({Dialogs::Answer::Ok});
    send(QStringLiteral("logout"));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Keluar dari akun anda?"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/wl/executeLogout") == 1; }));
}

// Whether a control lies within a screen of the given size that shows the window from its top left corner, its
// own small window included.
bool withinScreen(const QWidget *control, const QWidget *window, QSize screen)
{
    const QRect box(control->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), control->size());
    return QRect(QPoint(), screen).contains(box);
}

TEST_F(ReaderWalkTest, everyControlOfTheBar_isOnTheScreenAt1366_withTheLoanPanelPinnedOrNot)
{
    logIn();
    ASSERT_NE(openFromDetail(QStringLiteral("1003"), window->TabSheet1), nullptr);
    elumira::TReaderPanel &reader = *window->reader();
    elumira::TReaderToolbar &bar = reader.toolbar();
    // Every control of the bar a member may use, wherever it is now.
    QList<QWidget *> controls;
    for (QWidget *control : bar.panel->findChildren<QWidget *>()) {
        if ((qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control) ||
             qobject_cast<QComboBox *>(control)) &&
            control != bar.btnMore && control != bar.btnBookmark && control->parentWidget() != bar.edSearch)
            controls << control;
    }
    ASSERT_GT(controls.size(), 20);
    struct State
    {
        const char *name;
        QSize screen;
        bool pinned;
        bool sidePanel;
    };
    const State states[] = {
        {"1366 x 768, the loan panel pinned", {1366, 768}, true, false},
        {"1366 x 768, pinned, with the outline open", {1366, 768}, true, true},
        {"1366 x 768, not pinned", {1366, 768}, false, false},
        {"1920 x 1080, pinned", {1920, 1080}, true, true},
    };
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        if (window->loanPanelDocked() != state.pinned) {
            if (!window->loanPanel()->isVisible())
                window->btnLoans->click();
            QTest::mouseClick(window->loanPanel()->placeButton(), Qt::LeftButton);
        }
        if (state.pinned && !window->loanPanel()->isVisible())
            window->btnLoans->click();
        if (!state.pinned)
            window->loanPanel()->hide();
        ASSERT_EQ(window->loanPanelDocked(), state.pinned);
        if (reader.sidePanel().isVisible() != state.sidePanel)
            bar.btnThumbnails->click();
        window->resize(state.screen);
        ASSERT_TRUE(waitUntil([&] { return window->size() == state.screen; }, 5000))
            << window->width() << " x " << window->height() << ", least " << window->minimumSizeHint().width();
        // The bar is laid out again in the events after a resize: the checks wait until it stands still.
        QList<QRect> before;
        ASSERT_TRUE(waitUntil([&] {
            QList<QRect> now;
            for (QWidget *control : std::as_const(controls))
                now << QRect(control->mapToGlobal(QPoint()), control->size());
            return std::exchange(before, now) == now;
        }));
        if (const QString folder = qEnvironmentVariable("ELUMIRA_SCREENSHOTS"); !folder.isEmpty())
            window->grab().save(folder + QStringLiteral("/bar-%1x%2-%3%4.png")
                                             .arg(state.screen.width())
                                             .arg(state.screen.height())
                                             .arg(state.pinned ? QStringLiteral("pinned") : QStringLiteral("popup"))
                                             .arg(state.sidePanel ? QStringLiteral("-side") : QString()));
        if (state.pinned) {
            ASSERT_TRUE(window->loanPanel()->isVisible());
            EXPECT_TRUE(withinScreen(window->loanPanel(), window.get(), state.screen));
        }
        // On the bar within the screen, or under "Lainnya", which is on the bar within the screen and opens a small
        // window that is too.
        QList<QWidget *> underMore;
        const QRect barBox(bar.panel->mapToGlobal(QPoint()), bar.panel->size());
        for (QWidget *control : std::as_const(controls)) {
            if (control->window() == bar.morePanel) {
                underMore << control;
            } else if (control->isVisible()) {
                EXPECT_TRUE(withinScreen(control, window.get(), state.screen)) << control->objectName().toStdString();
                EXPECT_TRUE(barBox.contains(QRect(control->mapToGlobal(QPoint()), control->size())))
                    << control->objectName().toStdString();
            }
        }
        // The groups on the bar side by side, none over another, each as wide as it asks.
        QList<QRect> groups;
        for (QWidget *group : bar.panel->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!group->isVisible() || group->isWindow())
                continue;
            const QRect box(group->mapToGlobal(QPoint()), group->size());
            EXPECT_GE(group->width(), group->minimumSizeHint().width()) << group->objectName().toStdString();
            for (const QRect &other : std::as_const(groups))
                EXPECT_FALSE(other.intersects(box)) << group->objectName().toStdString();
            groups << box;
        }
        if (bar.btnMore->isVisible()) {
            const QRect more(bar.btnMore->mapToGlobal(QPoint()), bar.btnMore->size());
            for (const QRect &group : std::as_const(groups))
                EXPECT_FALSE(group.intersects(more)) << "Lainnya over a group";
        }
        if (state.screen.width() >= 1920) {
            EXPECT_TRUE(underMore.isEmpty());
        }
        if (underMore.isEmpty())
            continue;
        ASSERT_TRUE(bar.btnMore->isVisible());
        EXPECT_TRUE(withinScreen(bar.btnMore, window.get(), state.screen));
        EXPECT_EQ(bar.btnMore->toolTip(), QStringLiteral("Lainnya"));
        EXPECT_EQ(bar.btnMore->accessibleName(), QStringLiteral("Lainnya"));
        // Clicks through the window system, as the pointer gives them: a click outside an open small window
        // closes it first.
        const QPoint more = bar.btnMore->mapTo(window.get(), bar.btnMore->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, more);
        ASSERT_TRUE(waitUntil([&] { return bar.morePanel->isVisible(); }));
        for (QWidget *control : std::as_const(underMore)) {
            EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
            EXPECT_TRUE(withinScreen(control, window.get(), state.screen)) << control->objectName().toStdString();
        }
        // Its button closes it again, and does not open it anew.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, more);
        EXPECT_TRUE(waitUntil([&] { return !bar.morePanel->isVisible(); }));
        bar.morePanel->hide();
    }
    // A control under "Lainnya" does its work from there: the night pages, a mode the member switches.
    window->resize(1366, 768);
    ASSERT_TRUE(waitUntil([&] { return window->width() == 1366; }, 5000));
    if (bar.btnNightMode->window() == bar.morePanel) {
        QTest::mouseClick(bar.btnMore, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return bar.morePanel->isVisible(); }));
        QTest::mouseClick(bar.btnNightMode, Qt::LeftButton);
        EXPECT_NE(reader.viewOf(window->TabSheet1)->pageColours(), elumira::TPdfControl::PageColours::Normal);
        QTest::mouseClick(bar.btnNightMode, Qt::LeftButton);
        QTest::mouseClick(bar.btnNightMode, Qt::LeftButton);
        EXPECT_EQ(reader.viewOf(window->TabSheet1)->pageColours(), elumira::TPdfControl::PageColours::Normal);
    }
    if (window->loanPanelDocked())
        QTest::mouseClick(window->loanPanel()->placeButton(), Qt::LeftButton);
}

} // namespace
