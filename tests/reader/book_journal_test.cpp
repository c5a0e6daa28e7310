// The journal of an open book against the demo library service: a program killed with a book full of fresh marks
// (a child process of this test, ended with SIGKILL) loses nothing, since the next opening by the same member
// puts the journal back and the return sends it; another member never sees it; a journal cut off mid-file is set
// aside with a warning and the book opens as the library keeps it.
#include "annotations/text_copy.h"
#include "reader/book_journal.h"
#include "reader/pdf_control.h"
#include "reader/reader_panel.h"
#include "service/lekora_lib.h"
#include "tests/support/annot_reader.h"
#include "tests/support/demo_service_fixture.h"
#include "tests/support/test_support.h"
#include "demo/control.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using elumira::Json;
using elumira::RecordingDialogs;
using elumira::TPdfControl;
using elumira::test::waitUntil;
namespace journal = elumira::journal;

namespace {

const char *const kChildVariable = "ELUMIRA_JOURNAL_CHILD";
const QString kBook = QStringLiteral("1009");
const char *const kCopiedMark = "JOURNALED ";

// A member's reader with the annotation tools, logged in to the service the environment names.
struct MemberReader : elumira::test::AnnotReader
{
    std::shared_ptr<elumira::TLekoraLib> lekora;

    bool logIn(const QString &email, const QString &password)
    {
        lekora = std::make_shared<elumira::TLekoraLib>(dialogs);
        lekora->setUserJson(lekora->LoginRequest(email, password));
        return !lekora->Token().isEmpty() && buildAnnotations(lekora);
    }
    bool open(const QString &id)
    {
        const int before = openBooks;
        elumira::BookOpening opening;
        opening.detail = lekora->DetailContentRequest(id);
        panel->openBook(std::move(opening));
        if (!waitUntil([&] { return openBooks == before + 1 && panel->books().detail(id) && panel->books().detail(id)->TabSheet; },
                       30000))
            return false;
        QObject::connect(view(0), &TPdfControl::OnKeyUp, view(0),
                         [this](TPdfControl *sender, int key, Qt::KeyboardModifiers modifiers) {
                             elumira::PDFViewKeyUp(*panel, dialogs, sender, key, modifiers);
                         });
        return true;
    }
    int count(const char *type) { return int(std::count_if(data().begin(), data().end(), [&](const Json &e) { return e.value("type", "") == type; })); }
    bool boxSaid(const QString &text)
    {
        return std::any_of(dialogs.boxes().begin(), dialogs.boxes().end(),
                           [&](const RecordingDialogs::Box &box) { return box.text.contains(text); });
    }
};

// The child's part: opens the book, draws a rectangle and copies a passage as a member does, waits until the
// journal holds both, says so, and waits to be killed. Runs only when the test below starts it.
TEST(JournalChild, opensMarksAndWaitsToBeKilled)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "the killed program of the journal test";
    MemberReader reader;
    ASSERT_TRUE(reader.logIn(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
    ASSERT_TRUE(reader.open(kBook));
    TPdfControl *view = reader.view(0);
    view->setPageIndex(5);
    QTest::qWait(50);
    reader.bar().btnAnnotRect->click();
    const QRect page = view->GetPageRect();
    const QPoint at = page.topLeft() + QPoint(page.width() / 2, page.height() * 3 / 5);
    reader.drag(at - QPoint(60, 40), {at}, at + QPoint(60, 40));
    ASSERT_EQ(reader.count("RECTANGLE"), 1);
    view->setAllowUserTextSelection(true);
    view->selectText(0, 30);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(reader.settings(0).TextCopyObject["data"].size(), 1u);

    const QString path = journal::pathFor(reader.lekora->UserId(), kBook);
    ASSERT_TRUE(waitUntil([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const Json written = Json::parse(file.readAll().toStdString(), nullptr, false);
        return written.is_object() && written["anotasi"]["data"].dump().find("RECTANGLE") != std::string::npos
               && written["text_copy"]["data"].size() == 1;
    }, 5000));
    // What the member copied, for the test to find in what the return sends.
    std::printf("%s%s\n", kCopiedMark, reader.settings(0).TextCopyObject["data"][0].dump().c_str());
    std::fflush(stdout);
    QTest::qWait(120000);
}

class BookJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.isValid());
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        std::string error;
        service = elumira::test::startDemoService(books.path(), &error);
        ASSERT_TRUE(service) << error;
    }
    void TearDown() override
    {
        if (service)
            service->stop();
        qunsetenv("XDG_STATE_HOME");
        qunsetenv("ELUMIRA_SERVICE_URL");
    }
    Json lastRequestTo(const char *path)
    {
        const Json list = service->control().requests(path)["requests"];
        return list.empty() ? Json() : list.back();
    }

    QTemporaryDir state;
    QTemporaryDir books;
    std::unique_ptr<demo::Service> service;
};

TEST_F(BookJournalTest, killedWithFreshMarks_theNextOpeningPutsThemBack_theReturnSendsThem_andAnotherMemberSeesNothing)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("ELUMIRA_TEST_SHARED_STATE"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=JournalChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    ASSERT_TRUE(waitUntil([&] {
        said += child.readAllStandardOutput();
        return (said.contains(kCopiedMark) && said.endsWith('\n')) || child.state() == QProcess::NotRunning;
    }, 90000));
    ASSERT_TRUE(said.contains(kCopiedMark)) << said.toStdString() << child.readAllStandardError().toStdString();
    const QByteArray copiedLine = said.mid(said.indexOf(kCopiedMark) + qsizetype(std::strlen(kCopiedMark)));
    const Json copied = Json::parse(copiedLine.trimmed().toStdString(), nullptr, false);
    ASSERT_TRUE(copied.is_object() && copied.contains("text")) << copiedLine.toStdString();
    child.kill(); // SIGKILL: no handler, no clean-up, as a crash or a cut of power leaves it
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Another member opens the same book: nothing of the journal.
    {
        MemberReader other;
        ASSERT_TRUE(other.logIn(QStringLiteral("sekar.ayuningtyas@telmarin.example"), QStringLiteral("Baca2024")));
        ASSERT_TRUE(other.open(kBook));
        EXPECT_EQ(other.count("RECTANGLE"), 0);
        EXPECT_TRUE(other.settings(0).TextCopyObject["data"].empty());
        EXPECT_FALSE(other.boxSaid(QStringLiteral("dipulihkan")));
    }

    MemberReader reader;
    ASSERT_TRUE(reader.logIn(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
    const QString path = journal::pathFor(reader.lekora->UserId(), kBook);
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(reader.open(kBook));
    EXPECT_TRUE(reader.boxSaid(QStringLiteral("Anotasi dan salinan teks dari sesi sebelumnya telah dipulihkan.")));
    EXPECT_EQ(reader.count("RECTANGLE"), 1);
    ASSERT_EQ(reader.settings(0).TextCopyObject["data"].size(), 1u);

    const QString pageWords = reader.view(0)->pageText(5).simplified().remove(QLatin1Char(' '));

    reader.panel->btnReturnClick();
    ASSERT_TRUE(waitUntil([&] { return reader.openBooks == 0; }, 30000));
    EXPECT_TRUE(lastRequestTo("/api/wl/saveAnotasi").dump().find("RECTANGLE") != std::string::npos)
        << lastRequestTo("/api/wl/saveAnotasi").dump();
    // The passage the killed program copied is the one sent: its page label and its words from the page.
    const Json sent = lastRequestTo("/api/wl/copyText")["json"];
    EXPECT_EQ(sent.value("data", Json()), Json::array({copied})) << sent.dump();
    // The passage's lines are joined as they are, so the page's text is compared without its spaces.
    const QString words = QString::fromStdString(copied.value("text", std::string())).remove(QLatin1Char(' '));
    EXPECT_GE(words.size(), 20);
    EXPECT_TRUE(pageWords.startsWith(words)) << words.toStdString() << " | " << pageWords.left(80).toStdString();
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(path); }));
}

TEST_F(BookJournalTest, aReturnThatLeavesADocumentUnsaved_keepsTheJournal)
{
    struct Case
    {
        const char *name;
        const char *path;
        const char *body;
        bool bookStaysOpen;
    };
    const Case cases[] = {
        {"return refused", "/api/wl/bookReturn", R"({"code":"400","msg":"Peminjaman buku ini sudah berakhir"})", true},
        {"annotations not saved", "/api/wl/saveAnotasi", R"({"code":"500","msg":"Gagal menyimpan"})", false},
    };
    for (const Case &c : cases) {
        MemberReader reader;
        ASSERT_TRUE(reader.logIn(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
        ASSERT_TRUE(reader.open(kBook)) << c.name;
        reader.bar().btnAnnotRect->click();
        const QRect page = reader.view(0)->GetPageRect();
        const QPoint at = page.topLeft() + QPoint(page.width() / 2, page.height() / 2);
        reader.drag(at - QPoint(50, 30), {at}, at + QPoint(50, 30));
        const QString path = journal::pathFor(reader.lekora->UserId(), kBook);
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }, 3000)) << c.name;

        demo::Fault fault;
        fault.path = c.path;
        fault.status = 200;
        fault.body = c.body;
        service->control().addFault(fault);
        reader.panel->btnReturnClick();
        ASSERT_TRUE(waitUntil([&] { return reader.dialogs.boxes().size() >= 2; }, 30000)) << c.name;
        EXPECT_EQ(reader.openBooks == 1, c.bookStaysOpen) << c.name;
        EXPECT_TRUE(QFile::exists(path)) << c.name;
        if (!c.bookStaysOpen) {
            EXPECT_TRUE(reader.open(kBook) && reader.count("RECTANGLE") == 1) << "the next opening puts it back";
        }
        reader.panel.reset();
        journal::remove(reader.lekora->UserId(), kBook, QString());
        service->control().clearFaults();
    }
}

TEST_F(BookJournalTest, aJournalCutOffMidFile_isSetAsideWithAWarning_andTheBookOpens)
{
    MemberReader reader;
    ASSERT_TRUE(reader.logIn(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
    const QString member = reader.lekora->UserId();
    ASSERT_TRUE(journal::write(member, kBook, Json{{"id_konten", "1009"}, {"data", Json::array({Json{{"type", "RECTANGLE"}}})}},
                               Json{{"id_konten", "1009"}, {"data", Json::array()}}));
    const QString path = journal::pathFor(member, kBook);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();

    ASSERT_TRUE(reader.open(kBook));
    EXPECT_TRUE(reader.boxSaid(QStringLiteral("tidak dapat dibaca")));
    EXPECT_EQ(reader.count("RECTANGLE"), 0);
    EXPECT_FALSE(QFile::exists(path));
    const QStringList aside = QDir(journal::folder()).entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")});
    EXPECT_EQ(aside.size(), 1);
}

} // namespace
