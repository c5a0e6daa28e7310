// Modes of what the program writes: an umask set for one test, and the folders and files open to other accounts.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string>

#include <sys/stat.h>

namespace elumira::test {

// The process's umask for the life of the object; the earlier one comes back after.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_earlier(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_earlier); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_earlier;
};

// The mode bits of what is at path, without following a link; -1 when nothing is there.
inline int modeOf(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Every folder at or under root whose mode is not 0700 and every file whose mode is not 0600, one per line as
// "<mode in octal> <path>"; links and sockets are left out. Empty when everything is the owner's alone.
inline std::string notOwnerOnly(const QString &root)
{
    QStringList found;
    const auto check = [&found](const QString &path) {
        struct stat info = {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISLNK(info.st_mode)
            || S_ISSOCK(info.st_mode))
            return;
        const int mode = int(info.st_mode & 07777);
        if (mode != (S_ISDIR(info.st_mode) ? 0700 : 0600))
            found << QStringLiteral("%1 %2").arg(mode, 4, 8, QLatin1Char('0')).arg(path);
    };
    check(root);
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        check(entries.next());
    return found.join(QLatin1Char('\n')).toStdString();
}

} // namespace elumira::test
