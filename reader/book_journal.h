// The journal of an open book: its annotation document and copy log as the member left them last, kept on disk
// in the program's own state folder until the service has both, so that a program killed or a machine switched
// off loses nothing the member marked.
#pragma once

#include "common/json_read.h"

#include <QString>

namespace elumira::journal {

// $XDG_STATE_HOME/elumira/journal (by default ~/.local/state/elumira/journal): never the data folder, which goes
// at every end of the program.
QString folder();
// The journal of a member's book: the file names the member only by a digest, and holds the member's id inside.
QString pathFor(const QString &member, const QString &bookId);

// Writes the journal whole through a temporary file and a rename, so that a crash at any moment leaves the
// old journal or the new one, never a torn one. False, with the reason, when it cannot be written.
bool write(const QString &member, const QString &bookId, const Json &annotations, const Json &copies,
           QString *error = nullptr);

struct Found
{
    enum Kind { None, Read, SetAside } kind = None;
    Json annotations;  // when read
    Json copies;       // when read
    QString asidePath; // when set aside: where the journal that could not be read now is
};
// The member's journal of the book, when there is one. A journal that cannot be read, or that names another
// member or book, is renamed beside itself and kept, and the caller warns the member.
Found read(const QString &member, const QString &bookId);

// Removes the journal once the service has both documents, when it was written last by openingId.
void remove(const QString &member, const QString &bookId, const QString &openingId);

} // namespace elumira::journal
