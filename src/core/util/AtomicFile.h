#pragma once

#include <QByteArray>
#include <QString>

namespace kdd {

// Replaces the file's content in one step: a new file is written beside it
// (see isInterruptedWrite) and renamed over it, so a failed write (disk
// full, no permission) or a killed program leaves the old file as it was.
// Creates the folder when it is missing.
//
// A symbolic link at path is replaced by the new file, never written
// through: a link in the program folder (to a file outside it, or a
// dangling one) cannot lead a write out of the folder. An existing regular
// file keeps its permissions.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

// Writes bytes under a temporary name beside path (the same folder, so a
// later rename is one step); returns that name, empty on failure. The file
// is named as an interrupted write, so a program killed before moving it
// into place leaves nothing that outlives clearInterruptedWrites().
QString writeTemporaryBeside(const QString &path, const QByteArray &bytes);
// Renames from over to in one step; a link at to is replaced, not followed.
bool replaceFile(const QString &from, const QString &to);

// Whether a file name is one of the temporary files above.
bool isInterruptedWrite(const QString &fileName);
// Removes, in folder, the temporary files of writes that were interrupted
// (the program was killed) and are older than minAgeSeconds, so a write
// another copy of the program is making right now is left alone. Returns
// how many were removed.
int clearInterruptedWrites(const QString &folder, int minAgeSeconds = 60);

} // namespace kdd
