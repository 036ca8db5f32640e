#include "TcpSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

SOCKET Sock(std::intptr_t handle)
{
    return static_cast<SOCKET>(handle);
}

TcpSocket::Error ErrorOf(int code)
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
    const int code = WSAGetLastError();
    return Failed(ErrorOf(code), code);
}

bool TcpSocket::Open()
{
    Close();
    // Winsock counts its start-ups; each socket holds one until it is closed.
    WSADATA data;
    const int started = WSAStartup(MAKEWORD(2, 2), &data);
    if (started != 0)
        return Failed(Error::Other, started);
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

bool TcpSocket::Connect(const std::string& host, std::uint16_t port, int timeoutMs)
{
    if (!Open())
        return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &peer.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (result != 0 || found == nullptr) {
            Close();
            return Failed(Error::NameNotFound, result);
        }
        peer.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    if (!SetTimeouts(timeoutMs) ||
        connect(Sock(m_handle), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        const int code = WSAGetLastError();
        Close();
        return Failed(ErrorOf(code), code);
    }
    return true;
}

bool TcpSocket::ListenOnLoopback(std::uint16_t port)
{
    if (!Open())
        return false;
    // Without this a second program could take the same port from under the listener.
    const BOOL exclusive = TRUE;
    setsockopt(Sock(m_handle), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(Sock(m_handle), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(Sock(m_handle), SOMAXCONN) != 0) {
        const int code = WSAGetLastError();
        Close();
        return Failed(ErrorOf(code), code);
    }
    return true;
}

std::uint16_t TcpSocket::LocalPort() const
{
    sockaddr_in address{};
    int length = sizeof address;
    if (!IsOpen() ||
        getsockname(Sock(m_handle), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

TcpSocket TcpSocket::Accept()
{
    TcpSocket accepted;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        Failed();
        return accepted;
    }
    accepted.m_libraryHeld = true;
    const SOCKET sock = accept(Sock(m_handle), nullptr, nullptr);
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
    if (setsockopt(Sock(m_handle), SOL_SOCKET, SO_RCVTIMEO, value, sizeof timeout) != 0 ||
        setsockopt(Sock(m_handle), SOL_SOCKET, SO_SNDTIMEO, value, sizeof timeout) != 0)
        return Failed();
    return true;
}

bool TcpSocket::SendAll(const char* data, std::size_t length)
{
    std::size_t sent = 0;
    while (sent < length) {
        const int chunk = static_cast<int>(std::min<std::size_t>(length - sent, 1 << 30));
        const int n = send(Sock(m_handle), data + sent, chunk, 0);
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
    const int chunk = static_cast<int>(std::min<std::size_t>(capacity, 1 << 30));
    const int n = recv(Sock(m_handle), buffer, chunk, 0);
    if (n == SOCKET_ERROR) {
        Failed();
        return -1;
    }
    return n;
}

void TcpSocket::Close()
{
    if (m_handle != kInvalid) {
        shutdown(Sock(m_handle), SD_BOTH);
        closesocket(Sock(m_handle));
        m_handle = kInvalid;
    }
    if (m_libraryHeld) {
        WSACleanup();
        m_libraryHeld = false;
    }
}

} // namespace platform
