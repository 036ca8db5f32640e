#include "MachineFacts.h"

#include <algorithm>
#include <istream>

namespace platform {

std::string CpuBrandFromCpuinfo(std::istream& cpuinfo)
{
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0 || line.rfind("Model", 0) == 0) {
            const size_t colon = line.find(':');
            // "name<TAB>: value"; a line that ends at its colon names nothing.
            if (colon != std::string::npos)
                return line.substr(std::min(colon + 2, line.size()), 48);
        }
    }
    return {};
}

} // namespace platform
