#include "MachineInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#if defined(__linux__)
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace MachineInfo {

std::string FormatMac(const unsigned char* b)
{
    return fmt::format("{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}", b[0], b[1], b[2], b[3], b[4], b[5]);
}

std::string FormatMemory(unsigned long long totalBytes)
{
    return fmt::format("RAM: {} MB", static_cast<int>(totalBytes >> 20));
}

std::string OsBitsForMachine(const std::string& machine)
{
    static const char* const wide[] = {"x86_64",  "amd64",  "aarch64",    "arm64",
                                       "ia64",    "ppc64",  "ppc64le",    "s390x",
                                       "riscv64", "mips64", "loongarch64"};
    const bool is64 = std::find(std::begin(wide), std::end(wide), machine) != std::end(wide);
    return fmt::format("{0}", is64 ? 64 : 32);
}

#if defined(__linux__)

namespace {

// The ethtool permanent-address query; false when the driver cannot answer it.
bool PermanentAddress(int sock, const std::string& name, std::array<unsigned char, 6>& mac)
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

QString GetMacAddressList()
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

    const int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
    std::string list;
    for (const std::string& name : names) {
        std::array<unsigned char, 6> mac{};
        if (sock < 0 || !PermanentAddress(sock, name, mac))
            continue;
        if (!list.empty())
            list += '|';
        list += FormatMac(mac.data());
    }
    if (sock >= 0)
        ::close(sock);
    return QString::fromStdString(list);
}

std::string GetOsName()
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
    if (name.empty()) {
        if (uname(&uts) != 0)
            return {};
        name = uts.sysname;
    }
    if (uname(&uts) != 0)
        return name + " ";
    return name + " " + uts.release;
}

std::string GetMemoryText()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return {};
    return FormatMemory(static_cast<unsigned long long>(info.totalram) * info.mem_unit);
}

std::string GetOsBits()
{
    utsname uts{};
    if (uname(&uts) != 0)
        return OsBitsForMachine({});
    return OsBitsForMachine(uts.machine);
}

#else

QString GetMacAddressList()
{
    return {};
}
std::string GetOsName()
{
    return {};
}
std::string GetMemoryText()
{
    return {};
}
std::string GetOsBits()
{
    return OsBitsForMachine(sizeof(void*) == 8 ? "x86_64" : "");
}

#endif

std::string GetCpuBrand()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned int highest = __get_cpuid_max(0x80000000, nullptr);
    if (highest < 0x80000004)
        return {};
    char brand[49] = {};
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        unsigned int regs[4] = {};
        __get_cpuid(0x80000002 + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
        std::memcpy(brand + leaf * 16, regs, 16);
    }
    return std::string(brand);
#else
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0 || line.rfind("Model", 0) == 0) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                return line.substr(colon + 2, 48);
        }
    }
    return {};
#endif
}

} // namespace MachineInfo
