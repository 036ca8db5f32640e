#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool FileOps::RemoveFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

bool FileOps::Rename(const QString& path, const QString& newPath)
{
    if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink())
        return false;
    return QDir().rename(path, newPath);
}

bool FileOps::MoveFile(const QString& source, const QString& target)
{
    // QFile::rename refuses an existing target and copies when the two lie on different file
    // systems (the download folder and the program folder need not share one).
    return QFile::rename(source, target);
}

bool FileOps::MakeFolder(const QString& path)
{
    QDir().mkdir(path);
    return QFileInfo(path).isDir();
}

bool FileOps::RemoveFolder(const QString& path)
{
    return QDir().rmdir(path);
}
