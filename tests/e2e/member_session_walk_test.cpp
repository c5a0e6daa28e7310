// Who may reach the books in the reader: closing and logging out once every book is back, whatever warnings
// came before; "Auth Failed" with a book open, after which the reader waits for its member, and another member
// logging in, who finds none of the first member's books while their marks wait in that member's journal.
#include "reader/book_journal.h"
#include "reader/loan_panel.h"
#include "reader/pdf_control.h"
#include "reader/reader_panel.h"
#include "service/lekora_lib.h"
#include "shell/tchromium.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using elumira::Dialogs;
using elumira::Json;
using elumira::TReaderPanel;
using elumira::TReaderSettings;
using elumira::test::waitUntil;

namespace {

const char kRefusedLogOut[] = "Harap kembalikan terlebih dahulu semua buku yang anda baca sebelum keluar.";
const char kRefusedClose[] = "Harap kembalikan terlebih dahulu semua buku yang anda baca sebelum menutup aplikasi ini";
const char kOtherEmail[] = "bima.pratama@telmarin.example";
const char kOtherPassword[] = "Pustaka88";

class MemberSessionWalkTest : public elumira::test::MainWindowOnDemo
{
protected:
    // Each walk starts with no journal left by an earlier one: a book left open there would come back here.
    void SetUp() override
    {
        QDir(elumira::journal::folder()).removeRecursively();
        MainWindowOnDemo::SetUp();
    }
    TReaderPanel &reader() { return *window->reader(); }
    TReaderSettings &settingsOf(QWidget *sheet) { return *reader().books().settings(sheet->objectName()); }
    // The reading timers are driven by the test, a second per tick.
    void stopTimers(TReaderSettings &settings)
    {
        settings.TimerIdle->stop();
        settings.TimerChecking->stop();
    }
    void tick(QTimer *timer, int times)
    {
        for (int i = 0; i < times; ++i)
            reader().TimerTick(timer);
    }
    bool boxSaid(const char *text)
    {
        return std::any_of(dialogs.boxes().begin(), dialogs.boxes().end(),
                           [&](const elumira::RecordingDialogs::Box &box) { return box.text == QLatin1String(text); });
    }
    // A mark of the member's, as the annotation tools add one.
    void mark(QWidget *sheet, const std::string &text)
    {
        TReaderSettings &settings = settingsOf(sheet);
        settings.AnnotationObject["data"].push_back(
            Json{{"type", "NOTES"}, {"page", 0}, {"text", text}, {"x1", 10}, {"y1", 10}, {"x2", 40}, {"y2", 40}});
        reader().documentsChanged(reader().viewOf(sheet));
    }
    // "Auth Failed" on the next detail request, as when the account has been used on another device.
    void loseTheSession()
    {
        addFault("/api/wl/detailKonten", 200, R"({"code":"500","msg":"Auth Failed"})");
        send(QStringLiteral("detail"), {QStringLiteral("1004")});
        ASSERT_TRUE(waitUntil([this] { return boxSaid("Authentication Error : Akun Anda Digunakan Di Perangkat Lain"); }));
        ASSERT_TRUE(waitShowing(window->Chromium1, "login.html"));
    }
};

TEST_F(MemberSessionWalkTest, afterAnIdleWarning_theReturnedBookLetsTheMemberLogOutAndClose)
{
    logIn();
    // A book each: the same book's detail page asked for again could be answered by the page already shown.
    for (const auto &[how, book] : {std::pair{"Tetap Baca, then the return button", "1003"},
                                    std::pair{"the idle return", "1002"}}) {
        SCOPED_TRACE(how);
        dialogs.clear();
        ASSERT_NE(openFromDetail(QLatin1String(book), window->TabSheet1), nullptr);
        TReaderSettings &settings = settingsOf(window->TabSheet1);
        stopTimers(settings);
        tick(settings.TimerIdle, TReaderPanel::kIdleLimit - TReaderPanel::kIdleWarning);
        QWidget *warning = reader().idleWarning(window->TabSheet1);
        ASSERT_NE(warning, nullptr);

        // While the book is open the member is kept from leaving it behind.
        dialogs.clear();
        send(QStringLiteral("logout"));
        EXPECT_TRUE(boxSaid(kRefusedLogOut));
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(boxSaid(kRefusedClose));

        if (QByteArray(how).startsWith("Tetap")) {
            QTest::mouseClick(warning->findChild<QPushButton *>(QStringLiteral("btnKeepReading")), Qt::LeftButton);
            dialogs.scriptAnswers({Dialogs::Answer::Yes});
            QTest::mouseClick(reader().toolbar().btnReturn, Qt::LeftButton);
        } else {
            tick(settings.TimerIdle, TReaderPanel::kIdleWarning + 1);
            tick(settings.TimerChecking, TReaderPanel::kReportPeriod + 1);
        }
        ASSERT_TRUE(waitUntil([&] { return !reader().holdsBook(); }));
        EXPECT_FALSE(window->holdsBook());

        dialogs.clear();
        dialogs.scriptAnswers({Dialogs::Answer::Cancel});
        send(QStringLiteral("logout"));
        EXPECT_FALSE(boxSaid(kRefusedLogOut));
        EXPECT_TRUE(boxSaid("Keluar dari akun anda?"));
        window->ShowBrowserView(window->Chromium1);
    }
    dialogs.clear();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(boxSaid(kRefusedClose));
}

TEST_F(MemberSessionWalkTest, authFailedWithABookOpen_theReaderWaitsOutOfReach_andTheSameMemberFindsItAsItWas)
{
    logIn();
    elumira::TPdfControl *view = openFromDetail(QStringLiteral("1009"), window->TabSheet1);
    ASSERT_NE(view, nullptr);
    view->setPageIndex(3);
    mark(window->TabSheet1, "catatan pertama");
    window->btnLoansClick();
    ASSERT_TRUE(window->findChild<elumira::TLoanPanel *>()->isVisible());

    loseTheSession();
    // The book's clocks stand still while its member is away: nothing warns of it or takes it back meanwhile.
    EXPECT_FALSE(settingsOf(window->TabSheet1).TimerIdle->isActive());
    EXPECT_FALSE(settingsOf(window->TabSheet1).TimerChecking->isActive());
    // Nobody is logged in: neither the reader nor the loan panel can be reached, and the window can be closed
    // later with the book's work in its journal.
    EXPECT_EQ(window->frontSurface(), window->panelBrowser);
    EXPECT_FALSE(window->PanelHeader->isVisible());
    EXPECT_FALSE(window->btnReader->isVisible());
    EXPECT_FALSE(window->btnLoans->isVisible());
    EXPECT_FALSE(window->findChild<elumira::TLoanPanel *>()->isVisible());
    EXPECT_TRUE(reader().holdsBook());

    logIn();
    EXPECT_TRUE(window->PanelHeader->isVisible());
    ASSERT_EQ(reader().viewOf(window->TabSheet1), view) << "the member's book is still open";
    EXPECT_EQ(view->PageIndex(), 3);
    const Json &entries = settingsOf(window->TabSheet1).AnnotationObject["data"];
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["text"], "catatan pertama");
    EXPECT_EQ(requestsTo("/api/wl/bookReturn"), 0u);
    EXPECT_TRUE(settingsOf(window->TabSheet1).TimerIdle->isActive());
    EXPECT_TRUE(settingsOf(window->TabSheet1).TimerChecking->isActive());
}

TEST_F(MemberSessionWalkTest, theDesktopEndsTheProgram_withABookOpen_itsLastMarkIsInItsJournal)
{
    logIn();
    const QString member = lekora->UserId();
    ASSERT_NE(openFromDetail(QStringLiteral("1009"), window->TabSheet1), nullptr);
    // Marked just now: the journal's own delay has not passed yet.
    mark(window->TabSheet1, "tanda terakhir");
    window->endAtOnce();
    const elumira::journal::Found kept = elumira::journal::read(member, QStringLiteral("1009"));
    ASSERT_EQ(kept.kind, elumira::journal::Found::Read);
    ASSERT_EQ(kept.annotations["data"].size(), 1u);
    EXPECT_EQ(kept.annotations["data"][0]["text"], "tanda terakhir");
    dialogs.clear();
    EXPECT_TRUE(window->close()) << "the desktop is not kept waiting";
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(MemberSessionWalkTest, authFailedThenAnotherMember_findsNoneOfTheBooks_whoseMarksWaitForTheirMember)
{
    logIn();
    const QString first = lekora->UserId();
    ASSERT_NE(openFromDetail(QStringLiteral("1009"), window->TabSheet1), nullptr);
    mark(window->TabSheet1, "catatan anggota pertama");

    loseTheSession();
    // Work still on its way to the journal when someone else logs in goes to the member who opened the book.
    mark(window->TabSheet1, "catatan terakhir anggota pertama");
    logIn(kOtherEmail, kOtherPassword);
    const QString second = lekora->UserId();
    ASSERT_NE(second, first);
    EXPECT_FALSE(reader().holdsBook());
    EXPECT_EQ(reader().viewOf(window->TabSheet1), nullptr);
    EXPECT_FALSE(window->PageControl1->isTabVisible(0));
    EXPECT_TRUE(reader().loans().isEmpty());
    EXPECT_EQ(requestsTo("/api/wl/bookReturn"), 0u) << "closed without a return";

    // The first member's mark waits in the first member's journal; the second member has none of that book.
    const elumira::journal::Found kept = elumira::journal::read(first, QStringLiteral("1009"));
    ASSERT_EQ(kept.kind, elumira::journal::Found::Read);
    ASSERT_EQ(kept.annotations["data"].size(), 2u);
    EXPECT_EQ(kept.annotations["data"][0]["text"], "catatan anggota pertama");
    EXPECT_EQ(kept.annotations["data"][1]["text"], "catatan terakhir anggota pertama");
    EXPECT_EQ(elumira::journal::read(second, QStringLiteral("1009")).kind, elumira::journal::Found::None);

    // The second member's own book is theirs: its journal is written for them, whoever logged in before.
    ASSERT_NE(openFromDetail(QStringLiteral("1003"), window->TabSheet1), nullptr);
    mark(window->TabSheet1, "catatan anggota kedua");
    reader().writeJournals();
    EXPECT_EQ(elumira::journal::read(second, QStringLiteral("1003")).kind, elumira::journal::Found::Read);
    EXPECT_EQ(elumira::journal::read(first, QStringLiteral("1003")).kind, elumira::journal::Found::None);

    // The first member comes back: the second member's book closes in its turn, and the first member's mark is
    // in their book again at its next opening.
    loseTheSession();
    logIn();
    EXPECT_EQ(reader().viewOf(window->TabSheet1), nullptr);
    ASSERT_NE(openFromDetail(QStringLiteral("1009"), window->TabSheet1), nullptr);
    const Json &entries = settingsOf(window->TabSheet1).AnnotationObject["data"];
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["text"], "catatan anggota pertama");
    EXPECT_EQ(entries[1]["text"], "catatan terakhir anggota pertama");
    EXPECT_EQ(requestsTo("/api/wl/bookReturn"), 0u);
}

} // namespace
