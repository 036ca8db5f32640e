#pragma once

#include <string>

namespace platform {

// What Windows reports about its version (the fields of its version and system-information
// records).
struct WindowsVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    unsigned platformId = 2;   // 1: Windows 9x, 2: NT
    unsigned productType = 1;  // 1: workstation, 2: domain controller, 3: server
    unsigned architecture = 0; // 0: x86, 6: IA-64, 9: x64, 12: ARM64
    bool serverR2 = false;
};

// The product name of a Windows version, "Microsoft Windows 7" and the like; empty for an
// unnamed combination of a known major version, "未知操作系统" for an unknown major version.
std::string WindowsOsName(const WindowsVersion& version);

} // namespace platform
