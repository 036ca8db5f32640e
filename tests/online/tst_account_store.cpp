#include "AccountStore.h"
#include "Database.h"
#include "OnlineMessages.h"
#include "Statement.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <fstream>

namespace {

std::string Query(const std::string& path, const std::string& sql)
{
    Database db;
    if (!db.Open(path))
        return "<no database>";
    Statement statement(db, sql);
    std::string out;
    while (statement.NextRow()) {
        if (!out.empty())
            out += ';';
        out += statement.ColumnIsNull(0) ? "NULL" : statement.ColumnText(0);
    }
    return out;
}

void Exec(const std::string& path, const std::string& sql)
{
    Database db;
    QVERIFY(db.Open(path));
    Statement statement(db, sql);
    QCOMPARE(statement.Execute(), 0);
}

} // namespace

class AccountStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstAndSecondStart();
    void olderTableGetsMissingColumn();
    void scriptLineFilter();
    void listOrder();
    void saveReplacesAndLoads();
    void autoLoginBox();
    void cancelAutoLogin_data();
    void cancelAutoLogin();
    void unopenableStore();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::string m_db;
};

void AccountStoreTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(AccountStore::OpenAccountStore(m_dir->path()).isEmpty());
    m_db = AccountStore::DatabasePath;
}

void AccountStoreTest::firstAndSecondStart()
{
    QCOMPARE(QString::fromStdString(m_db), m_dir->filePath("QRVN.db"));
    const std::string schema = Query(m_db, "SELECT sql FROM sqlite_master WHERE name='MVKaccount'");
    QCOMPARE(schema, std::string(AccountStore::kCreateAccountTable)
                         .substr(0, AccountStore::kCreateAccountTable.size() - 1));
    QVERIFY(AccountStore::SaveAccount(m_db, "kept", "D", 1));
    QVERIFY(AccountStore::OpenAccountStore(m_dir->path()).isEmpty());
    QCOMPARE(Query(m_db, "SELECT sql FROM sqlite_master WHERE name='MVKaccount'"), schema);
    QCOMPARE(Query(m_db, "SELECT accname FROM MVKaccount"), std::string("kept"));
}

void AccountStoreTest::olderTableGetsMissingColumn()
{
    const std::string path = m_dir->filePath("old.db").toStdString();
    Exec(path, "CREATE TABLE [MVKaccount] ([accname] VARCHAR(64), [accpwd] VARCHAR(64), "
               "[autologin] INT NOT NULL DEFAULT (0), CONSTRAINT [sqlite_autoindex_account_1] "
               "PRIMARY KEY ([accname]))");
    Exec(path, "INSERT INTO MVKaccount VALUES('old','ABC',1)");
    QVERIFY(AccountStore::ApplySchemaScript(path, std::string(AccountStore::kCreateAccountTable),
                                            "text"));
    QCOMPARE(Query(path, "SELECT accname||'/'||accpwd||'/'||autologin FROM MVKaccount"),
             std::string("old/ABC/1"));
    QCOMPARE(Query(path, "SELECT lasttime FROM MVKaccount"), std::string("NULL"));
    // Applying it again adds nothing twice.
    QVERIFY(AccountStore::ApplySchemaScript(path, std::string(AccountStore::kCreateAccountTable),
                                            "text"));
    QCOMPARE(Query(path, "SELECT COUNT(*) FROM pragma_table_info('MVKaccount')"), std::string("4"));
}

void AccountStoreTest::scriptLineFilter()
{
    const std::string path = m_dir->filePath("script.db").toStdString();
    const std::string script = "/* header comment\n"
                               "PRAGMA user_version=5;\n"
                               "pragma user_version=7;\n"
                               "\n"
                               "CREATE TABLE [t] ([a] INT,\r\n"
                               "  [b] INT);\n"
                               "drop table t;\n"
                               "CREATE INDEX [ix_t] ON t(a);\n"
                               "CREATE INDEX [ix_t] ON t(b);\n";
    QVERIFY(AccountStore::ApplySchemaScript(path, script, "text"));
    // Byte comparison: only the lower-case spelling is dropped.
    QCOMPARE(Query(path, "PRAGMA user_version"), std::string("5"));
    QCOMPARE(Query(path, "SELECT sql FROM sqlite_master WHERE name='t'"),
             std::string("CREATE TABLE [t] ([a] INT,  [b] INT)"));
    QCOMPARE(Query(path, "SELECT sql FROM sqlite_master WHERE name='ix_t'"),
             std::string("CREATE INDEX [ix_t] ON t(a)"));

    const std::string file = m_dir->filePath("script.sql").toStdString();
    std::ofstream(file) << "CREATE TABLE [u] ([x] INT);";
    QVERIFY(AccountStore::ApplySchemaScript(path, file, "file"));
    QCOMPARE(Query(path, "SELECT COUNT(*) FROM sqlite_master WHERE name='u'"), std::string("1"));
    QVERIFY(AccountStore::ApplySchemaScript(path, "CREATE TABLE [v] ([x] INT);", "other"));
    QCOMPARE(Query(path, "SELECT COUNT(*) FROM sqlite_master WHERE name='v'"), std::string("0"));
}

void AccountStoreTest::listOrder()
{
    Exec(m_db, "INSERT INTO MVKaccount VALUES('plain-old','',0,'2020-01-01 00:00:00')");
    Exec(m_db, "INSERT INTO MVKaccount VALUES('plain-new','',0,'2024-01-01 00:00:00')");
    Exec(m_db, "INSERT INTO MVKaccount VALUES('auto-never','A',1,NULL)");
    Exec(m_db, "INSERT INTO MVKaccount VALUES('auto-new','B',1,'2023-01-01 00:00:00')");
    std::vector<AccountStore::StoredAccount> accounts;
    QVERIFY(AccountStore::ListAccounts(m_db, accounts));
    QStringList names;
    for (const auto& account : accounts)
        names << QString::fromStdString(account.name);
    QCOMPARE(names, QStringList({"auto-new", "auto-never", "plain-new", "plain-old"}));
    QCOMPARE(accounts.front().digest, std::string("B"));
    QCOMPARE(accounts.front().autoLogin, 1);
}

void AccountStoreTest::saveReplacesAndLoads()
{
    QVERIFY(AccountStore::SaveAccount(m_db, "张三", "DIGEST1", 1));
    QVERIFY(AccountStore::SaveAccount(m_db, "张三", "", 0));
    QCOMPARE(Query(m_db, "SELECT COUNT(*) FROM MVKaccount"), std::string("1"));
    const auto stored = AccountStore::LoadAccount(m_db, "张三");
    QCOMPARE(stored.digest, std::string());
    QCOMPARE(stored.autoLogin, 0);
    // Stored in UTC+8 whatever the local zone.
    const QString time = QString::fromStdString(Query(m_db, "SELECT lasttime FROM MVKaccount"));
    QDateTime saved = QDateTime::fromString(time, "yyyy-MM-dd HH:mm:ss");
    saved.setTimeZone(QTimeZone::utc());
    QVERIFY2(qAbs(saved.secsTo(QDateTime::currentDateTimeUtc().addSecs(8 * 3600))) < 120,
             qPrintable(time));
    const auto missing = AccountStore::LoadAccount(m_db, "nobody");
    QCOMPARE(missing.digest, std::string());
    QCOMPARE(missing.autoLogin, 0);
}

void AccountStoreTest::autoLoginBox()
{
    AccountStore::StoreAutoLogin(m_db, "not-yet", 1);
    QCOMPARE(Query(m_db, "SELECT COUNT(*) FROM MVKaccount"), std::string("0"));
    QVERIFY(AccountStore::SaveAccount(m_db, "a", "D", 0));
    AccountStore::StoreAutoLogin(m_db, "a", 5);
    QCOMPARE(AccountStore::LoadAccount(m_db, "a").autoLogin, 1);
}

void AccountStoreTest::cancelAutoLogin_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("auto on") << "user" << 1 << OnlineMessages::kAutoLoginCancelled;
    QTest::newRow("auto off") << "user" << 0 << OnlineMessages::kNotAutoLogin;
    QTest::newRow("single quote") << "o'brien" << 1 << OnlineMessages::kAutoLoginCancelled;
    QTest::newRow("injection attempt")
        << "x' OR '1'='1" << 1 << OnlineMessages::kAutoLoginCancelled;
    QTest::newRow("not stored: nothing to cancel")
        << "nobody" << -1 << OnlineMessages::kNotAutoLogin;
}

void AccountStoreTest::cancelAutoLogin()
{
    QFETCH(QString, name);
    QFETCH(int, stored);
    QFETCH(QString, message);
    if (stored >= 0)
        QVERIFY(AccountStore::SaveAccount(m_db, name.toStdString(), "D", stored));
    QVERIFY(AccountStore::SaveAccount(m_db, "bystander", "E", 1));
    QCOMPARE(AccountStore::CancelAutoLogin(m_db, name.toStdString()), message);
    QCOMPARE(AccountStore::LoadAccount(m_db, name.toStdString()).autoLogin, 0);
    QCOMPARE(AccountStore::LoadAccount(m_db, "bystander").autoLogin, 1);
}

void AccountStoreTest::unopenableStore()
{
    const std::string bad = m_dir->filePath("missing/dir/QRVN.db").toStdString();
    QCOMPARE(AccountStore::OpenAccountStore(m_dir->filePath("missing/dir")),
             OnlineMessages::kStoreOpenFailed);
    QVERIFY(!AccountStore::SaveAccount(bad, "a", "D", 1));
    QCOMPARE(AccountStore::CancelAutoLogin(bad, "a"), OnlineMessages::kLocalStoreUnavailable);
    std::vector<AccountStore::StoredAccount> accounts;
    QVERIFY(!AccountStore::ListAccounts(bad, accounts));
}

QTEST_GUILESS_MAIN(AccountStoreTest)
#include "tst_account_store.moc"
