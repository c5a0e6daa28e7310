// SIGTERM and SIGINT through a socket pair into the event loop.
#include "app/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace elumira {

namespace {

// [0] is written by the handler, [1] is read on the user-interface thread. Both ends never block: a burst of
// signals that fills the pair loses bytes, not the handler's thread.
std::array<int, 2> s_signalSocket = {-1, -1};

void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(s_signalSocket[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s_signalSocket.data()) != 0)
        return;
    m_notifier = new QSocketNotifier(s_signalSocket[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        std::array<char, 64> bytes;
        while (::read(s_signalSocket[1], bytes.data(), bytes.size()) > 0) {
        }
        emit requested();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // The default actions come back before the pair closes, so a late signal cannot write to a closed socket.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    for (int &end : s_signalSocket) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace elumira
