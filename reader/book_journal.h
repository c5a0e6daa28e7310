// The journal of an open book: its annotation document and copy log as the member left them last, kept on disk
// in the program's own state folder until the service has both, so that a program killed or a machine switched
// off loses nothing the member marked.
#pragma once

#include "common/json_read.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace elumira::journal {

// The layout journals are written in. Journals without a format were written before the journal knew which
// service document it began from; they are read, with nothing known of that document.
inline constexpr int kFormat = 2;
// Set-aside journals older than this are removed.
inline constexpr int kSetAsideDays = 30;

// $XDG_STATE_HOME/elumira/journal (by default ~/.local/state/elumira/journal): never the data folder, which goes
// at every end of the program. Made for the owner alone.
QString folder();
// The journal of a member's book: the file names the member only by a digest, and holds the member's id inside.
QString pathFor(const QString &member, const QString &bookId);

// The service's annotation document an opening began from: a digest of the whole, and one of each entry, so that
// a later opening tells which entries the service has gained since and which the member deleted.
struct Base
{
    QString document;
    QStringList entries;
    bool operator==(const Base &) const = default;
};
Base baseOf(const Json &serviceDocument);

// Whose journal it is and what it began from.
struct Header
{
    QString member;
    QString bookId;
    // The opening that wrote it last: only that opening's return removes it.
    QString openingId;
    Base base;
};

// Why a journal could not be written; reasonText says it to the member.
enum class Failure { None, Folder, Space, Permission, File };
QString reasonText(Failure failure);

// Writes the journal whole through a temporary file and a rename, so that a crash at any moment leaves the
// old journal or the new one, never a torn one; the file is the owner's alone. False, with the reason and
// the system's own words in detail, when it cannot be written.
bool write(const Header &header, const Json &annotations, const Json &copies, Failure *failure = nullptr,
           QString *detail = nullptr);

struct Journal
{
    Header header;
    Json annotations;
    Json copies;
};
// A journal's text read as strictly as the service's annotation document is read: nullopt when it is not a
// journal of this member's book in a layout this program writes, with every member of the kind it writes.
std::optional<Journal> parse(const QByteArray &text, const QString &member, const QString &bookId);

// The journal itself when read.
struct Found : Journal
{
    enum Kind { None, Read, SetAside } kind = None;
    QString asidePath; // when set aside: where the journal that could not be read now is
};
// The member's journal of the book, when there is one. A journal that cannot be read, or that names another
// member or book, is renamed beside itself and kept, and the caller warns the member.
Found read(const QString &member, const QString &bookId);

// The annotation document an opening starts from, given the member's journal and the service's document now.
// When the service's document is the one the journal began from, the journal holds all of it and the
// member's work. Otherwise (the member marked the book elsewhere since) the journal's entries come first and
// the service's follow, except those the journal began from: those the member kept are in the journal already,
// and those the member deleted stay deleted.
Json merge(const Journal &journal, const Json &serviceDocument);

// Removes the journal once the service has both documents, when it was written last by openingId.
void remove(const QString &member, const QString &bookId, const QString &openingId);

// Removes set-aside journals older than kSetAsideDays, and temporary files of writings that never finished,
// from the journal folder. Done by itself at the first use of the folder in each run.
void tidy(const QDateTime &now = QDateTime::currentDateTimeUtc());
// Tidies the journal folder once per run and folder: the program does so at its start, and every use of a
// folder not tidied yet does so first (a run may see several folders: tests do).
void tidyOnce();

} // namespace elumira::journal
