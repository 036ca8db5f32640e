#include "CHttpClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

CHttpClient::~CHttpClient()
{
    Close();
}

bool CHttpClient::Connect(const std::string& host, std::uint16_t port)
{
    if (m_connected)
        return true;
    if (m_socket >= 0)
        Close();
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_socket < 0)
        return false;

    m_peer = {};
    m_peer.sin_family = AF_INET;
    m_peer.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &m_peer.sin_addr) != 1) {
        // getaddrinfo rather than gethostbyname: the download runs on a worker thread.
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
            Close();
            return false;
        }
        m_peer.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }

    timeval timeout{m_timeoutMs / 1000, (m_timeoutMs % 1000) * 1000};
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&m_peer), sizeof m_peer) != 0) {
        Close();
        return false;
    }
    m_connected = true;
    return true;
}

bool CHttpClient::SendAll(const char* data, size_t length)
{
    size_t sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(m_socket, data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool CHttpClient::Receive(char* buffer, size_t capacity, size_t& received)
{
    received = 0;
    ssize_t n;
    do {
        n = ::recv(m_socket, buffer, capacity, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    received = static_cast<size_t>(n);
    return true;
}

void CHttpClient::Close()
{
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_socket = -1;
    }
    m_connected = false;
}
