#include "AccountStore.h"

#include "Database.h"
#include "OnlineMessages.h"
#include "Statement.h"
#include "Transaction.h"

#include <QDir>

#include <fmt/format.h>

#include <sqlite3.h>

#include <fstream>
#include <sstream>

namespace AccountStore {

std::string DatabasePath;

namespace {

enum class Store {
    Unopened, // the file cannot be opened at all
    Unusable, // another process keeps it locked, or it is not a database or is damaged
    Ready,
};

// An unusable store is never written to, so that nothing makes a damaged file worse; start-up
// tells the user about it (OpenAccountStore), and the program goes on without remembering.
Store OpenStore(Database& db, const std::string& path)
{
    if (!db.Open(path))
        return Store::Unopened;
    bool sound = false;
    {
        Statement check(db, "PRAGMA quick_check(1)");
        sound = check.NextRow() && check.ColumnText(0) == "ok";
    }
    if (sound)
        return Store::Ready;
    db.Close();
    return Store::Unusable;
}

bool Contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

std::string Between(const std::string& text, const std::string& open, std::string_view close)
{
    const size_t start = text.find(open);
    if (start == std::string::npos)
        return {};
    const size_t from = start + open.size();
    const size_t end = text.find(close, from);
    if (end == std::string::npos)
        return {};
    return text.substr(from, end - from);
}

std::string TrimWhite(const std::string& text)
{
    const char* white = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(white);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(white) - first + 1);
}

void ExecuteInTransaction(Database& db, const std::string& sql)
{
    Transaction transaction(db);
    int rc = -1;
    {
        Statement statement(db);
        if (statement.Prepare(sql))
            rc = statement.Execute();
    }
    if (rc == 0)
        transaction.Commit();
    else
        transaction.Rollback();
}

void AddMissingColumns(Database& db, const std::string& statementText, const std::string& table)
{
    const std::string items = Between(statementText + ";", "CREATE TABLE [" + table + "] (", ");");
    std::istringstream pieces(items);
    std::string piece;
    while (std::getline(pieces, piece, ',')) {
        piece = TrimWhite(piece);
        const std::string column = Between(piece, "[", "]");
        const std::string pattern = "%[" + column + "]%";
        Statement count(db, "SELECT COUNT(*) FROM SQLITE_MASTER WHERE TBL_NAME=? AND "
                            "TYPE='table' AND SQL LIKE ?");
        count.BindText(1, table, true);
        count.BindText(2, pattern, true);
        if (count.Scalar() != 0)
            continue;
        Statement alter(db, fmt::format("ALTER TABLE [{0}] ADD {1}", table, piece));
        if (alter.Execute() != 0)
            (void)db.LastError();
    }
}

} // namespace

bool ApplySchemaScript(const std::string& dbPath, const std::string& script, std::string_view mode)
{
    std::string source;
    if (mode == "text") {
        source = script;
    } else if (mode == "file") {
        std::ifstream file(script, std::ios::binary);
        if (!file)
            return true;
        source.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else {
        return true;
    }

    std::string text;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || Contains(line, "/*") || Contains(line, "begin transaction") ||
            Contains(line, "commit transaction") || Contains(line, "drop table") ||
            Contains(line, "pragma"))
            continue;
        text += line;
    }
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });

    Database db;
    if (OpenStore(db, dbPath) != Store::Ready)
        return false;

    std::istringstream statements(text);
    std::string sql;
    while (std::getline(statements, sql, ';')) {
        if (sql.empty())
            continue;
        if (Contains(sql, "CREATE TABLE")) {
            const std::string table = Between(sql, "CREATE TABLE [", "]");
            Statement count(db, "SELECT COUNT(*) FROM SQLITE_MASTER WHERE TBL_NAME=? AND "
                                "TYPE='table'");
            count.BindText(1, table, true);
            const int existing = count.Scalar();
            count.Finalize();
            if (existing == 0)
                ExecuteInTransaction(db, sql);
            else
                AddMissingColumns(db, sql, table);
        } else if (Contains(sql, "CREATE ") && Contains(sql, " INDEX ")) {
            const std::string index = Between(sql, "INDEX [", "]");
            Statement count(db, "SELECT COUNT(*) FROM SQLITE_MASTER WHERE TYPE='index' AND NAME=?");
            count.BindText(1, index, true);
            const int existing = count.Scalar();
            count.Finalize();
            if (existing == 0)
                ExecuteInTransaction(db, sql);
        } else {
            ExecuteInTransaction(db, sql);
        }
    }
    return true;
}

QString OpenAccountStore(const QString& dataRoot)
{
    DatabasePath =
        (dataRoot + QDir::separator() + QStringLiteral("QRVN.db")).toUtf8().toStdString();
    if (!ApplySchemaScript(DatabasePath, std::string(kCreateAccountTable), "text"))
        return OnlineMessages::kStoreOpenFailed;
    // A store that cannot be written (a read-only file or medium) would lose every sign-in
    // silently; the user is told at start, and the program goes on with what it can read.
    Database db;
    if (OpenStore(db, DatabasePath) != Store::Ready ||
        sqlite3_db_readonly(db.Handle(), "main") != 0)
        return OnlineMessages::kStoreOpenFailed;
    return {};
}

bool ListAccounts(const std::string& dbPath, std::vector<StoredAccount>& accounts)
{
    accounts.clear();
    Database db;
    if (OpenStore(db, dbPath) != Store::Ready)
        return false;
    Statement query(db, "select accname,accpwd,autologin from MVKaccount order by autologin desc, "
                        "lasttime desc");
    while (query.NextRow())
        accounts.push_back({query.ColumnText(0), query.ColumnText(1), query.ColumnInt(2)});
    return true;
}

StoredAccount LoadAccount(const std::string& dbPath, const std::string& name)
{
    StoredAccount account{name, {}, 0};
    Database db;
    if (OpenStore(db, dbPath) != Store::Ready)
        return account;
    Statement query(db, "select accpwd,autologin from MVKaccount where accname=?");
    query.BindText(1, name, true);
    if (query.NextRow()) {
        account.digest = query.ColumnText(0);
        account.autoLogin = query.ColumnInt(1);
    }
    return account;
}

bool SaveAccount(const std::string& dbPath, const std::string& name, const std::string& digest,
                 int autoLogin)
{
    Database db;
    const Store store = OpenStore(db, dbPath);
    if (store == Store::Unopened)
        return false;
    if (store == Store::Unusable)
        return true; // like a failing step: the sign-in completes, nothing is remembered
    Statement save(db, "REPLACE INTO MVKaccount(accname,accpwd,autologin,lasttime)VALUES(?,?,?,"
                       "datetime('now','+8 hour'))");
    save.BindText(1, name, true);
    save.BindText(2, digest, true);
    save.BindInt(3, autoLogin);
    if (save.Execute() != 0)
        (void)db.LastError();
    return true;
}

void StoreAutoLogin(const std::string& dbPath, const std::string& name, int autoLogin)
{
    Database db;
    if (OpenStore(db, dbPath) != Store::Ready)
        return;
    Statement update(db, "update MVKaccount set autologin=? where accname=?");
    update.BindInt(1, autoLogin != 0 ? 1 : 0);
    update.BindText(2, name, true);
    update.Execute();
}

QString CancelAutoLogin(const std::string& dbPath, const std::string& name)
{
    Database db;
    if (OpenStore(db, dbPath) != Store::Ready)
        return OnlineMessages::kLocalStoreUnavailable;
    // The name is bound, never pasted into the SQL, so a quote in it cannot break the query.
    std::string flag;
    {
        Statement query(db, "SELECT DISTINCT autologin FROM MVKaccount WHERE accname=?;");
        query.BindText(1, name, true);
        while (query.NextRow())
            flag = query.ColumnText(0);
    }
    // An account that is not stored (nobody signed in, or a name never remembered) has no
    // automatic sign-in either; saying it was cancelled would report a success that is none.
    if (flag.empty() || flag == "0")
        return OnlineMessages::kNotAutoLogin;
    Statement update(db, "UPDATE MVKaccount SET autologin=? WHERE accname=?;");
    update.BindInt(1, 0);
    update.BindText(2, name, true);
    if (update.Execute() != 0)
        return {};
    return OnlineMessages::kAutoLoginCancelled;
}

} // namespace AccountStore
