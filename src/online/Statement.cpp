#include "Statement.h"

#include "Database.h"

#include <sqlite3.h>

Statement::~Statement()
{
    Finalize();
}

bool Statement::Prepare(const std::string& text)
{
    Finalize();
    if (!m_db.IsOpen())
        return false;
    return sqlite3_prepare_v2(m_db.Handle(), text.c_str(), static_cast<int>(text.size()), &m_stmt,
                              &m_tail) == SQLITE_OK &&
           m_stmt != nullptr;
}

void Statement::BindInt(int index, int value)
{
    sqlite3_bind_int(m_stmt, index, value);
}

void Statement::BindText(int index, const std::string& text, bool isStatic)
{
    sqlite3_bind_text(m_stmt, index, text.c_str(), static_cast<int>(text.size()),
                      isStatic ? SQLITE_STATIC : SQLITE_TRANSIENT);
}

void Statement::BindText(const std::string& name, const std::string& text, bool isStatic)
{
    BindText(sqlite3_bind_parameter_index(m_stmt, name.c_str()), text, isStatic);
}

int Statement::Execute()
{
    if (!m_stmt)
        return SQLITE_MISUSE;
    const int rc = sqlite3_step(m_stmt);
    return rc == SQLITE_DONE ? 0 : rc;
}

int Statement::Scalar()
{
    if (!m_stmt || sqlite3_step(m_stmt) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int(m_stmt, 0);
}

bool Statement::NextRow()
{
    return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW;
}

std::string Statement::ColumnText(int index) const
{
    const unsigned char* text = sqlite3_column_text(m_stmt, index);
    if (!text)
        return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(m_stmt, index)));
}

bool Statement::ColumnIsNull(int index) const
{
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

int Statement::ColumnInt(int index) const
{
    return sqlite3_column_int(m_stmt, index);
}

void Statement::Reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

void Statement::Finalize()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    m_tail = nullptr;
}
