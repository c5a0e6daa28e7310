#include "app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace elumira {

SingleInstance::SingleInstance(const QString &name, const QString &folder, QObject *parent) : QObject(parent)
{
    const QString account = QString::number(::getuid());
    const QString place = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
    QDir().mkpath(place);
    m_lockPath = place + QLatin1Char('/') + name + QStringLiteral(".lock");
    // Local server names are sockets in the temporary folder: the account's number keeps two accounts apart.
    m_serverName = name + QLatin1Char('-') + account + QLatin1Char('-') + QString::number(qHash(place), 16);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

bool SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // A lock is stale only when the program that holds it is no longer running, however old it is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            QLocalSocket running;
            running.connectToServer(m_serverName);
            if (running.waitForConnected(2000)) {
                running.write("show\n");
                running.waitForBytesWritten(2000);
                running.disconnectFromServer();
            }
            m_lock.reset();
            return false;
        }
        // The folder cannot hold a lock: nothing to share it with either, so this start goes on alone.
        m_lock.reset();
        return true;
    }
    m_server = new QLocalServer(this);
    // A server left behind by a program that crashed would refuse the name.
    QLocalServer::removeServer(m_serverName);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *caller = m_server->nextPendingConnection()) {
            connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
            emit anotherStart();
        }
    });
    return true;
}

} // namespace elumira
