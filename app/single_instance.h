// One program per account at a time. A second start would rebuild the data folder under the running program and
// remove it when it ends, taking the first one's pages and open books with it; instead it brings the running
// program's window to the front and ends.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace elumira {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // name: the program's name, which the lock file and the local server are named after, with the account's.
    // folder: where the lock is kept; by default the account's runtime folder.
    explicit SingleInstance(const QString &name, const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this start is the only program of the account: it holds the lock (taking over the lock of a
    // program that ended without letting it go) and listens for later starts. False when another program holds
    // it; that one has been asked to come to the front.
    bool claim();

    QString lockPath() const { return m_lockPath; }
    QString serverName() const { return m_serverName; }

signals:
    // A later start asked for the window.
    void anotherStart();

private:
    QString m_lockPath;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace elumira
