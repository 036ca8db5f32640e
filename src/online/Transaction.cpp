#include "Transaction.h"

#include "Database.h"

#include <sqlite3.h>

Transaction::Transaction(Database& db)
    : m_db(db)
{
    Run("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (m_open)
        Rollback();
}

void Transaction::Commit()
{
    Run("COMMIT");
    m_open = false;
}

void Transaction::Rollback()
{
    Run("ROLLBACK");
    m_open = false;
}

void Transaction::Run(const char* sql)
{
    if (m_db.IsOpen())
        sqlite3_exec(m_db.Handle(), sql, nullptr, nullptr, nullptr);
}
