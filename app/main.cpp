// Entry point of e-Lumira Telmarin.
#include "app/single_instance.h"
#include "app/splash.h"
#include "app/startup.h"
#include "common/allocator.h"
#include "shell/message_box_dialogs.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_signalSocket[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(s_signalSocket[0], &byte, 1);
}

// Ends the event loop on SIGTERM and SIGINT, so that an ordinary stop still removes the data folder.
void quitOnTerminate(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalSocket) != 0)
        return;
    auto *notifier = new QSocketNotifier(s_signalSocket[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(s_signalSocket[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    elumira::keepAllocatorArenasFew();
    // The browser engine shares its GL contexts with the widgets; this must be set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("elumira"));
    QApplication::setApplicationDisplayName(QStringLiteral("e-Lumira Telmarin"));
    QApplication::setApplicationVersion(QStringLiteral(ELUMIRA_VERSION));
    // Lets the desktop match the windows with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ELUMIRA_APP_ID));
    quitOnTerminate(app);

    // A second start brings the running program forward and ends before touching its data folder.
    elumira::SingleInstance instance(QStringLiteral("elumira"));
    if (!instance.claim())
        return 0;

    elumira::MessageBoxDialogs dialogs;
    elumira::ElumiraProgram program(dialogs);
    QObject::connect(&instance, &elumira::SingleInstance::anotherStart, &app, [&program] {
        // While the start-up is still under way its splash is what the member sees.
        QWidget *window = program.mainWindow();
        if ((!window || !window->isVisible()) && program.splash() && program.splash()->isVisible())
            window = program.splash();
        if (window) {
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            window->show();
            window->raise();
            window->activateWindow();
        }
    });
    return program.run();
}
