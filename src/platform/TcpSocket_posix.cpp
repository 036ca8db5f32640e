#include "TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

int Fd(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

TcpSocket::Error ErrorOf(int code)
{
    switch (code) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETIMEDOUT:
        return TcpSocket::Error::TimedOut;
    case ECONNREFUSED:
        return TcpSocket::Error::Refused;
    default:
        return TcpSocket::Error::Other;
    }
}

} // namespace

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
    return Failed(ErrorOf(errno), errno);
}

bool TcpSocket::Open()
{
    Close();
    // Nothing needs starting here; the flag keeps the two systems' bookkeeping alike.
    m_libraryHeld = true;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return Failed();
    m_handle = fd;
    return true;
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
        ::connect(Fd(m_handle), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        const int code = errno;
        Close();
        return Failed(ErrorOf(code), code);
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
    if (::bind(Fd(m_handle), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(Fd(m_handle), SOMAXCONN) != 0) {
        const int code = errno;
        Close();
        return Failed(ErrorOf(code), code);
    }
    return true;
}

std::uint16_t TcpSocket::LocalPort() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (!IsOpen() || ::getsockname(Fd(m_handle), reinterpret_cast<sockaddr*>(&address), &length))
        return 0;
    return ntohs(address.sin_port);
}

TcpSocket TcpSocket::Accept()
{
    TcpSocket accepted;
    int fd;
    do {
        fd = ::accept4(Fd(m_handle), nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Failed();
        return accepted;
    }
    accepted.m_handle = fd;
    accepted.m_libraryHeld = true;
    return accepted;
}

bool TcpSocket::SetTimeouts(int milliseconds)
{
    const timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
    if (::setsockopt(Fd(m_handle), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        ::setsockopt(Fd(m_handle), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0)
        return Failed();
    return true;
}

bool TcpSocket::SendAll(const char* data, std::size_t length)
{
    std::size_t sent = 0;
    while (sent < length) {
        // No SIGPIPE for a peer that went away: the failed send says it.
        const ssize_t n = ::send(Fd(m_handle), data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failed();
        if (n == 0)
            return Failed(Error::Other, 0);
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::ptrdiff_t TcpSocket::Receive(char* buffer, std::size_t capacity)
{
    ssize_t n;
    do {
        n = ::recv(Fd(m_handle), buffer, capacity, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        Failed();
        return -1;
    }
    return n;
}

void TcpSocket::Close()
{
    if (m_handle != kInvalid) {
        ::shutdown(Fd(m_handle), SHUT_RDWR);
        ::close(Fd(m_handle));
        m_handle = kInvalid;
    }
    m_libraryHeld = false;
}

} // namespace platform
