// Owner-only folders and files, made with their mode from the start rather than narrowed after a write.
#include "common/private_files.h"

#include <QDirIterator>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace elumira {

namespace {

bool narrow(const QString &path, bool folder)
{
    return ::chmod(QFile::encodeName(path).constData(), folder ? 0700 : 0600) == 0;
}

} // namespace

namespace {

mode_t g_accountUmask = 077;

} // namespace

void keepNewFilesPrivate()
{
    g_accountUmask = ::umask(077);
}

mode_t accountUmask()
{
    return g_accountUmask;
}

bool makePrivateFolder(const QString &path)
{
    QStringList missing;
    QString at = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    if (!QFileInfo(at).isDir())
        return false;
    for (const QString &folder : std::as_const(missing)) {
        // The mode given is narrowed by the umask, never widened; the chmod below makes it 0700 exactly.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(path).isDir() && narrow(path, true);
}

bool makePrivateFile(QFileDevice &file)
{
    return file.handle() >= 0 && ::fchmod(file.handle(), 0600) == 0;
}

bool setOwnerOnly(const QString &path, bool recursive)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    // A link is never followed: what it points to is not the program's to narrow.
    if (info.isSymLink())
        return true;
    bool all = narrow(path, info.isDir());
    if (recursive && info.isDir()) {
        QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            entries.next();
            const QFileInfo entry = entries.fileInfo();
            if (!entry.isSymLink())
                all = narrow(entry.filePath(), entry.isDir()) && all;
        }
    }
    return all;
}

} // namespace elumira
