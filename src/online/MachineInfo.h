#pragma once

#include <QString>

#include <string>

// How the machine identifies itself to the maker's services and describes itself in feedback.
// None of these fails: a source that cannot be read contributes nothing.
namespace MachineInfo {

// Permanent hardware addresses of the physical network cards, 12 upper-case hex digits each,
// joined by "|", in the order the system lists the cards; empty when none can be read.
QString GetMacAddressList();
// Operating-system name, a space, and its service pack (Windows) or kernel release.
std::string GetOsName();
// "RAM: %d MB" with the total physical memory in whole MiB.
std::string GetMemoryText();
// Processor brand string (at most 48 characters, may start with spaces).
std::string GetCpuBrand();
// "64" or "32": the machine's native word size.
std::string GetOsBits();

// Formatting shared with the tests.
std::string FormatMac(const unsigned char* bytes);
std::string FormatMemory(unsigned long long totalBytes);
std::string OsBitsForMachine(const std::string& machine);

} // namespace MachineInfo
