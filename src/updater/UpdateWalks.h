#pragma once

#include <QString>

class FileOps;

namespace UpdateWalks {

// Moves every file below source over the same relative path below target, creating folders as
// needed. "Thumbs.db" entries are passed over, files ending in ".db" never replace anything, and
// a target that cannot be deleted is renamed to its name + ".utmp" before the new file moves in.
void Replace(const QString& source, const QString& target, FileOps& ops);

// Deletes every file below folder whose name contains pattern; with an empty pattern every file,
// and then the emptied folders themselves. Symbolic links are never followed.
void Delete(const QString& folder, const QString& pattern, FileOps& ops);

} // namespace UpdateWalks
