#pragma once

#include <string>

struct sqlite3;

// One SQLite connection; closed when destroyed. Connections are short-lived: every store
// operation opens its own and lets it go when done.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Every store operation runs on the user-interface thread, so a database that another
    // process keeps locked must fail in seconds, not freeze the program (the original wait was
    // 15 minutes).
    static constexpr int kBusyTimeoutMs = 5000;

    // Creates the file when missing; a statement waits up to kBusyTimeoutMs for a lock.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    std::string LastError() const;
    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};
