#pragma once

#include <string>
#include <vector>

namespace platform {

// A Windows command line that the usual argument splitting (CommandLineToArgvW and the C
// run-time's) takes apart into program and arguments again: each part is quoted when it is
// empty or holds blanks or quotes, with back-slashes doubled where they precede a quote.
std::string WindowsCommandLine(const std::string& program,
                               const std::vector<std::string>& arguments);

} // namespace platform
