#pragma once

#include <string>

class Database;
struct sqlite3_stmt;

// A prepared statement on a Database; finalized when destroyed or prepared again.
class Statement {
public:
    explicit Statement(Database& db)
        : m_db(db)
    {
    }
    Statement(Database& db, const std::string& text)
        : m_db(db)
    {
        Prepare(text);
    }
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Prepare(const std::string& text);
    bool IsPrepared() const { return m_stmt != nullptr; }

    // Static binding keeps a pointer to the caller's text: it must live until the last step.
    void BindInt(int index, int value);
    void BindText(int index, const std::string& text, bool isStatic);
    void BindText(const std::string& name, const std::string& text, bool isStatic);

    // One step: 0 for SQLITE_DONE, otherwise the step's code (a row is non-zero too).
    int Execute();
    // One step, then column 0 as an integer (COUNT queries); 0 when no row.
    int Scalar();
    // Steps to the next row; false at the end or on any error.
    bool NextRow();
    std::string ColumnText(int index) const; // NULL reads as ""
    bool ColumnIsNull(int index) const;
    int ColumnInt(int index) const;

    void Reset();
    void Finalize();

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    const char* m_tail = nullptr;
};
