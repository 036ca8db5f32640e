#include "ProcessList.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

bool IsExecutableRunning(const std::string& path)
{
    std::error_code ec;
    const fs::path wanted = fs::absolute(path, ec);
    if (ec)
        return false;
    fs::path resolved = fs::canonical(wanted, ec);
    if (ec) { // the file is gone; a copy started from it may still run
        resolved = fs::canonical(wanted.parent_path(), ec);
        if (ec)
            return false;
        resolved /= wanted.filename();
    }
    const std::string target = resolved.string();

    // Every process lists its executable as /proc/<pid>/exe; processes of other users cannot be
    // read and are passed over, as are those that end while the list is walked. A program whose
    // file was replaced while it ran shows its old path with " (deleted)".
    static const std::string deletedSuffix = " (deleted)";
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        std::string exe = fs::read_symlink(it->path() / "exe", linkError).string();
        if (linkError || exe.empty())
            continue;
        if (exe.ends_with(deletedSuffix))
            exe.resize(exe.size() - deletedSuffix.size());
        if (exe == target)
            return true;
    }
    return false;
}

std::string OwnExecutablePath()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

} // namespace platform
