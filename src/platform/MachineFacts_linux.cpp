#include "MachineFacts.h"

#include "CpuidBrand.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

namespace {

// The ethtool permanent-address query; false when the driver cannot answer it.
bool PermanentAddress(int sock, const std::string& name, MacAddress& mac)
{
    // ethtool_perm_addr ends in a flexible array: give it room in a raw buffer.
    alignas(ethtool_perm_addr) unsigned char buffer[sizeof(ethtool_perm_addr) + 32] = {};
    auto* request = reinterpret_cast<ethtool_perm_addr*>(buffer);
    request->cmd = ETHTOOL_GPERMADDR;
    request->size = 32;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, name.c_str(), IFNAMSIZ - 1);
    ifr.ifr_data = reinterpret_cast<char*>(buffer);
    if (ioctl(sock, SIOCETHTOOL, &ifr) != 0 || request->size < 6)
        return false;
    std::memcpy(mac.data(), buffer + sizeof(ethtool_perm_addr), 6);
    return std::any_of(mac.begin(), mac.end(), [](unsigned char b) { return b != 0; });
}

} // namespace

std::vector<MacAddress> PermanentMacAddresses()
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/sys/class/net", ec)) {
        // Only cards with a device behind them: no loopback, bridges, tunnels or veths.
        if (fs::exists(entry.path() / "device", ec))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());

    std::vector<MacAddress> addresses;
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return addresses;
    for (const std::string& name : names) {
        MacAddress mac{};
        if (PermanentAddress(sock, name, mac))
            addresses.push_back(mac);
    }
    ::close(sock);
    return addresses;
}

std::string OsName()
{
    std::string name;
    std::ifstream release("/etc/os-release");
    std::string line;
    while (std::getline(release, line)) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            name = line.substr(12);
            if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
                name.back() == name.front())
                name = name.substr(1, name.size() - 2);
            break;
        }
    }
    utsname uts{};
    if (uname(&uts) != 0)
        return name.empty() ? std::string() : name + " ";
    if (name.empty())
        name = uts.sysname;
    return name + " " + uts.release;
}

std::optional<std::uint64_t> TotalMemoryBytes()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

std::string CpuBrand()
{
    if (const auto brand = detail::CpuidBrand())
        return *brand;
    std::ifstream cpuinfo("/proc/cpuinfo");
    return CpuBrandFromCpuinfo(cpuinfo);
}

std::string MachineArchitecture()
{
    utsname uts{};
    if (uname(&uts) != 0)
        return {};
    return uts.machine;
}

} // namespace platform
