#pragma once

#include "CHttpClient.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Fetches one package over plain HTTP/1.1 and streams its body into a file, publishing the
// byte counts in DownloadProgress. Any failure removes the partial file.
class CHttpDownFile : public CHttpClient {
public:
    inline static const QString kCreateFileFailed = QStringLiteral("HTTP下载[创建文件失败]!");

    struct Address {
        std::string host;
        std::uint16_t port = 80;
        std::string path;
        std::string fileName;
    };

    // localPath gets targetDir + "/" + file name as soon as it is known. message gets the
    // text to show when the local file cannot be created; other failures show nothing.
    bool Download(const std::string& url, const std::string& targetDir, std::string& localPath,
                  QString& message);

    // "http://host[:port]/path/file"; nullopt when host, port, path or file name is missing.
    static std::optional<Address> SplitAddress(const std::string& url);
    static std::string BuildRequest(const Address& address);
    // Reads the response header from nextByte (which gives false when no byte can be had) one
    // byte at a time up to the run of four CR or LF bytes that ends it, so that every body byte
    // stays where it is. Returns the content length when the reply is one to store: complete,
    // at most kBufferSize bytes, status 200, with a length.
    static std::optional<std::int64_t> ReadHeader(const std::function<bool(char&)>& nextByte);
    // Only a status line (the header's first line) with the code 200 passes.
    static bool StatusIsOk(const std::string& header);
    // The Content-Length value (any case, optional blanks after the colon); nullopt if absent.
    static std::optional<std::int64_t> ContentLength(const std::string& header);

    static constexpr size_t kBufferSize = 1048576;
};
