// QRVN.db as a user may find it: locked by another process, on a read-only medium, damaged, or
// not a file at all. Start-up says "数据库打开失败！" and goes on, a sign-in still completes, and
// the file is never written to, so it never gets worse.
#include "AccountStore.h"
#include "Database.h"
#include "Envelope.h"
#include "OnlineMessages.h"
#include "SignIn.h"
#include "TestDisk.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

using namespace TestFiles;

namespace {

// A sound sign-in reply for the nonce, as the account service sends it.
// True while another connection holds a lock that keeps even readers out.
bool LockedAgainstReaders(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const int rc =
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_BUSY;
}

std::string SoundReply(const std::string& nonce)
{
    const std::string text = R"({"servertime":"2014-05-06 09:03:08","time":")" +
                             Envelope::EncryptToHex(Envelope::REPLY_TIME_KEY, nonce) +
                             R"(","truename":"演示"})";
    return Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, text);
}

} // namespace

class StoreFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void unusableStore_data();
    void unusableStore();
    void fullDiskDuringSave();
};

void StoreFaultsTest::unusableStore_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("listed");           // the remembered account can still be read
    QTest::addColumn<QString>("cancelMessage"); // of the "取消自动登录" command
    QTest::addColumn<QString>("signInMessage"); // empty: the sign-in completes
    QTest::newRow("locked by another process")
        << u"locked"_qs << false << OnlineMessages::kLocalStoreUnavailable << QString();
    QTest::newRow("read-only medium") << u"read-only"_qs << true << QString() << QString();
    QTest::newRow("not a database")
        << u"junk"_qs << false << OnlineMessages::kLocalStoreUnavailable << QString();
    QTest::newRow("cut short") << u"truncated"_qs << false << OnlineMessages::kLocalStoreUnavailable
                               << QString();
    QTest::newRow("a page zeroed")
        << u"zeroed"_qs << false << OnlineMessages::kLocalStoreUnavailable << QString();
    QTest::newRow("a folder in its place")
        << u"folder"_qs << false << OnlineMessages::kLocalStoreUnavailable
        << OnlineMessages::kStoreUnavailable;
}

void StoreFaultsTest::unusableStore()
{
    QFETCH(QString, kind);
    QFETCH(bool, listed);
    QFETCH(QString, cancelMessage);
    QFETCH(QString, signInMessage);

    TestDisk disk;
    QVERIFY(disk.IsValid());
    const QString root = disk.Path();
    const QString file = disk.FilePath(u"QRVN.db"_qs);
    const std::string path = file.toStdString();
    QVERIFY(AccountStore::OpenAccountStore(root).isEmpty());
    // Enough accounts for a table of several pages.
    for (int i = 0; i < 200; ++i)
        QVERIFY(
            AccountStore::SaveAccount(path, "user" + std::to_string(i), std::string(32, 'D'), 0));
    QVERIFY(AccountStore::SaveAccount(path, "demo", std::string(32, 'D'), 1));

    QProcess locker;
    QByteArray bytes = ReadAll(file);
    QVERIFY(bytes.size() >= 3 * 4096);
    if (kind == u"locked") {
        locker.start(u"sqlite3"_qs, {file});
        QVERIFY(locker.waitForStarted());
        locker.write("BEGIN EXCLUSIVE;\n");
        QTRY_VERIFY(LockedAgainstReaders(path));
    } else if (kind == u"read-only") {
        if (!disk.MakeReadOnly())
            QSKIP("a read-only medium needs a mount of its own or a user other than root");
    } else if (kind == u"junk") {
        bytes.fill('\x5A');
    } else if (kind == u"truncated") {
        bytes.truncate(4096);
    } else if (kind == u"zeroed") {
        bytes.replace(4096, 4096, QByteArray(4096, '\0'));
    } else if (kind == u"folder") {
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir(root).mkdir(u"QRVN.db"_qs));
        bytes.clear();
    }
    if (kind == u"junk" || kind == u"truncated" || kind == u"zeroed") {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    const QStringList filesBefore = QDir(root).entryList(QDir::Files | QDir::Hidden);

    // Start-up: a clear message within the busy time-out, and the program goes on.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(AccountStore::OpenAccountStore(root), OnlineMessages::kStoreOpenFailed);
    QVERIFY(timer.elapsed() < 3 * Database::kBusyTimeoutMs);

    std::vector<AccountStore::StoredAccount> accounts;
    QCOMPARE(AccountStore::ListAccounts(path, accounts) && !accounts.empty(), listed);
    QCOMPARE(AccountStore::CancelAutoLogin(path, "demo"), cancelMessage);
    AccountStore::StoreAutoLogin(path, "demo", 0);

    CurrentAccountRecord account;
    const std::string nonce = Envelope::Md5HexUpper("2014-05-06 09:03:07");
    signedIn = false;
    const SignIn::ReplyOutcome outcome = SignIn::HandleReply(
        SoundReply(nonce), nonce, {path, u"newcomer"_qs, u"D"_qs, true, true}, account);
    QCOMPARE(outcome.message, signInMessage);
    QCOMPARE(outcome.signedIn, signInMessage.isEmpty());
    signedIn = false;

    // Never written to: the same bytes, and no journal left beside it.
    if (kind != u"folder")
        QCOMPARE(ReadAll(file), bytes);
    QCOMPARE(QDir(root).entryList(QDir::Files | QDir::Hidden), filesBefore);
    if (kind == u"locked") {
        locker.write("ROLLBACK;\n.quit\n");
        locker.closeWriteChannel();
        QVERIFY(locker.waitForFinished());
        // Once the other process lets go, everything works again.
        QVERIFY(AccountStore::OpenAccountStore(root).isEmpty());
        QVERIFY(AccountStore::ListAccounts(path, accounts));
        QCOMPARE(accounts.size(), size_t(201));
    }
}

// A disk that fills up while a sign-in is remembered: the sign-in completes, and the accounts
// stored before are all there and sound afterwards (SQLite's journal undoes the cut-off write).
void StoreFaultsTest::fullDiskDuringSave()
{
    TestDisk disk;
    QVERIFY(disk.IsValid());
    const std::string path = disk.FilePath(u"QRVN.db"_qs).toStdString();
    QVERIFY(AccountStore::OpenAccountStore(disk.Path()).isEmpty());
    for (int i = 0; i < 50; ++i)
        QVERIFY(
            AccountStore::SaveAccount(path, "user" + std::to_string(i), std::string(32, 'D'), 0));

    QVERIFY(disk.Fill(0));
    CurrentAccountRecord account;
    const std::string nonce = Envelope::Md5HexUpper("2014-05-06 09:03:07");
    signedIn = false;
    // A long name, so that the new row needs pages the disk no longer has.
    const QString name(2000, u'名');
    const SignIn::ReplyOutcome outcome =
        SignIn::HandleReply(SoundReply(nonce), nonce, {path, name, u"D"_qs, true, false}, account);
    disk.Unfill();
    QVERIFY(outcome.signedIn);
    signedIn = false;

    QVERIFY(AccountStore::OpenAccountStore(disk.Path()).isEmpty());
    std::vector<AccountStore::StoredAccount> accounts;
    QVERIFY(AccountStore::ListAccounts(path, accounts));
    QCOMPARE(accounts.size(), size_t(50));
    QCOMPARE(QDir(disk.Path()).entryList(QDir::Files), QStringList{u"QRVN.db"_qs});
}

QTEST_GUILESS_MAIN(StoreFaultsTest)
#include "tst_store_faults.moc"
