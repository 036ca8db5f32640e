#include "TcpSocket.h"

#include "SocketSystem.h"

#include <utility>

namespace platform {

using detail::Native;

TcpSocket::~TcpSocket()
{
    Close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kInvalid))
    , m_libraryHeld(std::exchange(other.m_libraryHeld, false))
    , m_error(other.m_error)
    , m_errorCode(other.m_errorCode)
{
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, kInvalid);
        m_libraryHeld = std::exchange(other.m_libraryHeld, false);
        m_error = other.m_error;
        m_errorCode = other.m_errorCode;
    }
    return *this;
}

bool TcpSocket::Failed(Error error, int code)
{
    m_error = error;
    m_errorCode = code;
    return false;
}

bool TcpSocket::Failed()
{
    const int code = detail::LastSocketError();
    return Failed(detail::SocketErrorOf(code), code);
}

bool TcpSocket::Connect(const std::string& host, std::uint16_t port, int timeoutMs)
{
    if (!Open())
        return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &peer.sin_addr) != 1) {
        // getaddrinfo rather than gethostbyname: connections are made on worker threads.
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (result != 0 || found == nullptr) {
            Close();
            return Failed(Error::NameNotFound, result);
        }
        peer.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    if (!SetTimeouts(timeoutMs) ||
        ::connect(Native(m_handle), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        const int code = detail::LastSocketError();
        Close();
        return Failed(detail::SocketErrorOf(code), code);
    }
    return true;
}

bool TcpSocket::ListenOnLoopback(std::uint16_t port)
{
    if (!Open())
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(Native(m_handle), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(Native(m_handle), SOMAXCONN) != 0) {
        const int code = detail::LastSocketError();
        Close();
        return Failed(detail::SocketErrorOf(code), code);
    }
    return true;
}

std::uint16_t TcpSocket::LocalPort() const
{
    sockaddr_in address{};
    detail::AddressLength length = sizeof address;
    if (!IsOpen() ||
        ::getsockname(Native(m_handle), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

} // namespace platform
