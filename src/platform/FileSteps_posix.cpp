#include "FileSteps.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool IsRealFolder(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Renames source to target, replacing a file there. Between file systems the file is copied
// beside target first, with its permission bits (a plain copy would drop the executable bit),
// and then renamed, so that target holds either the old or the whole new file at every moment.
// The copy's name contains ".utmp", so that a copy cut short goes with the other leftovers.
bool MoveOver(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    fs::rename(source, target, ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link)
        return false;
    const fs::path copy = target.string() + kParkedSuffix + ".new";
    const fs::perms mode = fs::status(source, ec).permissions();
    if (ec || !fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(copy, ec);
        return false;
    }
    fs::permissions(copy, mode, ec);
    fs::rename(copy, target, ec);
    if (ec) {
        fs::remove(copy, ec);
        return false;
    }
    fs::remove(source, ec);
    return true;
}

} // namespace

bool FileSteps::Replace(const std::string& source, const std::string& target)
{
    return !IsRealFolder(target) && MoveOver(source, target);
}

bool FileSteps::Remove(const std::string& path)
{
    std::error_code ec;
    return !IsRealFolder(path) && fs::remove(path, ec);
}

bool FileSteps::Rename(const std::string& path, const std::string& newPath)
{
    if (Exists(newPath))
        return false;
    std::error_code ec;
    fs::rename(path, newPath, ec);
    return !ec;
}

bool FileSteps::Move(const std::string& source, const std::string& target)
{
    return !Exists(target) && MoveOver(source, target);
}

} // namespace platform
