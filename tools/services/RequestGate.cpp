#include "RequestGate.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

enum class Read { Done, Closed, TimedOut };

// Reads into data until done() holds or the time allowed has passed.
Read ReadUntil(int fd, std::string& data, std::chrono::milliseconds allowed,
               const std::function<bool()>& done)
{
    const Clock::time_point deadline = Clock::now() + allowed;
    while (!done()) {
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Read::TimedOut;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready == 0)
            return Read::TimedOut;
        char buffer[16384];
        const ssize_t got = ready < 0 ? -1 : ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return Read::Closed;
        data.append(buffer, static_cast<size_t>(got));
    }
    return Read::Done;
}

// The whole answer to a request the gate refuses itself.
std::string Refusal(int status, const char* reason)
{
    return fmt::format("HTTP/1.1 {} {}\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
                       "Connection: close\r\n\r\nerror",
                       status, reason);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A request's head as the gate passes it on: the connection closes after the answer.
struct Head {
    int refusal = 0; // the status to answer instead, or 0
    size_t contentLength = 0;
    std::string text;
};

Head ReadHead(const std::string& raw)
{
    Head head;
    bool lengthSeen = false;
    size_t start = 0;
    bool first = true;
    while (start < raw.size()) {
        size_t end = raw.find("\r\n", start);
        if (end == std::string::npos)
            end = raw.size();
        const std::string line = raw.substr(start, end - start);
        start = end + 2;
        if (first) {
            head.text = line + "\r\n";
            first = false;
            continue;
        }
        const size_t colon = line.find(':');
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string value = colon == std::string::npos ? "" : Trim(line.substr(colon + 1));
        if (name == "connection" || name == "keep-alive" || name == "proxy-connection")
            continue;
        if (name == "transfer-encoding") {
            // Every client of the services says how long its body is.
            head.refusal = 411;
            return head;
        }
        if (name == "content-length") {
            const bool digits = !value.empty() && value.size() <= 18 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            const size_t length = digits ? std::stoull(value) : 0;
            if (!digits || (lengthSeen && length != head.contentLength)) {
                head.refusal = 400;
                return head;
            }
            lengthSeen = true;
            head.contentLength = length;
        }
        head.text += line + "\r\n";
    }
    head.text += "Connection: close\r\n\r\n";
    return head;
}

const char* Reason(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 502:
        return "Bad Gateway";
    default:
        return "Service Unavailable";
    }
}

} // namespace

int RequestGate::Listen(const std::string& host, int& port, int backlog)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, &::freeaddrinfo);
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                          : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    return fd;
}

RequestGate::RequestGate(int listener, int innerPort, Limits limits)
    : m_listener(listener)
    , m_innerPort(innerPort)
    , m_limits(limits)
{
}

RequestGate::~RequestGate()
{
    Stop();
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_clients.empty(); });
    lock.unlock();
    ::close(m_listener);
}

void RequestGate::Stop()
{
    std::lock_guard guard(m_mutex);
    m_stopping = true;
    // Wakes accept() and every read and write under way.
    ::shutdown(m_listener, SHUT_RDWR);
    for (int client : m_clients)
        ::shutdown(client, SHUT_RDWR);
}

void RequestGate::Run()
{
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        std::unique_lock lock(m_mutex);
        if (m_stopping) {
            if (client >= 0)
                ::close(client);
            break;
        }
        if (client < 0) {
            lock.unlock();
            // Out of descriptors: let connections under way end before taking more.
            if (errno == EMFILE || errno == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (static_cast<int>(m_clients.size()) >= m_limits.maxConnections) {
            lock.unlock();
            const std::string busy = Refusal(503, Reason(503));
            ::send(client, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(client);
            continue;
        }
        m_clients.insert(client);
        lock.unlock();
        try {
            std::thread([this, client] {
                Serve(client);
                Release(client);
            }).detach();
        } catch (const std::system_error&) {
            Release(client);
        }
    }
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_clients.empty(); });
}

void RequestGate::Release(int client)
{
    // Closed under the lock, so that Stop() never shuts a number that was given out again.
    std::lock_guard guard(m_mutex);
    ::close(client);
    m_clients.erase(client);
    m_idle.notify_all();
}

void RequestGate::Serve(int client)
{
    const auto refuse = [this, client](int status) {
        const std::string answer = Refusal(status, Reason(status));
        SendAll(client, answer.data(), answer.size());
    };

    // False when the client has gone, or has been answered for taking too long.
    const auto arrived = [client, &refuse](std::string& into, std::chrono::milliseconds allowed,
                                           const std::function<bool()>& done) {
        const Read read = ReadUntil(client, into, allowed, done);
        if (read == Read::TimedOut)
            refuse(408);
        return read == Read::Done;
    };

    std::string data;
    if (!arrived(data, m_limits.headDeadline, [this, &data] {
            return data.find("\r\n\r\n") != std::string::npos ||
                   data.size() > m_limits.maxHeadBytes;
        }))
        return;
    const size_t headEnd = data.find("\r\n\r\n");
    if (headEnd == std::string::npos || headEnd > m_limits.maxHeadBytes)
        return refuse(431);
    const Head head = ReadHead(data.substr(0, headEnd));
    if (head.refusal != 0)
        return refuse(head.refusal);
    if (head.contentLength > m_limits.maxBodyBytes)
        return refuse(413);

    std::string body = data.substr(headEnd + 4);
    if (!arrived(body, m_limits.bodyDeadline,
                 [&body, &head] { return body.size() >= head.contentLength; }))
        return;
    body.resize(head.contentLength); // a second request on the connection is not taken
    Relay(client, head.text + body);
}

void RequestGate::Relay(int client, const std::string& request)
{
    const int inner = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (inner < 0)
        return;
    const timeval limit{static_cast<time_t>(m_limits.sendStall.count() / 1000), 0};
    ::setsockopt(inner, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_innerPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(inner, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !SendAll(inner, request.data(), request.size())) {
        const std::string answer = Refusal(502, Reason(502));
        SendAll(client, answer.data(), answer.size());
        ::close(inner);
        return;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(inner, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !SendAll(client, buffer, static_cast<size_t>(got)))
            break;
    }
    ::close(inner);
}

bool RequestGate::SendAll(int fd, const char* data, size_t size) const
{
    const int stallMs = static_cast<int>(m_limits.sendStall.count());
    while (size > 0) {
        pollfd wait{fd, POLLOUT, 0};
        const int ready = ::poll(&wait, 1, stallMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}
