#include "WindowsVersionName.h"

namespace platform {

namespace {

constexpr unsigned kNt = 2;
constexpr unsigned kWorkstation = 1;
constexpr unsigned kX64 = 9;

// Windows 10, 11 and their servers all say 10.0; the build tells them apart.
std::string VersionTenName(const WindowsVersion& v)
{
    if (v.productType == kWorkstation)
        return v.build >= 22000 ? "Microsoft Windows 11" : "Microsoft Windows 10";
    if (v.build >= 26100)
        return "Microsoft Windows Server 2025";
    if (v.build >= 20348)
        return "Microsoft Windows Server 2022";
    if (v.build >= 17763)
        return "Microsoft Windows Server 2019";
    return "Microsoft Windows Server 2016";
}

} // namespace

std::string WindowsOsName(const WindowsVersion& v)
{
    const bool workstation = v.productType == kWorkstation;
    switch (v.major) {
    case 4:
        if (v.minor == 0)
            return v.platformId == kNt ? "Microsoft Windows NT 4.0"
                                       : (v.platformId == 1 ? "Microsoft Windows 95" : "");
        if (v.minor == 10)
            return "Microsoft Windows 98";
        if (v.minor == 90)
            return "Microsoft Windows Me";
        return {};
    case 5:
        if (v.minor == 0)
            return "Microsoft Windows 2000";
        if (v.minor == 1)
            return "Microsoft Windows XP";
        if (v.minor == 2) {
            if (workstation && v.architecture == kX64)
                return "Microsoft Windows XP Professional x64 Edition";
            return v.serverR2 ? "Microsoft Windows Server 2003 R2"
                              : "Microsoft Windows Server 2003";
        }
        return {};
    case 6:
        if (v.minor == 0)
            return workstation ? "Microsoft Windows Vista" : "Microsoft Windows Server 2008";
        if (v.minor == 1)
            return workstation ? "Microsoft Windows 7" : "Microsoft Windows Server 2008 R2";
        if (v.minor == 2)
            return "Microsoft Windows 8";
        // Versions that came later than the name table once knew.
        if (v.minor == 3)
            return workstation ? "Microsoft Windows 8.1" : "Microsoft Windows Server 2012 R2";
        return {};
    case 10:
        return v.minor == 0 ? VersionTenName(v) : std::string();
    default:
        return "未知操作系统";
    }
}

} // namespace platform
