// The program ends on SIGTERM, as the desktop sends it at log-out or shutdown, whatever it is showing: a box at
// start-up (whose nested loop must not hold the end back, nor let the start-up go on into the main loop) or the
// log-in page. It ends with status 0 and its data folder removed, as after an ordinary close.
#include "demo/service.h"
#include "tests/support/demo_service_fixture.h"
#include "tests/support/program_process.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using elumira::test::ProgramProcess;

namespace {

struct ShowingCase
{
    const char *name;
    demo::VersionAnswer version;
    // What the program logs once it shows the box; empty: wait for the log-in page.
    const char *boxLogged;
};

class EndOnTerminate : public ::testing::TestWithParam<ShowingCase>
{
};

TEST_P(EndOnTerminate, endsWithZeroAndItsDataFolderGone)
{
    QTemporaryDir root;
    demo::Config config;
    config.versionAnswer = GetParam().version;
    std::string error;
    const auto service = elumira::test::startDemoService(root.filePath(QStringLiteral("books")), &error, config);
    ASSERT_TRUE(service) << error;

    ProgramProcess program(root.filePath(QStringLiteral("home")), QString::fromStdString(service->baseUrl()));
    ASSERT_TRUE(program.start());
    if (*GetParam().boxLogged)
        ASSERT_TRUE(program.waitForLog(GetParam().boxLogged)) << program.log().toStdString();
    else
        ASSERT_TRUE(program.waitForLogInPage()) << program.log().toStdString();
    ASSERT_TRUE(QFileInfo(program.dataFolder()).isDir());

    program.terminate();
    ASSERT_TRUE(program.waitForEnd(60000)) << "still running after SIGTERM:\n" << program.log().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.log().toStdString();
    EXPECT_FALSE(QFileInfo::exists(program.dataFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    Showing, EndOnTerminate,
    ::testing::Values(ShowingCase{"theVersionRefusedBox", demo::VersionAnswer::Refuse, "the version check ends"},
                      ShowingCase{"theUpdateOfferBox", demo::VersionAnswer::Update, "the version check offers"},
                      ShowingCase{"theLogInPage", demo::VersionAnswer::Current, ""}),
    [](const ::testing::TestParamInfo<ShowingCase> &info) { return std::string(info.param.name); });

} // namespace
