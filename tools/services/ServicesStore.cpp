#include "ServicesStore.h"

#include "Database.h"
#include "Envelope.h"
#include "Statement.h"
#include "Transaction.h"

#include <sqlite3.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts(
  name TEXT PRIMARY KEY, digest TEXT NOT NULL, truename TEXT, comname TEXT, score TEXT,
  jointime TEXT, levelname TEXT);
CREATE TABLE IF NOT EXISTS usage(
  id INTEGER PRIMARY KEY AUTOINCREMENT, machine TEXT, version TEXT, clienttime TEXT,
  started TEXT, ended TEXT);
CREATE TABLE IF NOT EXISTS feedback(
  id INTEGER PRIMARY KEY AUTOINCREMENT, received TEXT, contact TEXT, content TEXT, os TEXT,
  memory TEXT, cpu TEXT, machine TEXT, appversion TEXT);
CREATE TABLE IF NOT EXISTS publication(
  id INTEGER PRIMARY KEY CHECK (id = 1), version TEXT NOT NULL, forced INT NOT NULL,
  file TEXT NOT NULL, debfile TEXT);
)";

std::string Now()
{
    return Envelope::LocalTimeString();
}

// Copies a package into the package folder under its own name, whole or not at all.
bool CopyIn(const fs::path& package, const fs::path& folder, std::string& error)
{
    const fs::path target = folder / package.filename();
    const fs::path partial = folder / (package.filename().string() + ".part");
    std::error_code ec;
    fs::copy_file(package, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial);
        error = "cannot copy " + package.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

bool ServicesStore::Open(const fs::path& dataDir, std::string& error)
{
    m_dir = dataDir;
    std::error_code ec;
    fs::create_directories(PackageDir(), ec);
    if (ec) {
        error = "cannot create " + PackageDir().string() + ": " + ec.message();
        return false;
    }
    m_dbPath = (m_dir / "services.db").string();
    Database db;
    if (!db.Open(m_dbPath)) {
        error = "cannot open " + m_dbPath;
        return false;
    }
    char* message = nullptr;
    sqlite3_exec(db.Handle(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db.Handle(), kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = std::string("cannot set up ") + m_dbPath + ": " + (message ? message : "");
        sqlite3_free(message);
        return false;
    }
    // A store made before system packages were published lacks their column.
    if (!Statement(db, "SELECT debfile FROM publication").IsPrepared() &&
        sqlite3_exec(db.Handle(), "ALTER TABLE publication ADD COLUMN debfile TEXT", nullptr,
                     nullptr, nullptr) != SQLITE_OK) {
        error = "cannot set up " + m_dbPath + ": " + db.LastError();
        return false;
    }
    return true;
}

bool ServicesStore::AddAccount(const std::string& name, const std::string& password)
{
    Database db;
    if (!db.Open(m_dbPath))
        return false;
    Statement save(db, "INSERT OR REPLACE INTO accounts(name,digest,truename,comname,score,"
                       "jointime,levelname) VALUES(?,?,?,?,?,?,?)");
    const std::string digest = Envelope::Md5HexUpper(password);
    const std::string joined = Now();
    save.BindText(1, name, true);
    save.BindText(2, digest, true);
    save.BindText(3, name, true);
    save.BindText(4, std::string("Morvik"), false);
    save.BindText(5, std::string("100"), false);
    save.BindText(6, joined, true);
    save.BindText(7, std::string("普通会员"), false);
    return save.Execute() == 0;
}

std::optional<ServicesStore::Account> ServicesStore::FindAccount(const std::string& name) const
{
    Database db;
    if (!db.Open(m_dbPath))
        return std::nullopt;
    Statement query(db, "SELECT name,digest,truename,comname,score,jointime,levelname FROM "
                        "accounts WHERE name=?");
    query.BindText(1, name, true);
    if (!query.NextRow())
        return std::nullopt;
    return Account{query.ColumnText(0), query.ColumnText(1), query.ColumnText(2),
                   query.ColumnText(3), query.ColumnText(4), query.ColumnText(5),
                   query.ColumnText(6)};
}

long long ServicesStore::RecordStart(const std::string& machine, const std::string& version,
                                     const std::string& clientTime)
{
    Database db;
    if (!db.Open(m_dbPath))
        return 0;
    Statement insert(db, "INSERT INTO usage(machine,version,clienttime,started) VALUES(?,?,?,?)");
    const std::string started = Now();
    insert.BindText(1, machine, true);
    insert.BindText(2, version, true);
    insert.BindText(3, clientTime, true);
    insert.BindText(4, started, true);
    if (insert.Execute() != 0)
        return 0;
    return sqlite3_last_insert_rowid(db.Handle());
}

bool ServicesStore::RecordExit(const std::string& startId)
{
    Database db;
    if (!db.Open(m_dbPath))
        return false;
    Statement update(db, "UPDATE usage SET ended=? WHERE id=? AND ended IS NULL");
    const std::string ended = Now();
    update.BindText(1, ended, true);
    update.BindText(2, startId, true);
    return update.Execute() == 0 && sqlite3_changes(db.Handle()) == 1;
}

bool ServicesStore::AddFeedback(const FeedbackRow& row)
{
    Database db;
    if (!db.Open(m_dbPath))
        return false;
    Statement insert(db, "INSERT INTO feedback(received,contact,content,os,memory,cpu,machine,"
                         "appversion) VALUES(?,?,?,?,?,?,?,?)");
    const std::string received = Now();
    insert.BindText(1, received, true);
    insert.BindText(2, row.contact, true);
    insert.BindText(3, row.content, true);
    insert.BindText(4, row.os, true);
    insert.BindText(5, row.memory, true);
    insert.BindText(6, row.cpu, true);
    insert.BindText(7, row.machine, true);
    insert.BindText(8, row.appversion, true);
    return insert.Execute() == 0;
}

std::vector<ServicesStore::FeedbackRow> ServicesStore::ListFeedback() const
{
    std::vector<FeedbackRow> rows;
    Database db;
    if (!db.Open(m_dbPath))
        return rows;
    Statement query(db, "SELECT id,received,contact,content,os,memory,cpu,machine,appversion "
                        "FROM feedback ORDER BY id");
    while (query.NextRow()) {
        FeedbackRow row;
        row.id = query.ColumnInt(0);
        row.received = query.ColumnText(1);
        row.contact = query.ColumnText(2);
        row.content = query.ColumnText(3);
        row.os = query.ColumnText(4);
        row.memory = query.ColumnText(5);
        row.cpu = query.ColumnText(6);
        row.machine = query.ColumnText(7);
        row.appversion = query.ColumnText(8);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool ServicesStore::Publish(const std::string& version, const fs::path& package,
                            const fs::path& debPackage, bool forced, std::string& error)
{
    if (!CopyIn(package, PackageDir(), error) ||
        (!debPackage.empty() && !CopyIn(debPackage, PackageDir(), error)))
        return false;
    const std::string file = package.filename().string();
    const std::string debFile = debPackage.filename().string();
    Database db;
    if (!db.Open(m_dbPath)) {
        error = "cannot open " + m_dbPath;
        return false;
    }
    Statement save(db, "INSERT OR REPLACE INTO publication(id,version,forced,file,debfile) "
                       "VALUES(1,?,?,?,NULLIF(?,''))");
    save.BindText(1, version, true);
    save.BindInt(2, forced ? 1 : 0);
    save.BindText(3, file, true);
    save.BindText(4, debFile, true);
    if (save.Execute() != 0) {
        error = db.LastError();
        return false;
    }
    return true;
}

bool ServicesStore::Unpublish()
{
    Database db;
    if (!db.Open(m_dbPath))
        return false;
    Statement remove(db, "DELETE FROM publication");
    return remove.Execute() == 0;
}

std::optional<ServicesStore::Publication> ServicesStore::Published() const
{
    Database db;
    if (!db.Open(m_dbPath))
        return std::nullopt;
    Statement query(db, "SELECT version,forced,file,debfile FROM publication WHERE id=1");
    if (!query.NextRow())
        return std::nullopt;
    return Publication{query.ColumnText(0), query.ColumnInt(1) != 0, query.ColumnText(2),
                       query.ColumnText(3)};
}
