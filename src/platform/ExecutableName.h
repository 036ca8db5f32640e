#pragma once

#include <string>
#include <string_view>

namespace platform {

// The file name of the program called base on this system: base + ".exe" on Windows, else base.
inline std::string ExecutableFileName(std::string_view base)
{
#ifdef _WIN32
    return std::string(base) + ".exe";
#else
    return std::string(base);
#endif
}

} // namespace platform
