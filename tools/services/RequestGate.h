#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>

// Stands on the public address in front of the HTTP library's server, which listens on a private
// loopback port. Every connection gets a thread of its own that reads one request whole, its
// head and then its body each within a deadline; only a complete request is passed on, and the
// answer is relayed back. Slow or silent clients therefore hold no worker of the library and
// keep nobody else waiting, and each of them is let go after its deadline. One request per
// connection: the answer ends it.
class RequestGate {
public:
    struct Limits {
        std::chrono::milliseconds headDeadline{10000};
        std::chrono::milliseconds bodyDeadline{30000};
        // An answer whose client takes nothing for this long is given up.
        std::chrono::milliseconds sendStall{30000};
        size_t maxHeadBytes = 64 * 1024;
        size_t maxBodyBytes = 1 << 20;
        // Connections beyond this many at once are answered 503 at once.
        int maxConnections = 512;
    };

    // Listens on host:port (port 0: one the system picks, then written back); the socket, or
    // -1 when it cannot listen.
    static int Listen(const std::string& host, int& port, int backlog);

    // Takes over the listening socket; innerPort is the library server's on 127.0.0.1.
    RequestGate(int listener, int innerPort, Limits limits);
    ~RequestGate();
    RequestGate(const RequestGate&) = delete;
    RequestGate& operator=(const RequestGate&) = delete;

    // Takes connections until Stop(), then waits for the ones under way to end.
    void Run();
    // From any thread, also before Run(): no new connections, and those under way end soon.
    void Stop();

private:
    void Serve(int client);
    void Relay(int client, const std::string& request);
    bool SendAll(int fd, const char* data, size_t size) const;
    void Release(int client);

    int m_listener;
    int m_innerPort;
    Limits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::set<int> m_clients; // connections under way
    bool m_stopping = false;
};
