#include "FileOps.h"

#include "NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Renames source to target, replacing a file there. Between file systems the file is copied
// beside target first, with its permission bits (a plain copy would drop the executable bit),
// and then renamed, so that target holds either the old or the whole new file at every moment.
bool MoveOver(const QString& source, const QString& target)
{
    const fs::path from = NativePath(source);
    const fs::path to = NativePath(target);
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link)
        return false;
    const fs::path copy = NativePath(FileOps::CopyName(target));
    const fs::perms mode = fs::status(from, ec).permissions();
    if (ec || !fs::copy_file(from, copy, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(copy, ec);
        return false;
    }
    fs::permissions(copy, mode, ec);
    fs::rename(copy, to, ec);
    if (ec) {
        fs::remove(copy, ec);
        return false;
    }
    fs::remove(from, ec);
    return true;
}

} // namespace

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

bool FileOps::ReplaceFile(const QString& source, const QString& target)
{
    const QFileInfo info(target);
    if (info.isDir() && !info.isSymLink())
        return false;
    return MoveOver(source, target);
}

bool FileOps::MoveFile(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return false;
    return MoveOver(source, target);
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
