#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// What the machine says about itself. None of these fails: a source that cannot be read gives
// nothing.
namespace platform {

using MacAddress = std::array<unsigned char, 6>;

// Permanent hardware addresses of the physical network cards, in the order the system lists the
// cards (by interface name on Linux, registry order on Windows).
std::vector<MacAddress> PermanentMacAddresses();

// Operating-system name, a space and its level: on Windows the name WindowsOsName gives and the
// service pack, elsewhere the distribution's name and the kernel release. Empty when unknown.
std::string OsName();

// Total physical memory in bytes.
std::optional<std::uint64_t> TotalMemoryBytes();

// Processor brand string (at most 48 characters, may start with spaces).
std::string CpuBrand();
// Where the processor has no CPUID: the value of the first "model name" or "Model" line of the
// text of Linux's /proc/cpuinfo, at most 48 characters.
std::string CpuBrandFromCpuinfo(std::istream& cpuinfo);

// The machine's native architecture as uname names it ("x86_64", "aarch64", ...); on Windows
// "amd64", "x86", "ia64", "arm64" or "arm". Empty when unknown.
std::string MachineArchitecture();

} // namespace platform
