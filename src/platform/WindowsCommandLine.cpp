#include "WindowsCommandLine.h"

namespace platform {

namespace {

void AppendQuoted(std::string& line, const std::string& part)
{
    if (!part.empty() && part.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += part;
        return;
    }
    line += '"';
    std::size_t slashes = 0;
    for (const char c : part) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Back-slashes count double only right before a quote, the quote itself is escaped.
        line.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        line += c;
    }
    // ... and before the closing quote.
    line.append(slashes * 2, '\\');
    line += '"';
}

} // namespace

std::string WindowsCommandLine(const std::string& program,
                               const std::vector<std::string>& arguments)
{
    std::string line;
    AppendQuoted(line, program);
    for (const std::string& argument : arguments) {
        line += ' ';
        AppendQuoted(line, argument);
    }
    return line;
}

} // namespace platform
