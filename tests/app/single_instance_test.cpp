// One program per account: a second start is refused and asks the first for its window; the lock goes with the
// program that held it, and the lock of a program that ended without letting it go is taken over.
#include "app/single_instance.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QCoreApplication>

#include <gtest/gtest.h>

using elumira::SingleInstance;
using elumira::test::waitUntil;

namespace {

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

TEST(SingleInstance, theLockOfAProgramThatDied_isTakenOver)
{
    QTemporaryDir folder;
    // A process that has ended: its number is in the lock as a killed program would leave it.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForFinished());
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    SingleInstance probe(QStringLiteral("elumira-test"), folder.path());
    QFile lock(probe.lockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n'
               + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();

    SingleInstance start(QStringLiteral("elumira-test"), folder.path());
    EXPECT_TRUE(start.claim());
    SingleInstance again(QStringLiteral("elumira-test"), folder.path());
    EXPECT_FALSE(again.claim());
}

} // namespace
