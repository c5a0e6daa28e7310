// The one-program lock and the local server that later starts ask for the window, in a folder only the account
// can enter.
#include "app/single_instance.h"

#include "common/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace elumira {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "elumira.instance", QtInfoMsg)

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString lockError(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::NoError:
        return QStringLiteral("no error");
    case QLockFile::LockFailedError:
        return QStringLiteral("held by another program");
    case QLockFile::PermissionError:
        return QStringLiteral("the lock file cannot be created");
    case QLockFile::UnknownError:
        break;
    }
    return QStringLiteral("unknown error");
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder, QObject *parent)
    : QObject(parent), m_name(name)
{
    if (!folder.isEmpty()) {
        m_candidates = {folder};
        return;
    }
    // Qt gives no runtime folder when neither $XDG_RUNTIME_DIR nor its own stand-in in the temporary folder is a
    // private folder of the account's; the lock then goes to a private folder in the account's cache folder.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        m_candidates.append(runtime);
    else
        qCInfo(lcInstance, "there is no runtime folder; the one-program lock is kept in %s",
               qPrintable(fallbackFolder(name)));
    m_candidates.append(fallbackFolder(name));
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::fallbackFolder(const QString &name)
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QLatin1Char('/') + name + QStringLiteral("-run");
}

QString SingleInstance::lockPath() const
{
    const QString place = m_folder.isEmpty() ? m_candidates.value(0) : m_folder;
    return place + QLatin1Char('/') + m_name + QStringLiteral(".lock");
}

QString SingleInstance::serverName() const
{
    // A full path: a bare name would put the socket in the temporary folder that every account shares.
    const QString place = m_folder.isEmpty() ? m_candidates.value(0) : m_folder;
    return place + QLatin1Char('/') + m_name + QStringLiteral(".socket");
}

bool SingleInstance::listening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::usableFolder(const QString &folder, QString *reason)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0) {
        if (errno != ENOENT) {
            *reason = systemError();
            return false;
        }
        makePrivateFolder(QFileInfo(folder).absolutePath());
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
            *reason = systemError();
            return false;
        }
        if (::stat(path.constData(), &info) != 0) {
            *reason = systemError();
            return false;
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        *reason = QStringLiteral("not a folder");
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *reason = QStringLiteral("the folder belongs to another account");
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        *reason =
            QStringLiteral("other accounts can enter the folder and it cannot be closed to them: ") + systemError();
        return false;
    }
    return true;
}

bool SingleInstance::claim()
{
    for (const QString &folder : std::as_const(m_candidates)) {
        QString reason;
        if (!usableFolder(folder, &reason)) {
            qCInfo(lcInstance, "the one-program lock cannot be kept in %s: %s", qPrintable(folder), qPrintable(reason));
            continue;
        }
        m_folder = folder;
        m_lock = std::make_unique<QLockFile>(lockPath());
        // A lock is stale only when the program that holds it is no longer running, however old it is.
        m_lock->setStaleLockTime(0);
        if (m_lock->tryLock(0)) {
            listen();
            return true;
        }
        const QLockFile::LockError error = m_lock->error();
        m_lock.reset();
        if (error == QLockFile::LockFailedError) {
            handOver();
            return false;
        }
        qCInfo(lcInstance, "the one-program lock cannot be kept in %s: %s", qPrintable(folder),
               qPrintable(lockError(error)));
        m_folder.clear();
    }
    // Refusing to start would lock the member out of the library; the start goes on, and the log says why a
    // second program could now run beside this one.
    qCWarning(lcInstance, "no folder can hold the one-program lock (tried %s); this program runs without it",
              qPrintable(m_candidates.join(QStringLiteral(", "))));
    return true;
}

void SingleInstance::listen()
{
    // The folder is the account's alone, which keeps other accounts from the socket. The server's own access
    // options are left off: with them Qt binds elsewhere and renames the socket over whatever is at the name,
    // which would hide a failure to listen.
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *caller = m_server->nextPendingConnection()) {
            connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
            qCInfo(lcInstance, "another start asked for the window; it comes to the front and that start ends");
            emit anotherStart();
        }
    });
    const QString name = serverName();
    if (m_server->listen(name))
        return;
    // This program holds the lock, so a socket already there was left by one that ended without closing it.
    qCInfo(lcInstance, "listening on %s failed (%s); the socket left there is removed and listening tried again",
           qPrintable(name), qPrintable(m_server->errorString()));
    QLocalServer::removeServer(name);
    if (!m_server->listen(name))
        qCWarning(lcInstance, "listening on %s failed (%s); a later start ends without bringing this window forward",
                  qPrintable(name), qPrintable(m_server->errorString()));
}

void SingleInstance::handOver()
{
    QLocalSocket running;
    running.connectToServer(serverName());
    if (!running.waitForConnected(2000)) {
        qCWarning(lcInstance, "the running program does not answer on %s (%s); this start ends all the same",
                  qPrintable(serverName()), qPrintable(running.errorString()));
        return;
    }
    running.write("show\n");
    running.waitForBytesWritten(2000);
    running.disconnectFromServer();
}

} // namespace elumira
