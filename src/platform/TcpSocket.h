#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// One IPv4 TCP socket over the system's socket library: BSD sockets, or Winsock 2, which every
// open socket starts and its close releases. The socket is closed with its object.
class TcpSocket {
public:
    enum class Error { None, TimedOut, Refused, NameNotFound, Other };

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    bool IsOpen() const { return m_handle != kInvalid; }

    // host: a dotted IPv4 address or a name (its first IPv4 address). timeoutMs becomes the
    // receive and send time-out before connecting; 0 waits for ever.
    bool Connect(const std::string& host, std::uint16_t port, int timeoutMs);
    // Listens on 127.0.0.1; port 0 takes a free one, which LocalPort tells.
    bool ListenOnLoopback(std::uint16_t port = 0);
    std::uint16_t LocalPort() const;
    // The next connection to this listening socket; not open when none could be taken.
    TcpSocket Accept();

    bool SetTimeouts(int milliseconds);
    // False when the peer stops taking bytes or an error occurs before everything was sent.
    bool SendAll(const char* data, std::size_t length);
    // The number of bytes received (at least 1); 0 when the peer closed the connection; -1 on an
    // error, the receive time-out included.
    std::ptrdiff_t Receive(char* buffer, std::size_t capacity);
    // Shuts the connection down both ways and closes the socket.
    void Close();

    // What the last failed call met, and the system's own code for it.
    Error LastError() const { return m_error; }
    int LastErrorCode() const { return m_errorCode; }

private:
    static constexpr std::intptr_t kInvalid = -1;

    bool Open();
    bool Failed();
    bool Failed(Error error, int code);

    std::intptr_t m_handle = kInvalid; // a file descriptor or a SOCKET
    bool m_libraryHeld = false;
    Error m_error = Error::None;
    int m_errorCode = 0;
};

} // namespace platform
