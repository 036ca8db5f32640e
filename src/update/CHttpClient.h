#pragma once

#include "TcpSocket.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One TCP connection (the package download's own transport).
class CHttpClient {
public:
    CHttpClient() = default;
    virtual ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // host: dotted IPv4 address or a name; returns at once while connected.
    bool Connect(const std::string& host, std::uint16_t port);
    // False when the peer stops taking bytes or an error occurs before everything was sent.
    bool SendAll(const char* data, size_t length);
    // False when the peer closed the connection or on an error (also the receive time-out).
    bool Receive(char* buffer, size_t capacity, size_t& received);
    void Close();
    bool IsConnected() const { return m_connected; }

    // A stalled peer is given up after an hour.
    static constexpr int kTimeoutMs = 3600000;
    // The receive and send time-out of the next connection.
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

private:
    int m_timeoutMs = kTimeoutMs;
    platform::TcpSocket m_socket;
    bool m_connected = false;
};
