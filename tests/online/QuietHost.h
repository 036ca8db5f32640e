#pragma once

#include <string>
#include <vector>

// A loopback port that never answers, for the two ways a service can fail without a word:
// Silent takes connections (the system completes them) but never reads or answers a request;
// Unreachable lets no connection complete, as a host that is down or cut off by a firewall.
class QuietHost {
public:
    enum class Kind { Silent, Unreachable };

    explicit QuietHost(Kind kind);
    ~QuietHost();
    QuietHost(const QuietHost&) = delete;
    QuietHost& operator=(const QuietHost&) = delete;

    bool IsValid() const { return m_port > 0; }
    std::string BaseUrl() const;

private:
    int m_listener = -1;
    int m_port = 0;
    // Connections that fill the accept queue of an unreachable host.
    std::vector<int> m_fillers;
};
