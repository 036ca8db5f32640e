#include "CHttpClient.h"

CHttpClient::~CHttpClient() = default;

bool CHttpClient::Connect(const std::string& host, std::uint16_t port)
{
    if (m_connected)
        return true;
    m_connected = m_socket.Connect(host, port, m_timeoutMs);
    return m_connected;
}

bool CHttpClient::SendAll(const char* data, size_t length)
{
    return m_socket.SendAll(data, length);
}

bool CHttpClient::Receive(char* buffer, size_t capacity, size_t& received)
{
    const std::ptrdiff_t n = m_socket.Receive(buffer, capacity);
    received = n > 0 ? static_cast<size_t>(n) : 0;
    return n > 0;
}

void CHttpClient::Close()
{
    m_socket.Close();
    m_connected = false;
}
