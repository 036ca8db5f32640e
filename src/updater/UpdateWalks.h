#pragma once

#include <QSet>
#include <QString>

class FileOps;

namespace UpdateWalks {

// Moves every file below source over the same relative path below target, creating folders as
// needed. "Thumbs.db" entries are passed over, files ending in ".db" never replace anything, and
// a target that cannot be replaced (in use on Windows) is renamed to its name + ".utmp" before
// the new file moves in. The files in takePermissions (source paths: files of a package made
// without Unix permissions) take those of the files they replace, so a program stays a program.
void Replace(const QString& source, const QString& target, FileOps& ops,
             const QSet<QString>& takePermissions = {});

// Deletes every file below folder whose name contains pattern; with an empty pattern every file,
// and then the emptied folders themselves. Symbolic links are never followed.
void Delete(const QString& folder, const QString& pattern, FileOps& ops);

} // namespace UpdateWalks
