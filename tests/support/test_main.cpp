// Test entry point: a QApplication with its own home folder, so no test touches the member's real folders.
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    // The program's state (the books' journals) goes there too, unless this run is a child another test started
    // to share its state folder with.
    if (!qEnvironmentVariableIsSet("ELUMIRA_TEST_SHARED_STATE"))
        qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/.local/state")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("elumira-test"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
