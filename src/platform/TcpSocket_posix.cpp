#include "TcpSocket.h"

#include "SocketSystem.h"

#include <sys/time.h>

namespace platform {

using detail::Native;

TcpSocket::Error detail::SocketErrorOf(int code)
{
    switch (code) {
    case EAGAIN: // what a receive time-out says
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

TcpSocket TcpSocket::Accept()
{
    TcpSocket accepted;
    int fd;
    do {
        fd = ::accept4(Native(m_handle), nullptr, nullptr, SOCK_CLOEXEC);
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
    if (::setsockopt(Native(m_handle), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        ::setsockopt(Native(m_handle), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0)
        return Failed();
    return true;
}

bool TcpSocket::SendAll(const char* data, std::size_t length)
{
    std::size_t sent = 0;
    while (sent < length) {
        // No SIGPIPE for a peer that went away: the failed send says it.
        const ssize_t n = ::send(Native(m_handle), data + sent, length - sent, MSG_NOSIGNAL);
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
        n = ::recv(Native(m_handle), buffer, capacity, 0);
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
        ::shutdown(Native(m_handle), SHUT_RDWR);
        ::close(Native(m_handle));
        m_handle = kInvalid;
    }
    m_libraryHeld = false;
}

} // namespace platform
