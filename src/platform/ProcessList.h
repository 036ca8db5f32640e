#pragma once

#include <string>

// The running processes, by the executable file each one runs. Paths are UTF-8.
namespace platform {

// True when a process that this user may inspect runs the executable file at path. Both sides
// are compared as the system names files: links resolved (POSIX, where a file that is gone still
// matches a process started from it), or letter case and slashes aside (Windows).
bool IsExecutableRunning(const std::string& path);

// The executable file of this process.
std::string OwnExecutablePath();

} // namespace platform
