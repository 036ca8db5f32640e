// The package download's response header, read as the client reads it from its socket. A reply
// is stored only when its status line says 200 and a Content-Length header gives the length.
#include "FuzzSupport.h"

#include "CHttpDownFile.h"

#include <cctype>
#include <string>
#include <string_view>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    size_t pos = 0;
    const auto length = CHttpDownFile::ReadHeader([&](char& byte) {
        if (pos >= size)
            return false;
        byte = static_cast<char>(data[pos++]);
        return true;
    });
    if (!length)
        return 0;

    // Only the header was taken, up to its four line-end bytes.
    const std::string header(reinterpret_cast<const char*>(data), pos);
    FUZZ_CHECK(header.size() >= 4 && header.size() <= CHttpDownFile::kBufferSize);
    for (size_t i = header.size() - 4; i < header.size(); ++i)
        FUZZ_CHECK(header[i] == '\r' || header[i] == '\n');

    // The status line: "HTTP/", a version, one space, 200, then a space or nothing.
    const std::string_view line = std::string_view(header).substr(0, header.find_first_of("\r\n"));
    FUZZ_CHECK(line.starts_with("HTTP/"));
    const size_t space = line.find(' ');
    FUZZ_CHECK(space != std::string_view::npos && line.substr(space + 1, 3) == "200");
    FUZZ_CHECK(line.size() == space + 4 || line[space + 4] == ' ');

    // The length: the first header line named Content-Length, in any case.
    const std::string_view fields = std::string_view(header).substr(0, header.size() - 4);
    size_t at = std::string_view::npos;
    for (size_t i = 1; i < fields.size(); ++i) {
        if (fields[i - 1] == '\n' && StartsWithNoCase(fields.substr(i), "content-length:")) {
            at = i + 15;
            break;
        }
    }
    FUZZ_CHECK(at != std::string_view::npos);
    while (at < fields.size() && (fields[at] == ' ' || fields[at] == '\t'))
        ++at;
    std::int64_t value = 0;
    FUZZ_CHECK(at < fields.size() && std::isdigit(static_cast<unsigned char>(fields[at])));
    for (; at < fields.size() && std::isdigit(static_cast<unsigned char>(fields[at])); ++at)
        value = value * 10 + (fields[at] - '0');
    FUZZ_CHECK(*length == value && value >= 0);
    return 0;
}
