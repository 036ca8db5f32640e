#include "CHttpDownFile.h"

#include "DownloadProgress.h"
#include "OnlineConfig.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::optional<CHttpDownFile::Address> CHttpDownFile::SplitAddress(const std::string& url)
{
    if (url.size() <= 7)
        return std::nullopt;
    const std::string rest = url.substr(7);
    Address address;
    const size_t slash = rest.find('/');
    const size_t colon = rest.find(':');
    // A ':' only separates a port when it comes before the path.
    if (colon != std::string::npos && colon > 0 && colon < slash) {
        address.host = rest.substr(0, colon);
        if (slash == std::string::npos)
            return std::nullopt;
        const std::string port = rest.substr(colon + 1, slash - colon - 1);
        if (port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int value = std::stoi(port);
        if (value < 1 || value > 65535)
            return std::nullopt;
        address.port = static_cast<std::uint16_t>(value);
    } else {
        if (slash == std::string::npos)
            return std::nullopt;
        address.host = rest.substr(0, slash);
    }
    address.path = rest.substr(slash);
    address.fileName = address.path.substr(address.path.rfind('/') + 1);
    if (address.host.empty() || address.fileName.empty() || address.fileName == "." ||
        address.fileName == "..")
        return std::nullopt;
    return address;
}

std::string CHttpDownFile::BuildRequest(const Address& address)
{
    const std::string lines[] = {
        fmt::format("GET {} HTTP/1.1", address.path),
        "Accept: */*",
        "Accept-Encoding: gzip, deflate",
        "Cache-Control: no-cache",
        fmt::format("Host: {}", address.host),
        fmt::format("User-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; "
                    "Trident/4.0; EmbeddedWB 14.52 from: {}/)",
                    OnlineConfig::kMakerSiteUrl),
        "Connection: Keep-Alive",
    };
    std::string request;
    for (const std::string& line : lines) {
        if (line.size() > 1023)
            return {};
        request += line;
        request += "\r\n";
    }
    request += "\r\n";
    return request.size() <= 10240 ? request : std::string();
}

bool CHttpDownFile::StatusIsOk(const std::string& header)
{
    // "HTTP/1.1 200 OK": the code is the second word of the first line, and only of that line.
    const std::string_view line = std::string_view(header).substr(0, header.find_first_of("\r\n"));
    if (!line.starts_with("HTTP/"))
        return false;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || line.substr(space + 1, 3) != "200")
        return false;
    const size_t after = space + 4;
    return after >= line.size() || line[after] == ' ';
}

std::optional<std::int64_t> CHttpDownFile::ReadHeader(const std::function<bool(char&)>& nextByte)
{
    std::string header;
    int lineEndBytes = 0;
    while (lineEndBytes < 4) {
        if (header.size() >= kBufferSize)
            return std::nullopt;
        char byte = 0;
        if (!nextByte(byte))
            return std::nullopt;
        header.push_back(byte);
        lineEndBytes = (byte == '\r' || byte == '\n') ? lineEndBytes + 1 : 0;
    }
    if (!StatusIsOk(header))
        return std::nullopt;
    header.resize(header.size() - 4);
    return ContentLength(header);
}

std::optional<std::int64_t> CHttpDownFile::ContentLength(const std::string& header)
{
    std::string upper = header;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string name = "\nCONTENT-LENGTH:";
    const size_t at = upper.find(name);
    if (at == std::string::npos)
        return std::nullopt;
    size_t pos = at + name.size();
    while (pos < upper.size() && (upper[pos] == ' ' || upper[pos] == '\t'))
        ++pos;
    if (pos >= upper.size() || upper[pos] < '0' || upper[pos] > '9')
        return std::nullopt;
    std::int64_t value = 0;
    for (; pos < upper.size() && upper[pos] >= '0' && upper[pos] <= '9'; ++pos) {
        if (value > (INT64_MAX - 9) / 10)
            return std::nullopt;
        value = value * 10 + (upper[pos] - '0');
    }
    return value;
}

bool CHttpDownFile::Download(const std::string& url, const std::string& targetDir,
                             std::string& localPath, QString& message)
{
    const auto address = SplitAddress(url);
    if (!address)
        return false;
    const std::string request = BuildRequest(*address);
    if (request.empty() || !Connect(address->host, address->port))
        return false;
    // A failed send shows up as a failed receive.
    SendAll(request.data(), request.size());

    localPath = fmt::format("{}/{}", targetDir, address->fileName);
    std::remove(localPath.c_str());
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(localPath.c_str(), "wb"));
    if (!file) {
        message = kCreateFileFailed;
        Close();
        return false;
    }
    const auto fail = [&] {
        file.reset();
        std::remove(localPath.c_str());
        Close();
        return false;
    };

    const auto length = ReadHeader([this](char& byte) {
        size_t got = 0;
        return Receive(&byte, 1, got);
    });
    if (!length)
        return fail();

    std::vector<char> buffer(kBufferSize);
    DownloadProgress.totalBytes = *length;
    std::int64_t remaining = *length;
    while (remaining > 0) {
        const size_t want = static_cast<size_t>(std::min<std::int64_t>(remaining, kBufferSize));
        size_t got = 0;
        if (!Receive(buffer.data(), want, got))
            break;
        if (std::fwrite(buffer.data(), 1, got, file.get()) != got)
            break;
        DownloadProgress.doneBytes += static_cast<std::int64_t>(got);
        remaining -= static_cast<std::int64_t>(got);
    }
    if (remaining != 0)
        return fail();
    // A write error that only shows on closing (full disk) is a failure too.
    if (std::fclose(file.release()) != 0) {
        std::remove(localPath.c_str());
        Close();
        return false;
    }
    Close();
    return true;
}
