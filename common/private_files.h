// Folders and files that only the member's own account may enter or read: pages, journals, settings, exports.
#pragma once

#include <QString>

#include <sys/types.h>

class QFileDevice;

namespace elumira {

// Makes the folder and every missing folder above it, each owner-only (0700) whatever the umask; a folder that
// is already there is narrowed to the owner alone. False when the folder cannot be made or is not a folder.
bool makePrivateFolder(const QString &path);

// Narrows an open file to owner-only (0600). Called before anything is written; a file committed through
// QSaveFile keeps the mode.
bool makePrivateFile(QFileDevice &file);

// From here on every file and folder the process creates (the browser engine's, Qt's and lock files included) is
// the owner's alone: the umask becomes 077. Called first thing at start.
void keepNewFilesPrivate();
// The umask the account had before keepNewFilesPrivate, for a program started from here that installs files for
// others (the updater); 077 when the program never changed it.
mode_t accountUmask();

// Narrows what is at path to owner-only: 0700 for a folder, 0600 for anything else; with recursive, everything
// inside a folder too. False when something could not be narrowed.
bool setOwnerOnly(const QString &path, bool recursive = false);

} // namespace elumira
