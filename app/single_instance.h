// One program per account at a time. A second start would rebuild the data folder under the running program and
// remove it when it ends, taking the first one's pages and open books with it; instead it brings the running
// program's window to the front and ends.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;

namespace elumira {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // name: the program's name, which the lock file and the local server's socket are named after.
    // folder: where both are kept. By default the account's runtime folder or, when that cannot be used, a
    // private folder of the account's own in its cache folder (see fallbackFolder).
    explicit SingleInstance(const QString &name, const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this start is the only program of the account: it holds the lock (taking over the lock of a
    // program that ended without letting it go) and listens for later starts. False when another program holds
    // it; that one has been asked to come to the front. When no folder can hold the lock the start goes on alone
    // (true) and says so in the log.
    bool claim();

    // The folder the lock and the socket are in once claim has found one; empty before, or when none could be used.
    QString folder() const { return m_folder; }
    QString lockPath() const;
    QString serverName() const;
    // Whether later starts can reach this program (the server listens).
    bool listening() const;

    // The private folder used when the runtime folder cannot be: <cache folder>/<name>-run, made owner-only.
    static QString fallbackFolder(const QString &name);

signals:
    // A later start asked for the window.
    void anotherStart();

private:
    // Makes folder when it is missing (0700) and checks that it is a directory of this account's that nobody else
    // can enter, narrowing its mode when it is the account's own; false with the reason otherwise.
    static bool usableFolder(const QString &folder, QString *reason);
    void listen();
    void handOver();

    QString m_name;
    QStringList m_candidates;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace elumira
