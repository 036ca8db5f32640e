#pragma once

#include <atomic>
#include <mutex>
#include <string>

// Thin synchronous wrapper over one libcurl easy transfer: whole body and the final response's
// header block come back as byte strings. One request at a time per instance.
class CNetworkClient {
public:
    using CookieCallbackFn = void (*)(std::string cookieText);

    CNetworkClient() = default;
    CNetworkClient(const CNetworkClient&) = delete;
    CNetworkClient& operator=(const CNetworkClient&) = delete;

    void SetPostData(std::string body) { m_postData = std::move(body); }
    const std::string& PostData() const { return m_postData; }

    // -1 when no request was made (no handle, empty URL); otherwise libcurl's result code,
    // 0 meaning the transfer completed whatever the HTTP status (see ResponseCode).
    int Perform(std::string& body, std::string& headers);

    // OpenSSL 1.1 and later lock internally; the callbacks are no longer used, so there is
    // nothing to install and this always succeeds. Kept so start-up has one place to call.
    static bool InitTlsLocks();

    // The most a reply may bring; a longer one fails like a broken transfer (libcurl's write
    // error). The services' replies are a few hundred bytes.
    static constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
    static constexpr size_t kMaxHeaderBytes = 1024 * 1024;

    // The filter applied to each line of the cookie engine's list before the hand-off.
    static std::string FilterCookieLines(const std::string& cookieList);
    // The header block of the final response, without its closing blank line.
    static void TrimHeaders(std::string& headers);

    std::mutex m_lock;
    CookieCallbackFn CookieCallback = nullptr;
    std::string m_url;
    std::string m_userAgent =
        "Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko";
    std::string m_referer;
    std::string CookieFile;
    std::string CookieLines;
    std::string CookieHeader;
    std::string m_headerLines[7] = {
        "Accept: text/html, application/xhtml+xml, */*",
        "Accept-Language: zh-CN",
        "DNT: 1",
        "Connection: keep-alive",
        "x-requested-with: XMLHttpRequest",
        "is_xhr: 1",
        "is_referer: https://www.baidu.com/index.php?tn=baidu&ch=2",
    };
    // A service that cannot be reached is not a slow one: connecting gives up long before an
    // answer that is slow to come.
    static constexpr long kConnectTimeoutSeconds = 5;

    long m_connectTimeoutSeconds = kConnectTimeoutSeconds;
    long m_timeoutSeconds = 120; // the whole transfer
    // When not 0: a transfer that brings no byte at all for this long ends (a silent service).
    long m_silenceSeconds = 0;
    // When set and true, the transfer under way ends within about a second (another thread may
    // set it); the flag must outlive the request.
    const std::atomic<bool>* m_cancel = nullptr;
    int ResponseCode = -1; // HTTP status of the last completed transfer
    bool m_verbose = false;
    bool m_noCookieSave = false;

private:
    std::string m_postData;
};
