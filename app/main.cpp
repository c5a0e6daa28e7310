// Entry point of e-Lumira Telmarin.
#include "app/single_instance.h"
#include "app/splash.h"
#include "app/startup.h"
#include "app/termination_signals.h"
#include "common/allocator.h"
#include "common/private_files.h"
#include "shell/message_box_dialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Whatever the program, Qt or the browser engine creates about the member is the member's alone.
    elumira::keepNewFilesPrivate();
    elumira::keepAllocatorArenasFew();
    // The browser engine shares its GL contexts with the widgets; this must be set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("elumira"));
    QApplication::setApplicationDisplayName(QStringLiteral("e-Lumira Telmarin"));
    QApplication::setApplicationVersion(QStringLiteral(ELUMIRA_VERSION));
    // Lets the desktop match the windows with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ELUMIRA_APP_ID));
    // From here on SIGTERM and SIGINT wait in the event loop rather than kill the program; one that comes before
    // the program below exists is handled as soon as its start-up runs an event loop.
    elumira::TerminationSignals termination;

    // A second start brings the running program forward and ends before touching its data folder.
    elumira::SingleInstance instance(QStringLiteral("elumira"));
    if (!instance.claim())
        return 0;

    elumira::MessageBoxDialogs dialogs;
    elumira::ElumiraProgram program(dialogs);
    QObject::connect(&termination, &elumira::TerminationSignals::requested, &app, [&program] { program.endAtOnce(); });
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
