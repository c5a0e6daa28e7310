// The journals of the open books on disk: where they are, writing, reading, merging with the service's document,
// removing and clearing away.
#include "reader/book_journal.h"

#include "common/private_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>

namespace elumira::journal {

namespace {

// A journal larger than this is no journal of ours.
constexpr qint64 kMaxJournalBytes = 256LL * 1024 * 1024;
// QSaveFile's temporary files older than this belong to no writing under way.
constexpr qint64 kLeftoverSeconds = 3600;
// Room a writing needs beyond its own bytes before the file system counts as full.
constexpr qint64 kBlockSlack = 4096;

const char kAsideMark[] = ".json.unreadable-";

QString safeName(const QString &text)
{
    QString name;
    for (const QChar ch : text)
        name += (ch.isLetterOrNumber() && ch.unicode() < 128) || ch == QLatin1Char('-') ? ch : QLatin1Char('_');
    return name.left(64);
}

QString digest(const std::string &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())), QCryptographicHash::Sha256)
            .toHex()
            .left(32));
}

std::string compact(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// An entry by its content, whatever order its members come in.
QString entryDigest(const Json &entry)
{
    return digest(nlohmann::json(entry).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

const Json &dataOf(const Json &document)
{
    static const Json none = Json::array();
    if (!document.is_object())
        return none;
    const auto data = document.find("data");
    return data != document.end() && data->is_array() ? *data : none;
}

const Json *memberOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

bool isText(const Json &object, const char *key, const QString *expected = nullptr)
{
    const Json *value = memberOf(object, key);
    return value && value->is_string()
           && (!expected || QString::fromStdString(value->get_ref<const std::string &>()) == *expected);
}

// A document as the service's is checked at an opening: an object, not an error answer, its entries a list;
// a content id, when there is one, is this book's.
bool isDocument(const Json *document, const QString &bookId)
{
    if (!document || !document->is_object())
        return false;
    if (document->contains("code") && !hasCode(*document, "200"))
        return false;
    const Json *data = memberOf(*document, "data");
    if (!data || !data->is_array())
        return false;
    return !document->contains("id_konten") || jsonText(*document, "id_konten") == bookId;
}

// The copy log as the reader writes it: every passage an object with its page label and text.
bool isCopyLog(const Json *log, const QString &bookId)
{
    if (!isDocument(log, bookId))
        return false;
    for (const Json &passage : (*log)["data"]) {
        if (!passage.is_object() || !isText(passage, "page") || !isText(passage, "text"))
            return false;
    }
    return true;
}

std::optional<Base> parseBase(const Json *base)
{
    if (!base || !base->is_object() || !isText(*base, "document"))
        return std::nullopt;
    const Json *entries = memberOf(*base, "entries");
    if (!entries || !entries->is_array())
        return std::nullopt;
    Base read;
    read.document = QString::fromStdString((*base)["document"].get<std::string>());
    read.entries.reserve(qsizetype(entries->size()));
    for (const Json &entry : *entries) {
        if (!entry.is_string())
            return std::nullopt;
        read.entries.append(QString::fromStdString(entry.get_ref<const std::string &>()));
    }
    return read;
}

// Makes the journal folder and every missing folder above it for the owner alone; the journal folder and the
// program's folder around it are made the owner's alone even when an earlier version made them.
bool makeFolder()
{
    const QString journals = folder();
    if (!makePrivateFolder(journals))
        return false;
    return setOwnerOnly(QFileInfo(journals).path());
}

// What stopped a writing, as far as the file system tells: no room, no right to write, or the reason the
// writing step gave.
Failure diagnose(Failure otherwise, qint64 needed)
{
    QString at = folder();
    while (!QFileInfo(at).isDir()) {
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    const QStorageInfo storage(at);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed + kBlockSlack)
        return Failure::Space;
    if (QFileInfo(at).isDir() && !QFileInfo(at).isWritable())
        return Failure::Permission;
    return otherwise;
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

Base baseOf(const Json &serviceDocument)
{
    Base base;
    base.document = digest(compact(serviceDocument));
    const Json &entries = dataOf(serviceDocument);
    base.entries.reserve(qsizetype(entries.size()));
    for (const Json &entry : entries)
        base.entries.append(entryDigest(entry));
    return base;
}

QString reasonText(Failure failure)
{
    switch (failure) {
    case Failure::None:
        break;
    case Failure::Folder:
        return QStringLiteral("folder penyimpanannya tidak dapat dibuat");
    case Failure::Space:
        return QStringLiteral("ruang penyimpanan penuh");
    case Failure::Permission:
        return QStringLiteral("tidak ada izin menulis di folder penyimpanannya");
    case Failure::File:
        return QStringLiteral("berkasnya tidak dapat ditulis");
    }
    return {};
}

bool write(const Header &header, const Json &annotations, const Json &copies, Failure *failure, QString *detail)
{
    tidyOnce();
    const auto fail = [&](Failure why, const QString &text) {
        if (failure)
            *failure = why;
        if (detail)
            *detail = text;
        return false;
    };
    if (!makeFolder())
        return fail(diagnose(Failure::Folder, 0), QStringLiteral("cannot make %1").arg(folder()));

    Json entries = Json::array();
    for (const QString &entry : header.base.entries)
        entries.push_back(entry.toStdString());
    const Json head{{"format", kFormat},
                    {"member", header.member.toStdString()},
                    {"id_konten", header.bookId.toStdString()},
                    {"opening", header.openingId.toStdString()},
                    {"base", {{"document", header.base.document.toStdString()}, {"entries", std::move(entries)}}}};
    // The documents are written straight after the head, never copied into one tree with it: a change to a
    // large document should cost one writing of it, not a copy as well.
    std::string text = compact(head);
    text.pop_back();
    text += ",\"anotasi\":";
    text += compact(annotations);
    text += ",\"text_copy\":";
    text += compact(copies);
    text += '}';
    const QByteArray bytes = QByteArray::fromStdString(text);

    QSaveFile file(pathFor(header.member, header.bookId));
    if (!file.open(QIODevice::WriteOnly))
        return fail(diagnose(Failure::File, bytes.size()), file.errorString());
    // Owner-only before a byte is written; the rename keeps the mode.
    if (!makePrivateFile(file)) {
        file.cancelWriting();
        return fail(diagnose(Failure::Permission, bytes.size()), QStringLiteral("cannot make the journal private"));
    }
    // Written through before the commit: a writing that fails in the flush inside commit() (a full disk) has been
    // seen to leave an empty journal in place of the last good one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(diagnose(Failure::File, bytes.size()), reason);
    }
    if (!file.commit())
        return fail(diagnose(Failure::File, bytes.size()), file.errorString());
    return true;
}

std::optional<Journal> parse(const QByteArray &text, const QString &member, const QString &bookId)
{
    // The journal holds the service's document one level below its own top: as deep a document as an answer may
    // be must come back whole.
    Json root = parseJsonBounded(std::string_view(text.constData(), size_t(text.size())), nullptr, kMaxJsonDepth + 1);
    if (!root.is_object() || !isText(root, "member", &member) || !isText(root, "id_konten", &bookId))
        return std::nullopt;
    Journal journal;
    journal.header.member = member;
    journal.header.bookId = bookId;
    // A journal without a format is of the first layout: nothing is known of the document it began from.
    if (const Json *format = memberOf(root, "format")) {
        if (!format->is_number_integer() || *format != kFormat || !isText(root, "opening"))
            return std::nullopt;
        std::optional<Base> base = parseBase(memberOf(root, "base"));
        if (!base)
            return std::nullopt;
        journal.header.openingId = QString::fromStdString(root["opening"].get<std::string>());
        journal.header.base = std::move(*base);
    }
    if (!isDocument(memberOf(root, "anotasi"), bookId) || !isCopyLog(memberOf(root, "text_copy"), bookId))
        return std::nullopt;
    journal.annotations = std::move(root["anotasi"]);
    journal.copies = std::move(root["text_copy"]);
    return journal;
}

Found read(const QString &member, const QString &bookId)
{
    tidyOnce();
    Found found;
    const QString path = pathFor(member, bookId);
    QFile file(path);
    if (!file.exists())
        return found;
    std::optional<Journal> journal;
    if (file.size() <= kMaxJournalBytes && file.open(QIODevice::ReadOnly)) {
        journal = parse(file.readAll(), member, bookId);
        file.close();
    }
    if (journal) {
        static_cast<Journal &>(found) = std::move(*journal);
        found.kind = Found::Read;
        return found;
    }
    found.kind = Found::SetAside;
    // Left where it was when it cannot be moved; it is not read again as long as it cannot be read.
    found.asidePath = path;
    const QString aside = path + QStringLiteral(".unreadable-")
                          + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = attempt == 0 ? aside : aside + QLatin1Char('-') + QString::number(attempt);
        if (QFileInfo::exists(candidate))
            continue;
        if (QFile::rename(path, candidate)) {
            found.asidePath = candidate;
            // Its days before it is cleared away count from now, not from its last writing.
            ::utimensat(AT_FDCWD, QFile::encodeName(candidate).constData(), nullptr, 0);
        }
        break;
    }
    return found;
}

Json merge(const Journal &journal, const Json &serviceDocument)
{
    Json document = journal.annotations;
    const Base now = baseOf(serviceDocument);
    const Base &began = journal.header.base;
    if (!began.document.isEmpty() && began.document == now.document)
        return document;
    // Counted, not just listed: the same entry may stand in a document more than once.
    QHash<QString, int> inBase;
    for (const QString &entry : began.entries)
        ++inBase[entry];
    QHash<QString, int> inJournal;
    for (const Json &entry : dataOf(journal.annotations))
        ++inJournal[entryDigest(entry)];
    Json &data = document["data"];
    const Json &service = dataOf(serviceDocument);
    for (size_t i = 0; i < service.size(); ++i) {
        const QString &entry = now.entries[qsizetype(i)];
        if (int &count = inBase[entry]; count > 0) {
            --count;
            continue;
        }
        if (int &count = inJournal[entry]; count > 0) {
            --count;
            continue;
        }
        data.push_back(service[i]);
    }
    return document;
}

void remove(const QString &member, const QString &bookId, const QString &openingId)
{
    const QString path = pathFor(member, bookId);
    QFile file(path);
    if (file.size() > kMaxJournalBytes || !file.open(QIODevice::ReadOnly))
        return;
    const std::optional<Journal> journal = parse(file.readAll(), member, bookId);
    file.close();
    // A journal a later opening has written since is that opening's; one that cannot be read is set aside by the
    // next opening.
    if (journal && journal->header.openingId == openingId)
        QFile::remove(path);
}

void tidy(const QDateTime &now)
{
    const QString journals = folder();
    if (!QFileInfo(journals).isDir())
        return;
    setOwnerOnly(journals);
    static const QRegularExpression leftover(QStringLiteral("^[0-9a-f]{24}-[A-Za-z0-9_-]+\\.json\\.[A-Za-z0-9]{6}$"));
    const QFileInfoList files = QDir(journals).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : files) {
        const qint64 age = info.lastModified().secsTo(now);
        const bool oldAside = info.fileName().contains(QLatin1String(kAsideMark)) && age > kSetAsideDays * 86400LL;
        const bool unfinished = leftover.match(info.fileName()).hasMatch() && age > kLeftoverSeconds;
        if (oldAside || unfinished)
            QFile::remove(info.filePath());
        else
            setOwnerOnly(info.filePath());
    }
}

void tidyOnce()
{
    static QMutex lock;
    static QSet<QString> tidied;
    const QString journals = folder();
    {
        QMutexLocker locked(&lock);
        if (tidied.contains(journals))
            return;
        tidied.insert(journals);
    }
    tidy();
}

} // namespace elumira::journal
