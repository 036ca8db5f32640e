#pragma once

#include <cstring>
#include <optional>
#include <string>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace platform::detail {

// The brand string of the processor's CPUID leaves 0x80000002 to 0x80000004: empty when the
// processor has none, nullopt on a processor without CPUID.
inline std::optional<std::string> CpuidBrand()
{
#if defined(__i386__) || defined(__x86_64__)
    // GCC's header answers unsigned, Clang's int.
    const unsigned int highest = __get_cpuid_max(0x80000000, nullptr);
    if (highest < 0x80000004)
        return std::string();
    char brand[49] = {};
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        unsigned int regs[4] = {};
        __get_cpuid(0x80000002 + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
        std::memcpy(brand + leaf * 16, regs, 16);
    }
    return std::string(brand);
#else
    return std::nullopt;
#endif
}

} // namespace platform::detail
