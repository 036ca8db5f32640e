#include "FileOps.h"

#include "FileSteps.h"
#include "NativePath.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>

namespace fs = std::filesystem;

bool FileOps::RemoveFile(const QString& path)
{
    return platform::FileSteps().Remove(path.toStdString());
}

bool FileOps::Rename(const QString& path, const QString& newPath)
{
    return platform::FileSteps().Rename(path.toStdString(), newPath.toStdString());
}

bool FileOps::ReplaceFile(const QString& source, const QString& target)
{
    return platform::FileSteps().Replace(source.toStdString(), target.toStdString());
}

bool FileOps::MoveFile(const QString& source, const QString& target)
{
    return platform::FileSteps().Move(source.toStdString(), target.toStdString());
}

bool FileOps::TakePermissions(const QString& path, const QString& from)
{
    std::error_code ec;
    const fs::file_status status = fs::status(NativePath(from), ec);
    if (ec || !fs::exists(status))
        return false;
    fs::permissions(NativePath(path), status.permissions() & fs::perms::mask, ec);
    return !ec;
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
