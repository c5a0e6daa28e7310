#include "reader/book_journal.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace elumira::journal {

namespace {

// A journal larger than this is no journal of ours.
constexpr qint64 kMaxJournalBytes = 256LL * 1024 * 1024;

QString safeName(const QString &text)
{
    QString name;
    for (const QChar ch : text)
        name += (ch.isLetterOrNumber() && ch.unicode() < 128) || ch == QLatin1Char('-') ? ch : QLatin1Char('_');
    return name.left(64);
}

} // namespace

QString folder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/elumira/journal");
}

QString pathFor(const QString &member, const QString &bookId)
{
    const QByteArray digest = QCryptographicHash::hash(member.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return folder() + QLatin1Char('/') + QString::fromLatin1(digest) + QLatin1Char('-') + safeName(bookId)
           + QStringLiteral(".json");
}

bool write(const QString &member, const QString &bookId, const Json &annotations, const Json &copies, QString *error)
{
    if (!QDir().mkpath(folder())) {
        if (error)
            *error = QStringLiteral("cannot make %1").arg(folder());
        return false;
    }
    const Json journal{{"member", member.toStdString()},
                       {"id_konten", bookId.toStdString()},
                       {"anotasi", annotations},
                       {"text_copy", copies}};
    QSaveFile file(pathFor(member, bookId));
    const QByteArray bytes = QByteArray::fromStdString(journal.dump());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

Found read(const QString &member, const QString &bookId)
{
    Found found;
    const QString path = pathFor(member, bookId);
    QFile file(path);
    if (!file.exists())
        return found;
    bool readable = false;
    if (file.size() <= kMaxJournalBytes && file.open(QIODevice::ReadOnly)) {
        try {
            const Json journal = Json::parse(file.readAll().toStdString());
            readable = journal.is_object() && journal.value("member", Json()) == Json(member.toStdString())
                       && journal.value("id_konten", Json()) == Json(bookId.toStdString())
                       && journal.value("anotasi", Json()).is_object() && journal.value("text_copy", Json()).is_object();
            if (readable) {
                found.kind = Found::Read;
                found.annotations = journal["anotasi"];
                found.copies = journal["text_copy"];
            }
        } catch (const Json::exception &) {
            readable = false;
        }
        file.close();
    }
    if (!readable) {
        found = Found{};
        found.kind = Found::SetAside;
        found.asidePath = path + QStringLiteral(".unreadable-")
                          + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (!QFile::rename(path, found.asidePath))
            found.asidePath = path; // left where it was; it is not read again as long as it cannot be read
    }
    return found;
}

void remove(const QString &member, const QString &bookId, const QString &openingId)
{
    Q_UNUSED(openingId)
    QFile::remove(pathFor(member, bookId));
}

} // namespace elumira::journal
