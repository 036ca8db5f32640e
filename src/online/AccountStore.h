#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// The local store of accounts that signed in on this machine (table MVKaccount in QRVN.db).
// Every operation opens its own connection and closes it before returning.
namespace AccountStore {

inline constexpr std::string_view kCreateAccountTable =
    "CREATE TABLE [MVKaccount] (\t\t\t\t\t\t  [accname] VARCHAR(64),\t\t\t\t\t\t  [accpwd] "
    "VARCHAR(64),\t\t\t\t\t\t  [autologin] INT NOT NULL DEFAULT (0),\t\t\t\t\t\t  [lasttime] "
    "DATETIME,\t\t\t\t\t\t  CONSTRAINT [sqlite_autoindex_account_1] PRIMARY KEY ([accname]));";

// UTF-8 path of QRVN.db in the data root; empty until OpenAccountStore has run.
extern std::string DatabasePath;

// Creates missing tables and adds missing columns to existing ones. mode "text": script is the
// script; "file": script names a file holding it; anything else does nothing. False when the
// database cannot be opened, or is locked by another process, damaged or no database at all
// (such a file is never written to).
bool ApplySchemaScript(const std::string& dbPath, const std::string& script, std::string_view mode);

// Sets DatabasePath for dataRoot and brings the table up to date. Returns the message to show
// ("数据库打开失败！", also for a store that cannot be written, is locked, damaged or no
// database) or an empty text. The program goes on either way.
QString OpenAccountStore(const QString& dataRoot);

struct StoredAccount {
    std::string name;   // UTF-8
    std::string digest; // stored password digest, "" when not remembered
    int autoLogin = 0;
};

// Remembered accounts, auto sign-in first, each group from the most recent sign-in. False when
// the store cannot be opened.
bool ListAccounts(const std::string& dbPath, std::vector<StoredAccount>& accounts);
// Digest and flag of one account; a missing account reads as "" and 0.
StoredAccount LoadAccount(const std::string& dbPath, const std::string& name);
// Inserts or replaces the account with the sign-in time; false when the store cannot be opened.
// A store that is locked, damaged or read-only is left as it is, and true is returned (a failing
// step does not stop the sign-in).
bool SaveAccount(const std::string& dbPath, const std::string& name, const std::string& digest,
                 int autoLogin);
// Stores the auto sign-in choice at once; nothing happens for an account not stored yet.
void StoreAutoLogin(const std::string& dbPath, const std::string& name, int autoLogin);
// The "取消自动登录" command: returns the message to show, or "" when a step failed.
QString CancelAutoLogin(const std::string& dbPath, const std::string& name);

} // namespace AccountStore
