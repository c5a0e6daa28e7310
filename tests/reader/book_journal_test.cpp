// The journal of an open book. Against the demo library service: a program killed with a book full of fresh
// marks (a child process of this test, ended with SIGKILL) loses nothing, since the next opening by the same
// member puts the journal back and the return sends it; another member never sees it; a journal that cannot be
// read, or is not in the journal's own layout, is set aside with a warning and the book opens as the library
// keeps it; two computers' marks both survive; a journal that cannot be written is told in a bar over the book.
// On files alone: removal by the opening that wrote it, clearing old set-aside copies, owner-only modes.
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
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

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
    // The centre of a band across the page shown, at height (0 top, 1 bottom).
    QPoint onPage(double height)
    {
        const QRect page = view(0)->GetPageRect();
        return page.topLeft() + QPoint(page.width() / 2, int(page.height() * height));
    }
    // Draws a rectangle around the point at height on the page shown, as the member does; the entry it made.
    Json drawRectangle(double height)
    {
        const size_t before = data().size();
        bar().btnAnnotRect->click();
        const QPoint at = onPage(height);
        drag(at - QPoint(50, 25), {at}, at + QPoint(50, 25));
        return data().size() == before + 1 ? data().back() : Json();
    }
    // Deletes the entry under the point at height, as the member does: delete mode, a double click, "OK".
    void deleteAt(double height)
    {
        bar().btnAnnotDelete->click();
        doubleClick(onPage(height));
        bar().btnAnnotDelete->click();
    }
    // Returns the book in front and waits until the service has it.
    bool returnBook()
    {
        const int before = openBooks;
        panel->btnReturnClick();
        return waitUntil([&] { return openBooks == before - 1; }, 30000);
    }
    // The bar over the first tab's pages about its journal, when there is one.
    QFrame *journalBar() { return sheet(0)->findChild<QFrame *>(QStringLiteral("JournalWarning")); }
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
        QFile::remove(path);
        service->control().clearFaults();
    }
}

TEST_F(BookJournalTest, aJournalCutOffMidFile_isSetAsideWithAWarning_andTheBookOpens)
{
    MemberReader reader;
    ASSERT_TRUE(reader.logIn(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
    const QString member = reader.lekora->UserId();
    ASSERT_TRUE(journal::write({member, kBook, QStringLiteral("earlier"), {}},
                               Json{{"id_konten", "1009"}, {"data", Json::array({Json{{"type", "RECTANGLE"}}})}},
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

// What a journal the program wrote holds: the member's entries of the book, read back from disk.
Json journalEntries(const QString &member)
{
    QFile file(journal::pathFor(member, kBook));
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    const Json written = Json::parse(file.readAll().toStdString(), nullptr, false);
    return written.is_object() && written.contains("anotasi") ? written["anotasi"].value("data", Json()) : Json();
}

TEST_F(BookJournalTest, twoComputers_theLibrarysNewerMarksAndTheJournalsAreBothKept_andWhatTheMemberDeletedStaysDeleted)
{
    QTemporaryDir computerA;
    QTemporaryDir computerB;
    const auto onComputer = [](const QTemporaryDir &state) { qputenv("XDG_STATE_HOME", state.path().toUtf8()); };
    const QString email = QStringLiteral("bima.pratama@telmarin.example");
    const QString password = QStringLiteral("Pustaka88");
    Json first;     // made on B, deleted on A
    Json onA;       // made on A, in its journal only
    Json elsewhere; // made on B while A's journal waited

    onComputer(computerB);
    {
        MemberReader b;
        ASSERT_TRUE(b.logIn(email, password) && b.open(kBook));
        ASSERT_TRUE(b.data().empty());
        first = b.drawRectangle(0.3);
        ASSERT_FALSE(first.is_null());
        ASSERT_TRUE(b.returnBook());
    }
    // A opens the book as the library keeps it, marks it, deletes B's mark, and ends without a return.
    onComputer(computerA);
    {
        MemberReader a;
        ASSERT_TRUE(a.logIn(email, password) && a.open(kBook));
        ASSERT_EQ(a.data(), Json::array({first}));
        onA = a.drawRectangle(0.7);
        ASSERT_FALSE(onA.is_null());
        a.deleteAt(0.3);
        ASSERT_EQ(a.data(), Json::array({onA}));
        const QString member = a.lekora->UserId();
        ASSERT_TRUE(waitUntil([&] { return journalEntries(member) == Json::array({onA}); }, 5000));
    }
    // B marks the book again and returns it: the library has B's first mark and the new one.
    onComputer(computerB);
    {
        MemberReader b;
        ASSERT_TRUE(b.logIn(email, password) && b.open(kBook));
        ASSERT_EQ(b.data(), Json::array({first}));
        elsewhere = b.drawRectangle(0.9);
        ASSERT_FALSE(elsewhere.is_null());
        ASSERT_TRUE(b.returnBook());
    }
    // Back on A: the journal's work and what the library gained since, without the mark A deleted.
    onComputer(computerA);
    MemberReader a;
    ASSERT_TRUE(a.logIn(email, password) && a.open(kBook));
    EXPECT_TRUE(a.boxSaid(QStringLiteral("Anotasi dan salinan teks dari sesi sebelumnya telah dipulihkan.")));
    EXPECT_EQ(a.data(), Json::array({onA, elsewhere}));
    ASSERT_TRUE(a.returnBook());
    EXPECT_EQ(lastRequestTo("/api/wl/saveAnotasi")["json"].value("data", Json()), Json::array({onA, elsewhere}));
}

TEST_F(BookJournalTest, aJournalNotInTheJournalsLayout_isSetAsideLikeAnUnreadableOne_andTheLibrarysMarksStay)
{
    // The library keeps a mark of the member's.
    Json library;
    QString member;
    {
        MemberReader first;
        ASSERT_TRUE(first.logIn(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
        ASSERT_TRUE(first.open(kBook));
        ASSERT_FALSE(first.drawRectangle(0.5).is_null());
        library = first.data();
        member = first.lekora->UserId();
        ASSERT_TRUE(first.returnBook());
    }
    const Json sound{{"format", journal::kFormat},
                     {"member", member.toStdString()},
                     {"id_konten", "1009"},
                     {"opening", "an earlier opening"},
                     {"base", {{"document", "0"}, {"entries", Json::array()}}},
                     {"anotasi", {{"id_konten", "1009"}, {"data", Json::array()}}},
                     {"text_copy", {{"id_konten", "1009"}, {"data", Json::array()}}}};
    const auto changed = [&](const std::function<void(Json &)> &change) {
        Json journal = sound;
        change(journal);
        return journal.dump();
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct
    {
        const char *name;
        std::string text;
    } cases[] = {
        {"entries not a list", changed([](Json &j) { j["anotasi"]["data"] = "v2"; })},
        {"annotations not an object", changed([](Json &j) { j["anotasi"] = Json::array(); })},
        {"annotations of another book", changed([](Json &j) { j["anotasi"]["id_konten"] = "1010"; })},
        {"copy log without its list", changed([](Json &j) { j["text_copy"].erase("data"); })},
        {"a passage's words not a text", changed([](Json &j) {
             j["text_copy"]["data"] = Json::array({Json{{"page", "1"}, {"text", 5}}});
         })},
        {"a later format", changed([](Json &j) { j["format"] = journal::kFormat + 1; })},
        {"the format as text", changed([](Json &j) { j["format"] = std::to_string(journal::kFormat); })},
        {"no opening", changed([](Json &j) { j.erase("opening"); })},
        {"the entries begun from not texts", changed([](Json &j) { j["base"]["entries"] = Json::array({1}); })},
        {"entries nested 100,000 deep", [&] {
             std::string text = changed([](Json &j) { j["anotasi"]["data"] = "DEEP"; });
             return text.replace(text.find("\"DEEP\""), 6, deep);
         }()},
    };
    const QString path = journal::pathFor(member, kBook);
    for (const auto &c : cases) {
        ASSERT_TRUE(QDir().mkpath(journal::folder()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(c.text));
        file.close();
        const QStringList asideBefore =
            QDir(journal::folder()).entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")});

        MemberReader reader;
        ASSERT_TRUE(reader.logIn(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
        ASSERT_TRUE(reader.open(kBook)) << c.name;
        EXPECT_TRUE(reader.boxSaid(QStringLiteral("tidak dapat dibaca"))) << c.name;
        EXPECT_FALSE(reader.boxSaid(QStringLiteral("dipulihkan"))) << c.name;
        EXPECT_EQ(reader.data(), library) << c.name;
        EXPECT_FALSE(QFile::exists(path)) << c.name;
        const QStringList asideAfter =
            QDir(journal::folder()).entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")});
        EXPECT_EQ(asideAfter.size(), asideBefore.size() + 1) << c.name;

        // The next mark and the return keep everything the library had.
        ASSERT_FALSE(reader.drawRectangle(0.2).is_null()) << c.name;
        library = reader.data();
        ASSERT_TRUE(reader.returnBook()) << c.name;
        EXPECT_EQ(lastRequestTo("/api/wl/saveAnotasi")["json"].value("data", Json()), library) << c.name;
    }
}

// A file system of 16 KB mounted for a test, filled to its last byte when asked; gone with the test.
class SmallDisk
{
public:
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    // False, with the system's reason, when mounting is not permitted here.
    bool mount(std::string *why)
    {
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=16k,mode=0700") != 0) {
            *why = std::strerror(errno);
            return false;
        }
        m_mounted = true;
        return true;
    }
    QString path() const { return m_dir.path(); }
    // True when not a byte is left.
    bool fill()
    {
        QFile filler(m_dir.path() + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return QStorageInfo(m_dir.path()).bytesAvailable() == 0;
    }
    void free() { QFile::remove(m_dir.path() + QStringLiteral("/filler")); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

QString unsafeText(const QString &reason)
{
    return QStringLiteral("Anotasi belum dapat diamankan di komputer ini: %1. Anotasi tetap dikirim saat buku "
                          "dikembalikan.")
        .arg(reason);
}

// Marks the open book and waits until the bar over its pages tells why its journal cannot be written.
void expectToldWhy(MemberReader &reader, const QString &reason)
{
    ASSERT_FALSE(reader.drawRectangle(0.4).is_null());
    ASSERT_TRUE(waitUntil([&] { return reader.journalBar() && !reader.journalBar()->isHidden(); }, 5000));
    const auto *text = reader.journalBar()->findChild<QLabel *>(QStringLiteral("JournalWarningText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), unsafeText(reason));
    // Another mark that cannot be kept either tells nothing more.
    const qsizetype boxes = reader.dialogs.boxes().size();
    ASSERT_FALSE(reader.drawRectangle(0.6).is_null());
    reader.panel->writeJournals();
    EXPECT_EQ(reader.sheet(0)->findChildren<QFrame *>(QStringLiteral("JournalWarning")).size(), 1);
    EXPECT_EQ(reader.dialogs.boxes().size(), boxes);
}

TEST_F(BookJournalTest, aStateFolderThatIsAFile_isToldOnceOverTheBook_andTheReturnStillSendsTheMarks)
{
    QTemporaryDir place;
    const QString notAFolder = place.path() + QStringLiteral("/state");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_STATE_HOME", notAFolder.toUtf8());

    MemberReader reader;
    ASSERT_TRUE(reader.logIn(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
    ASSERT_TRUE(reader.open(kBook));
    EXPECT_EQ(reader.journalBar(), nullptr);
    ASSERT_NO_FATAL_FAILURE(expectToldWhy(reader, QStringLiteral("folder penyimpanannya tidak dapat dibuat")));
    ASSERT_TRUE(reader.returnBook());
    EXPECT_EQ(lastRequestTo("/api/wl/saveAnotasi")["json"].value("data", Json()).size(), 2u);
}

TEST_F(BookJournalTest, aFullDisk_isToldOnceOverTheBook_andTheBarGoesOnceTheJournalIsWritten)
{
    SmallDisk disk;
    std::string why;
    if (!disk.mount(&why))
        GTEST_SKIP() << "a file system cannot be mounted here: " << why;
    qputenv("XDG_STATE_HOME", disk.path().toUtf8());
    ASSERT_TRUE(disk.fill());

    MemberReader reader;
    ASSERT_TRUE(reader.logIn(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
    ASSERT_TRUE(reader.open(kBook));
    ASSERT_NO_FATAL_FAILURE(expectToldWhy(reader, QStringLiteral("ruang penyimpanan penuh")));

    // Room again: the next change is journalled and the bar goes.
    disk.free();
    ASSERT_FALSE(reader.drawRectangle(0.8).is_null());
    reader.panel->writeJournals();
    EXPECT_TRUE(reader.journalBar()->isHidden());
    EXPECT_EQ(journalEntries(reader.lekora->UserId()), reader.data());
    // Full once more: the work written since is safe, and the member is told again about what is not.
    ASSERT_TRUE(disk.fill());
    ASSERT_FALSE(reader.drawRectangle(0.1).is_null());
    reader.panel->writeJournals();
    ASSERT_NO_FATAL_FAILURE(expectToldWhy(reader, QStringLiteral("ruang penyimpanan penuh")));
    EXPECT_EQ(journalEntries(reader.lekora->UserId()).size(), 3u);
}

// The journal's files alone, in a state folder of the test's own.
class JournalFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.isValid());
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
    }
    void TearDown() override { qunsetenv("XDG_STATE_HOME"); }

    static Json document(const Json &entries) { return Json{{"id_konten", "1009"}, {"data", entries}}; }
    static Json copyLog() { return document(Json::array()); }
    // Sets a file's modification time this many seconds back from now.
    static bool age(const QString &path, qint64 seconds)
    {
        const timespec back{std::time(nullptr) - seconds, 0};
        const timespec times[2] = {back, back};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    }

    QTemporaryDir state;
    const QString member = QStringLiteral("77");
};

TEST_F(JournalFilesTest, removal_byAnOlderOpening_leavesTheNewerOpeningsJournal)
{
    const Json marks = document(Json::array({Json{{"type", "RECTANGLE"}}}));
    ASSERT_TRUE(journal::write({member, kBook, QStringLiteral("first"), {}}, marks, copyLog()));
    // The book went back by itself and was borrowed again before the first opening's saves were answered.
    ASSERT_TRUE(journal::write({member, kBook, QStringLiteral("second"), {}}, marks, copyLog()));
    journal::remove(member, kBook, QStringLiteral("first"));
    EXPECT_TRUE(QFile::exists(journal::pathFor(member, kBook)));
    journal::remove(member, kBook, QStringLiteral("second"));
    EXPECT_FALSE(QFile::exists(journal::pathFor(member, kBook)));
}

// A document as deep as an answer may be comes back from its journal whole, though the journal holds it one level
// deeper than the service sent it.
TEST_F(JournalFilesTest, aDocumentAsDeepAsAnAnswerMayBe_comesBackFromItsJournal)
{
    Json deepest = Json::array();
    for (int level = 4; level < elumira::kMaxJsonDepth; ++level)
        deepest = Json::array({deepest});
    const Json marks = document(Json::array({Json{{"type", "RECTANGLE"}, {"page", 1}, {"extra", deepest}}}));
    ASSERT_FALSE(elumira::parseJsonBounded(marks.dump()).is_discarded());
    // Exactly at the bound: one level more is refused.
    ASSERT_TRUE(elumira::parseJsonBounded("[" + marks.dump() + "]").is_discarded());
    ASSERT_TRUE(journal::write({member, kBook, QStringLiteral("one"), {}}, marks, copyLog()));
    const journal::Found found = journal::read(member, kBook);
    ASSERT_EQ(found.kind, journal::Found::Read);
    EXPECT_EQ(found.annotations, marks);
}

TEST_F(JournalFilesTest, merge_keepsTheJournalsWorkAndWhatTheServiceGained_neverWhatTheMemberDeleted)
{
    const Json a{{"type", "RECTANGLE"}, {"page", 1}};
    const Json b{{"type", "INK"}, {"page", 2}};
    const Json c{{"type", "NOTES"}, {"page", 3}};
    const Json d{{"type", "HIGHLIGHT"}, {"page", 4}};
    // The same entry with its members in another order.
    const Json bReordered{{"page", 2}, {"type", "INK"}};
    const struct
    {
        const char *name;
        Json began;   // the service's entries when the journal began; null for a journal of the first layout
        Json journal; // the journal's entries
        Json service; // the service's entries now
        Json merged;
    } cases[] = {
        {"service unchanged", Json::array({a, b}), Json::array({a, c}), Json::array({a, b}), Json::array({a, c})},
        {"service gained an entry", Json::array({a}), Json::array({a, c}), Json::array({a, d}),
         Json::array({a, c, d})},
        {"deleted here, unchanged there", Json::array({a, b}), Json::array({c}), Json::array({a, b, d}),
         Json::array({c, d})},
        {"the same entry twice there", Json::array({a}), Json::array({a}), Json::array({a, d, d}),
         Json::array({a, d, d})},
        {"members in another order", Json::array({a}), Json::array({a, b}), Json::array({a, bReordered}),
         Json::array({a, b})},
        {"a journal of the first layout", Json(), Json::array({a, c}), Json::array({a, b}), Json::array({a, c, b})},
    };
    for (const auto &c : cases) {
        journal::Journal written;
        written.header.member = member;
        written.header.bookId = kBook;
        if (!c.began.is_null())
            written.header.base = journal::baseOf(document(c.began));
        written.annotations = document(c.journal);
        EXPECT_EQ(journal::merge(written, document(c.service)), document(c.merged)) << c.name;
    }
}

TEST_F(JournalFilesTest, firstUse_removesSetAsideCopiesPastThirtyDaysAndUnfinishedWritings_keepsTheRest)
{
    const QString folder = journal::folder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = QFileInfo(journal::pathFor(member, kBook)).fileName();
    constexpr qint64 kDay = 86400;
    const struct
    {
        QString file;
        qint64 ageSeconds;
        bool kept;
    } cases[] = {
        {name + QStringLiteral(".unreadable-20260101-000000-000"), 31 * kDay, false},
        {name + QStringLiteral(".unreadable-20260201-000000-000"), 29 * kDay, true},
        {name + QStringLiteral(".Ab12Cd"), 2 * 3600, false},
        // A writing may be under way in this minute.
        {name + QStringLiteral(".Xy34Zw"), 0, true},
        // A journal holds marks not yet sent, however old it is.
        {name, 90 * kDay, true},
        {QStringLiteral("notes.txt"), 90 * kDay, true},
    };
    for (const auto &c : cases) {
        QFile file(folder + QLatin1Char('/') + c.file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.file.toStdString();
        file.write("{}");
        file.close();
        ASSERT_TRUE(age(file.fileName(), c.ageSeconds));
    }
    (void)journal::read(member, QStringLiteral("2000"));
    for (const auto &c : cases)
        EXPECT_EQ(QFile::exists(folder + QLatin1Char('/') + c.file), c.kept) << c.file.toStdString();
}

TEST_F(JournalFilesTest, aJournalSetAsideToday_isKeptThirtyDaysFromToday_whateverItsLastWriting)
{
    ASSERT_TRUE(QDir().mkpath(journal::folder()));
    const QString path = journal::pathFor(member, kBook);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"member\":");
    file.close();
    ASSERT_TRUE(age(path, 40 * 86400));
    const journal::Found found = journal::read(member, kBook);
    ASSERT_EQ(found.kind, journal::Found::SetAside);
    // The program's next start.
    journal::tidy();
    EXPECT_TRUE(QFile::exists(found.asidePath));
}

TEST_F(JournalFilesTest, theFolderIsTheOwnersAlone_andEveryJournalToo_whateverTheUmask)
{
    const struct
    {
        const char *name;
        bool earlierVersion; // the folder and a journal made before, readable by all
    } cases[] = {{"made now", false}, {"made by an earlier version", true}};
    const mode_t umaskBefore = ::umask(0);
    for (const auto &c : cases) {
        QTemporaryDir home;
        const QString stateHome = home.path() + QStringLiteral("/state");
        qputenv("XDG_STATE_HOME", stateHome.toUtf8());
        if (c.earlierVersion) {
            ASSERT_TRUE(QDir().mkpath(journal::folder()));
            QFile old(journal::pathFor(member, kBook));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.close();
        }
        ASSERT_TRUE(journal::write({member, kBook, QStringLiteral("one"), {}}, document(Json::array()), copyLog()))
            << c.name;
        const auto mode = [](const QString &path) {
            struct stat status {};
            return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 01000;
        };
        EXPECT_EQ(mode(journal::folder()), 0700u) << c.name;
        EXPECT_EQ(mode(QFileInfo(journal::folder()).path()), 0700u) << c.name;
        if (!c.earlierVersion) {
            EXPECT_EQ(mode(stateHome), 0700u) << c.name;
        }
        EXPECT_EQ(mode(journal::pathFor(member, kBook)), 0600u) << c.name;
    }
    ::umask(umaskBefore);
}

} // namespace
