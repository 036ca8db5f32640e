#include "MachineInfo.h"

#include "MachineFacts.h"

#include <fmt/format.h>

#include <algorithm>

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

QString GetMacAddressList()
{
    std::string list;
    for (const platform::MacAddress& mac : platform::PermanentMacAddresses()) {
        if (!list.empty())
            list += '|';
        list += FormatMac(mac.data());
    }
    return QString::fromStdString(list);
}

std::string GetOsName()
{
    return platform::OsName();
}

std::string GetMemoryText()
{
    const auto total = platform::TotalMemoryBytes();
    return total ? FormatMemory(*total) : std::string();
}

std::string GetCpuBrand()
{
    return platform::CpuBrand();
}

std::string GetOsBits()
{
    return OsBitsForMachine(platform::MachineArchitecture());
}

} // namespace MachineInfo
