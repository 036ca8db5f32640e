#pragma once

#include <string>

namespace platform {

// The steps of putting a new file in an old one's place, each on the file system as it stands.
// Paths are UTF-8. Tests stand in for single steps, to make a file behave as one in use or to
// stop at a chosen step.
class FileSteps {
public:
    virtual ~FileSteps() = default;

    // Moves source over target in one step, so that target is never missing on the way, also
    // across file systems. Fails for a folder at target, and on Windows for a program in use.
    virtual bool Replace(const std::string& source, const std::string& target);
    // Deletes a file (never a folder); fails when it is missing, and on Windows when in use.
    virtual bool Remove(const std::string& path);
    // Renames a file or folder; fails when newPath exists. A program in use may be renamed.
    virtual bool Rename(const std::string& path, const std::string& newPath);
    // Moves a file, across file systems if need be; fails when target exists.
    virtual bool Move(const std::string& source, const std::string& target);
};

// The suffix of a file parked out of the way because it was in use.
inline constexpr char kParkedSuffix[] = ".utmp";

enum class Replacement { Replaced, Parked, Failed };

// Puts source in target's place. A target that cannot be replaced (a running program on Windows)
// is first renamed to its name + ".utmp", where an older file of that name gives way; the
// updater's next start deletes it.
Replacement ReplaceInUse(const std::string& source, const std::string& target, FileSteps& steps);

} // namespace platform
