// Owner-only folders and files: made so from the start under any umask, and narrowed when found open.
#include "common/private_files.h"
#include "tests/support/file_modes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

using elumira::test::modeOf;
using elumira::test::notOwnerOnly;
using elumira::test::ScopedUmask;

namespace {

TEST(PrivateFiles, makePrivateFolder_underAnyUmask_makesTheFolderAndItsMissingParentsForTheOwnerAlone)
{
    for (const mode_t umask : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(umask);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const ScopedUmask mask(umask);
        const QString deep = root.filePath(QStringLiteral("share/elumira/pages"));
        ASSERT_TRUE(elumira::makePrivateFolder(deep));
        EXPECT_EQ(notOwnerOnly(root.filePath(QStringLiteral("share"))), "");
        // Making it again changes nothing and still succeeds.
        EXPECT_TRUE(elumira::makePrivateFolder(deep));
    }
}

TEST(PrivateFiles, makePrivateFolder_foundOpenOrInTheWay_isNarrowedOrRefused)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString open = root.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    EXPECT_TRUE(elumira::makePrivateFolder(open));
    EXPECT_EQ(modeOf(open), 0700);

    const QString file = root.filePath(QStringLiteral("a-file"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(elumira::makePrivateFolder(file));
    EXPECT_FALSE(elumira::makePrivateFolder(file + QStringLiteral("/below")));
}

TEST(PrivateFiles, makePrivateFile_newOrReplacingAnOpenOne_isTheOwnersAloneBeforeAndAfterTheWrite)
{
    const ScopedUmask mask(0);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString plain = root.filePath(QStringLiteral("plain.txt"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(elumira::makePrivateFile(file));
        EXPECT_EQ(modeOf(plain), 0600);
    }
    // A file that an earlier version left readable by everyone, replaced whole through QSaveFile.
    const QString saved = root.filePath(QStringLiteral("saved.txt"));
    {
        QFile old(saved);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("lama");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(saved).constData(), 0644), 0);
    QSaveFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(elumira::makePrivateFile(file));
    file.write("baru");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(modeOf(saved), 0600);

    QFile closed(root.filePath(QStringLiteral("never-opened")));
    EXPECT_FALSE(elumira::makePrivateFile(closed));
}

TEST(PrivateFiles, setOwnerOnly_recursive_narrowsEverythingInsideButWhatALinkPointsTo)
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(root.isValid() && elsewhere.isValid());
    const QString tree = root.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/css/fonts")));
    for (const QString &name : {QStringLiteral("/index.html"), QStringLiteral("/css/fonts/a.woff")}) {
        QFile file(tree + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(::chmod(QFile::encodeName(tree + name).constData(), 0666), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(tree + QStringLiteral("/css")).constData(), 0777), 0);
    const QString outside = elsewhere.filePath(QStringLiteral("outside.txt"));
    QFile(outside).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/link")));

    EXPECT_TRUE(elumira::setOwnerOnly(tree, true));
    EXPECT_EQ(notOwnerOnly(tree), "");
    EXPECT_EQ(modeOf(outside), 0644);
    EXPECT_FALSE(elumira::setOwnerOnly(root.filePath(QStringLiteral("missing"))));
}

} // namespace
