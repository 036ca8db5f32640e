#pragma once

#include "TcpSocket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// What the two socket libraries name differently; the calls they share keep their BSD names.
namespace platform::detail {

#ifdef _WIN32
using NativeSocket = SOCKET;
using AddressLength = int;
inline int LastSocketError()
{
    return WSAGetLastError();
}
#else
using NativeSocket = int;
using AddressLength = socklen_t;
inline int LastSocketError()
{
    return errno;
}
#endif

inline NativeSocket Native(std::intptr_t handle)
{
    return static_cast<NativeSocket>(handle);
}

// The system's error code as the socket's callers tell errors apart.
TcpSocket::Error SocketErrorOf(int code);

} // namespace platform::detail
