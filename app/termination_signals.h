// The desktop's request to end the program (SIGTERM at log-out or shutdown, SIGINT from a terminal), delivered as
// a Qt signal on the user-interface thread.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace elumira {

// Installs handlers for SIGTERM and SIGINT that only write a byte to a socket pair (all a signal handler may
// safely do); the byte wakes whichever event loop is running, a box's nested loop included, and becomes
// requested(). One object per program; its handlers stay installed for the rest of the run.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers could be installed.
    bool installed() const { return m_notifier != nullptr; }

signals:
    // A SIGTERM or SIGINT arrived; emitted once for every burst of them, from the event loop.
    void requested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace elumira
