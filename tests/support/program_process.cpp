// Starting the built program for process-level tests, and watching its log and its data folder.
#include "tests/support/program_process.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>

namespace elumira::test {

ProgramProcess::ProgramProcess(const QString &home, const QString &serviceUrl, const QProcessEnvironment &extra)
    : m_home(home)
{
    // The display, the browser engine's settings and the runtime folder come from the test's environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("ELUMIRA_SERVICE_URL"), serviceUrl);
    // The program's own log lines, whatever the machine's logging rules say.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("elumira.*=true"));
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setProgram(QStringLiteral(ELUMIRA_PROGRAM));
}

ProgramProcess::~ProgramProcess()
{
    if (running()) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool ProgramProcess::start()
{
    QDir().mkpath(m_home);
    m_process.start();
    return m_process.waitForStarted(10000);
}

QString ProgramProcess::dataFolder() const
{
    return m_home + QStringLiteral("/.local/share/QWT5062rxm");
}

bool ProgramProcess::waitForLogInPage(int timeoutMs)
{
    const QString page = dataFolder() + QStringLiteral("/login.html");
    return waitUntil([&] { return !running() || QFile::exists(page); }, timeoutMs) && running();
}

bool ProgramProcess::waitForLog(const QByteArray &text, int timeoutMs)
{
    return waitUntil([&] { return log().contains(text) || !running(); }, timeoutMs) && log().contains(text);
}

QByteArray ProgramProcess::log()
{
    m_log += m_process.readAllStandardError();
    return m_log;
}

void ProgramProcess::terminate()
{
    m_process.terminate();
}

void ProgramProcess::kill()
{
    m_process.kill();
}

bool ProgramProcess::waitForEnd(int timeoutMs)
{
    const bool ended = waitUntil([&] { return !running(); }, timeoutMs);
    log();
    return ended;
}

} // namespace elumira::test
