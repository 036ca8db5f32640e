#pragma once

class Database;

// "BEGIN IMMEDIATE" on construction; Commit or Rollback end it. One that is neither committed
// nor rolled back rolls back when destroyed, so no lock outlives it.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    void Rollback();

private:
    void Run(const char* sql);

    Database& m_db;
    bool m_open = true;
};
