#pragma once

#include <QString>

// The file-system steps of the replace and delete walks. The walks only ever touch files through
// this class, so a test can make a program file behave as one that is in use.
class FileOps {
public:
    virtual ~FileOps() = default;

    // Deletes a file (never a folder); false when it is in use, missing or not a file.
    virtual bool RemoveFile(const QString& path);
    // Renames a file or folder; fails when newPath exists.
    virtual bool Rename(const QString& path, const QString& newPath);
    // Moves a file over target in one step, so that target is never missing on the way, also
    // across file systems; a file in use (on Windows) or a folder at target makes it fail.
    virtual bool ReplaceFile(const QString& source, const QString& target);
    // Moves a file, across file systems if need be; fails when target exists.
    virtual bool MoveFile(const QString& source, const QString& target);
    // Gives path the permission bits of from; nothing happens when from is missing.
    virtual bool TakePermissions(const QString& path, const QString& from);
    // Creates one folder; true when it exists afterwards.
    virtual bool MakeFolder(const QString& path);
    // Removes an empty folder.
    virtual bool RemoveFolder(const QString& path);
};
