#include "QuietHost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

QuietHost::QuietHost(Kind kind)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Nobody ever accepts: the system completes connections into the accept queue until it is
    // full, and then drops further attempts without a reply. A queue of length 0 is full after
    // one or two connections.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, kind == Kind::Silent ? 64 : 0) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    const int port = ntohs(address.sin_port);
    if (kind == Kind::Unreachable) {
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (filler < 0)
                return;
            m_fillers.push_back(filler);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        // Let the handshakes that fit complete before anyone relies on the queue being full.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    m_port = port;
}

QuietHost::~QuietHost()
{
    for (int filler : m_fillers)
        ::close(filler);
    if (m_listener >= 0)
        ::close(m_listener);
}

std::string QuietHost::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}
