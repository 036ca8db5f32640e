#include "CNetworkClient.h"

#include <curl/curl.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Where a transfer's bytes go, and how many it may bring.
struct Sink {
    std::string* text;
    size_t limit;
};

size_t AppendTo(char* data, size_t size, size_t count, void* target)
{
    auto* sink = static_cast<Sink*>(target);
    if (sink == nullptr || sink->text == nullptr)
        return 0;
    // Taking less than was offered ends the transfer with a write error: a reply beyond any
    // the services send never fills the memory.
    if (sink->text->size() + size * count > sink->limit)
        return 0;
    sink->text->append(data, size * count);
    return size * count;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Ends the transfer once its cancel flag is set; libcurl asks at least once a second.
int CancelledTransfer(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

bool StartsWithHttpsAnyCase(const std::string& url)
{
    if (url.size() < 5)
        return false;
    std::string head = url.substr(0, 5);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "https";
}

} // namespace

bool CNetworkClient::InitTlsLocks()
{
    return true;
}

std::string CNetworkClient::FilterCookieLines(const std::string& cookieList)
{
    std::string text;
    std::istringstream lines(cookieList);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t prefix = line.find("#HttpOnly_");
        if (prefix != std::string::npos)
            line.erase(0, prefix + 10);
        if (line.empty() || line.find("null") != std::string::npos ||
            line.find("deleted") != std::string::npos || line.find("NLI") != std::string::npos)
            continue;
        if (line.find("\"\"") != std::string::npos || line.find("undefined") != std::string::npos)
            continue;
        text += line;
        text += '\n';
    }
    return text;
}

void CNetworkClient::TrimHeaders(std::string& headers)
{
    headers.resize(headers.size() >= 4 ? headers.size() - 4 : 0);
    const size_t last = headers.rfind("\r\n\r\n");
    if (last != std::string::npos)
        headers.erase(0, last + 4);
}

int CNetworkClient::Perform(std::string& body, std::string& headers)
{
    body.clear();
    headers.clear();
    body.reserve(204800);
    headers.reserve(512);

    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl || m_url.empty())
        return -1;
    CURL* h = curl.get();

    curl_easy_setopt(h, CURLOPT_USERAGENT, m_userAgent.c_str());
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    if (m_verbose)
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 30L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, m_connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, m_timeoutSeconds);
    if (m_silenceSeconds > 0) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_silenceSeconds);
    }
    if (m_cancel) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CancelledTransfer);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, m_cancel);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    curl_easy_setopt(h, CURLOPT_URL, m_url.c_str());
    if (StartsWithHttpsAnyCase(m_url)) {
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    if (!CookieHeader.empty())
        curl_easy_setopt(h, CURLOPT_COOKIE, CookieHeader.c_str());
    if (!CookieFile.empty()) {
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
        std::istringstream lines(CookieLines);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty())
                curl_easy_setopt(h, CURLOPT_COOKIELIST, line.c_str());
        }
    }
    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    for (const std::string& line : m_headerLines)
        headerList.reset(curl_slist_append(headerList.release(), line.c_str()));
    headerList.reset(curl_slist_append(headerList.release(), "Expect:"));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(h, CURLOPT_REFERER, m_referer.empty() ? m_url.c_str() : m_referer.c_str());
    if (!m_postData.empty()) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, m_postData.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(m_postData.size()));
    }
    Sink bodySink{&body, kMaxBodyBytes};
    Sink headerSink{&headers, kMaxHeaderBytes};
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendTo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &bodySink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &AppendTo);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &headerSink);

    const CURLcode result = curl_easy_perform(h);
    if (result == CURLE_OK) {
        if (!m_noCookieSave && !CookieFile.empty() &&
            headers.find("Set-Cookie:") != std::string::npos) {
            curl_slist* cookies = nullptr;
            if (curl_easy_getinfo(h, CURLINFO_COOKIELIST, &cookies) == CURLE_OK && cookies) {
                std::unique_ptr<curl_slist, SlistDeleter> owned(cookies);
                std::string list;
                for (curl_slist* item = cookies; item; item = item->next) {
                    list += item->data;
                    list += '\n';
                }
                const std::string text = FilterCookieLines(list);
                std::lock_guard guard(m_lock);
                if (CookieCallback)
                    CookieCallback(text);
                std::ofstream file(CookieFile, std::ios::binary | std::ios::trunc);
                if (file)
                    file.write(text.data(), static_cast<std::streamsize>(text.size()));
            }
        }
        TrimHeaders(headers);
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        ResponseCode = static_cast<int>(code);
    }
    curl.reset();
    m_postData.clear();
    return static_cast<int>(result);
}
