// One program per account. Two real programs: a second start ends with status 0 after asking the first for its
// window, and the first goes on with its pages, whether the account has a runtime folder or not (then the lock
// and the socket go to a private folder in its cache folder, never to the shared temporary folder); a program
// killed without letting go of the lock is followed by a start that runs. In one process: the folder the lock is
// kept in, and the lock's hand-over between objects.
#include "app/single_instance.h"
#include "demo/service.h"
#include "tests/support/demo_service_fixture.h"
#include "tests/support/program_process.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using elumira::SingleInstance;
using elumira::test::ProgramProcess;
using elumira::test::waitUntil;

namespace {

// The bits of a path's mode that say who may enter it.
int accessBits(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

struct RuntimeCase
{
    const char *name;
    bool runtimeFolderUsable;
};

class TwoPrograms : public ::testing::TestWithParam<RuntimeCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        std::string error;
        service = elumira::test::startDemoService(root.filePath(QStringLiteral("books")), &error);
        ASSERT_TRUE(service) << error;
        home = root.filePath(QStringLiteral("home"));
        sharedTemp = root.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(sharedTemp));
        if (GetParam().runtimeFolderUsable) {
            const QString runtime = root.filePath(QStringLiteral("run"));
            ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            lockFolder = runtime;
        } else {
            // No runtime folder at all: $XDG_RUNTIME_DIR names nothing, and Qt's own stand-in in the temporary
            // folder is taken by a file, so Qt gives none.
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("gone/run")));
            const QString account = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
            QFile standIn(sharedTemp + QStringLiteral("/runtime-") + account);
            ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
            lockFolder = home + QStringLiteral("/.cache/elumira-run");
        }
        environment.insert(QStringLiteral("TMPDIR"), sharedTemp);
    }

    std::unique_ptr<ProgramProcess> program()
    {
        return std::make_unique<ProgramProcess>(home, QString::fromStdString(service->baseUrl()), environment);
    }

    // What the program left in the shared temporary folder under its own name.
    [[nodiscard]] QStringList ownFilesInSharedTemp() const
    {
        return QDir(sharedTemp).entryList({QStringLiteral("elumira*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
    }

    QTemporaryDir root;
    std::unique_ptr<demo::Service> service;
    QString home;
    QString sharedTemp;
    QString lockFolder;
    QProcessEnvironment environment;
};

TEST_P(TwoPrograms, aSecondStartEndsWithZeroAndTheFirstGoesOnWithItsPages_aKilledOneIsFollowedByAStartThatRuns)
{
    auto first = program();
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(first->waitForLogInPage()) << first->log().toStdString();
    // Something of the first program's run that a second start rebuilding the data folder would take away.
    QFile marker(first->dataFolder() + QStringLiteral("/kept-by-the-first"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    // The lock and the socket are in a folder only the account can enter, nothing is in the shared one.
    EXPECT_TRUE(QFile::exists(lockFolder + QStringLiteral("/elumira.lock"))) << first->log().toStdString();
    EXPECT_TRUE(QFileInfo(lockFolder + QStringLiteral("/elumira.socket")).exists());
    EXPECT_EQ(accessBits(lockFolder), 0700);
    EXPECT_EQ(ownFilesInSharedTemp(), QStringList());

    auto second = program();
    ASSERT_TRUE(second->start());
    ASSERT_TRUE(second->waitForEnd(60000)) << "the second start is still running:\n" << second->log().toStdString();
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->log().toStdString();
    EXPECT_TRUE(first->waitForLog("another start asked for the window")) << first->log().toStdString();
    EXPECT_TRUE(first->running());
    EXPECT_TRUE(QFile::exists(marker.fileName()));
    EXPECT_TRUE(QFile::exists(first->dataFolder() + QStringLiteral("/login.html")));

    // Killed, the first leaves its lock and its socket behind; the next start takes both over and runs.
    first->kill();
    ASSERT_TRUE(first->waitForEnd(10000));
    auto next = program();
    ASSERT_TRUE(next->start());
    ASSERT_TRUE(waitUntil(
        [&] {
            return !next->running() || (!QFile::exists(marker.fileName()) &&
                                        QFile::exists(next->dataFolder() + QStringLiteral("/login.html")));
        },
        60000));
    EXPECT_TRUE(next->running()) << next->log().toStdString();
    EXPECT_EQ(ownFilesInSharedTemp(), QStringList());

    // And it answers a later start in its turn.
    auto later = program();
    ASSERT_TRUE(later->start());
    ASSERT_TRUE(later->waitForEnd(60000)) << later->log().toStdString();
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_TRUE(next->waitForLog("another start asked for the window")) << next->log().toStdString();

    next->terminate();
    EXPECT_TRUE(next->waitForEnd(60000));
}

INSTANTIATE_TEST_SUITE_P(RuntimeFolder, TwoPrograms,
                         ::testing::Values(RuntimeCase{"usable", true}, RuntimeCase{"missing", false}),
                         [](const ::testing::TestParamInfo<RuntimeCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(SingleInstance, claim_keepsTheLockInAFolderOnlyTheAccountCanEnter_orGoesOnAloneWithoutOne)
{
    struct Case
    {
        const char *name;
        // Makes what stands at the folder's place before the claim.
        void (*prepare)(const QString &path);
        bool usable;
    };
    const Case cases[] = {
        {"missing: made owner-only", [](const QString &) {}, true},
        {"open to others: narrowed",
         [](const QString &path) {
             QDir().mkpath(path);
             ::chmod(QFile::encodeName(path).constData(), 0777);
         },
         true},
        {"a file: refused, the start goes on alone",
         [](const QString &path) {
             QFile file(path);
             file.open(QIODevice::WriteOnly);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("lock"));
        c.prepare(path);
        SingleInstance instance(QStringLiteral("elumira-test"), path);
        EXPECT_TRUE(instance.claim());
        if (c.usable) {
            EXPECT_EQ(instance.folder(), path);
            EXPECT_EQ(accessBits(path), 0700);
            EXPECT_TRUE(QFile::exists(instance.lockPath()));
            EXPECT_TRUE(instance.listening());
            EXPECT_EQ(QFileInfo(instance.serverName()).absolutePath(), path);
        } else {
            EXPECT_EQ(instance.folder(), QString());
            EXPECT_FALSE(instance.listening());
        }
    }
}

TEST(SingleInstance, aSecondStartIsRefusedAndAsksTheFirstForItsWindow_untilTheFirstEnds)
{
    QTemporaryDir folder;
    auto first = std::make_unique<SingleInstance>(QStringLiteral("elumira-test"), folder.path());
    ASSERT_TRUE(first->claim());
    QSignalSpy asked(first.get(), &SingleInstance::anotherStart);

    SingleInstance second(QStringLiteral("elumira-test"), folder.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(waitUntil([&] { return asked.count() == 1; }));

    // Another program name or another folder is another program.
    SingleInstance other(QStringLiteral("elumira-other"), folder.path());
    EXPECT_TRUE(other.claim());

    first.reset();
    SingleInstance next(QStringLiteral("elumira-test"), folder.path());
    EXPECT_TRUE(next.claim());
}

} // namespace
