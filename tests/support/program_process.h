// The built program run as a process of its own, in a home folder of its own, against a given service address.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace elumira::test {

class ProgramProcess
{
public:
    // home: the program's home folder; its data, cache, configuration and state folders are made under it.
    // extra: variables set on top of the test's own environment (a runtime folder, a temporary folder).
    ProgramProcess(const QString &home, const QString &serviceUrl,
                   const QProcessEnvironment &extra = QProcessEnvironment());
    // A program still running is killed: a test that fails half-way leaves none behind.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess &) = delete;
    ProgramProcess &operator=(const ProgramProcess &) = delete;

    bool start();
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // The program's data folder, which it makes at start and removes when it ends.
    QString dataFolder() const;
    // Waits until the program shows its log-in page: the page is in its data folder. False when it ends first.
    bool waitForLogInPage(int timeoutMs = 60000);
    // Waits until the program's log (its standard error) says text. False when it ends first.
    bool waitForLog(const QByteArray &text, int timeoutMs = 60000);
    // All the program has logged so far.
    QByteArray log();

    // SIGTERM, as the desktop sends it at log-out; SIGKILL, as a crash leaves the program.
    void terminate();
    void kill();
    // Waits for the program to end; false when it is still running after timeoutMs.
    bool waitForEnd(int timeoutMs);
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }

private:
    QString m_home;
    QProcess m_process;
    QByteArray m_log;
};

} // namespace elumira::test
