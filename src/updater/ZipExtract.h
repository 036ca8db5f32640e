#pragma once

#include <QString>
#include <QStringList>

// What an extraction did.
struct ZipExtraction {
    bool complete = false; // every entry was extracted
    // Files whose entries carry no Unix permission bits (packages made on Windows), relative to
    // the destination folder with forward slashes.
    QStringList withoutPermissions;
};

// Unpacks the zip archive `package` into the existing folder `folder`, recreating the archive's
// relative layout there. An archive with an entry that would land outside `folder` (an absolute
// name, a drive name, a ".." component, or any ':' in a name, which names a drive or a stream on
// Windows and a resource to Qt) is refused as a whole before anything is written. Nothing is
// written through a symbolic link.
ZipExtraction ExtractZip(const QString& package, const QString& folder);

// The same, with the contract the updater relies on: non-zero when every entry was extracted.
int ZWZipExtract(const QString& package, const QString& folder);
