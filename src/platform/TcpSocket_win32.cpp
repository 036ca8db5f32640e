#include "TcpSocket.h"

#include "SocketSystem.h"

#include <algorithm>

namespace platform {

using detail::Native;

namespace {

// Winsock counts its start-ups; each socket holds one until it is closed. 0 or an error code.
int StartLibrary()
{
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
}

// Winsock's calls take an int of bytes.
int Chunk(std::size_t bytes)
{
    return static_cast<int>(std::min<std::size_t>(bytes, 1 << 30));
}

} // namespace

TcpSocket::Error detail::SocketErrorOf(int code)
{
    switch (code) {
    case WSAETIMEDOUT:
        return TcpSocket::Error::TimedOut;
    case WSAECONNREFUSED:
        return TcpSocket::Error::Refused;
    default:
        return TcpSocket::Error::Other;
    }
}

bool TcpSocket::Open()
{
    Close();
    if (const int code = StartLibrary(); code != 0)
        return Failed(Error::Other, code);
    m_libraryHeld = true;
    // Not inherited by the programs this process starts.
    const SOCKET sock = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                   WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (sock == INVALID_SOCKET) {
        Failed();
        Close();
        return false;
    }
    m_handle = static_cast<std::intptr_t>(sock);
    return true;
}

TcpSocket TcpSocket::Accept()
{
    TcpSocket accepted;
    if (const int code = StartLibrary(); code != 0) {
        Failed(Error::Other, code);
        return accepted;
    }
    accepted.m_libraryHeld = true;
    const SOCKET sock = ::accept(Native(m_handle), nullptr, nullptr);
    if (sock == INVALID_SOCKET) {
        Failed();
        accepted.Close();
        return accepted;
    }
    accepted.m_handle = static_cast<std::intptr_t>(sock);
    return accepted;
}

bool TcpSocket::SetTimeouts(int milliseconds)
{
    // Winsock takes the time-out as a DWORD of milliseconds, not as a timeval.
    const DWORD timeout = static_cast<DWORD>(milliseconds);
    const char* value = reinterpret_cast<const char*>(&timeout);
    if (::setsockopt(Native(m_handle), SOL_SOCKET, SO_RCVTIMEO, value, sizeof timeout) != 0 ||
        ::setsockopt(Native(m_handle), SOL_SOCKET, SO_SNDTIMEO, value, sizeof timeout) != 0)
        return Failed();
    return true;
}

bool TcpSocket::SendAll(const char* data, std::size_t length)
{
    std::size_t sent = 0;
    while (sent < length) {
        const int n = ::send(Native(m_handle), data + sent, Chunk(length - sent), 0);
        if (n == SOCKET_ERROR)
            return Failed();
        if (n == 0)
            return Failed(Error::Other, 0);
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::ptrdiff_t TcpSocket::Receive(char* buffer, std::size_t capacity)
{
    const int n = ::recv(Native(m_handle), buffer, Chunk(capacity), 0);
    if (n == SOCKET_ERROR) {
        Failed();
        return -1;
    }
    return n;
}

void TcpSocket::Close()
{
    if (m_handle != kInvalid) {
        ::shutdown(Native(m_handle), SD_BOTH);
        ::closesocket(Native(m_handle));
        m_handle = kInvalid;
    }
    if (m_libraryHeld) {
        WSACleanup();
        m_libraryHeld = false;
    }
}

} // namespace platform
