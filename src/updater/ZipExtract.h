#pragma once

#include <QString>

// Unpacks the zip archive `package` into the existing folder `folder`, recreating the archive's
// relative layout there. Returns non-zero when every entry was extracted, 0 otherwise.
// An archive with an entry that would land outside `folder` (an absolute name, a drive name or a
// ".." component) is refused as a whole before anything is written.
int ZWZipExtract(const QString& package, const QString& folder);
