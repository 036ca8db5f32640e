#include "Database.h"

#include <sqlite3.h>

Database::~Database()
{
    Close();
}

bool Database::Open(const std::string& path)
{
    // Only takes effect before SQLite is first initialised; the result does not matter.
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    Close();
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
        // sqlite3_open hands back a handle even on failure; it must still be closed.
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    return true;
}

void Database::Close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

std::string Database::LastError() const
{
    return m_db ? sqlite3_errmsg(m_db) : "database not open";
}
