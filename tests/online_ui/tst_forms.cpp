#include "AccountStore.h"
#include "DownloadDisplay.h"
#include "Envelope.h"
#include "LoginForm.h"
#include "OnlineMessages.h"
#include "OnlineUiFixture.h"
#include "StubHttpServer.h"

#include <QSignalSpy>
#include <QTest>

// The rules behind the sign-in and download windows, without the windows.
class FormsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void opening_data();
    void opening();
    void choosingAnAccount();
    void typingClearsOnlyTheMask();
    void autoLoginBox_data();
    void autoLoginBox();
    void startRefusesEmptyInput_data();
    void startRefusesEmptyInput();
    void oneAttemptAtATime();

    void percent_data();
    void percent();
    void sizesAndSpeed_data();
    void sizesAndSpeed();
    void finishedDownload_data();
    void finishedDownload();
    void statusLine();

private:
    std::unique_ptr<QTemporaryDir> m_root;
};

namespace {

const std::string kDigestA = Envelope::Md5HexUpper("aaa");
const std::string kDigestB = Envelope::Md5HexUpper("bbb");

// "name|digest|auto|lasttime" rows into the store.
void StoreRows(const QStringList& rows)
{
    for (const QString& row : rows) {
        const QStringList f = row.split('|');
        OnlineUiFixture::StoreRow(f[0].toStdString(), f[1].toStdString(), f[2].toInt(),
                                  f[3].toStdString());
    }
}

} // namespace

void FormsTest::init()
{
    m_root = OnlineUiFixture::FreshDataRoot();
    QVERIFY(m_root->isValid());
    OnlineUiFixture::ResetAccount();
}

void FormsTest::opening_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");

    const QString a = QString::fromStdString(kDigestA);
    const QString mask = SignIn::kMaskedPassword;
    QTest::newRow("fresh machine: remember ticked") << QStringList{} << QStringList{} << ""
                                                    << "" << true << false;
    QTest::newRow("remembered password shows the mask")
        << QStringList{"demo|" + a + "|0|2024-01-01 10:00:00"} << QStringList{"demo"} << "demo"
        << mask << true << false;
    QTest::newRow("password not remembered")
        << QStringList{"demo||0|2024-01-01 10:00:00"} << QStringList{"demo"} << "demo"
        << "" << false << false;
    QTest::newRow("auto sign-in account comes first")
        << QStringList{"recent||0|2024-03-01 10:00:00", "auto|" + a + "|1|2024-01-01 10:00:00"}
        << QStringList{"auto", "recent"} << "auto" << mask << true << true;
    QTest::newRow("then the most recent")
        << QStringList{"old|" + a + "|0|2024-01-01 10:00:00", "new||0|2024-02-01 10:00:00"}
        << QStringList{"new", "old"} << "new"
        << "" << false << false;
    QTest::newRow("a row without a name is passed over")
        << QStringList{"|" + a + "|1|2024-02-01 10:00:00", "张 三%||0|2024-01-01 10:00:00"}
        << QStringList{"张 三%"} << "张 三%"
        << "" << false << false;
}

void FormsTest::opening()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, accounts);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    StoreRows(rows);

    LoginForm form("http://127.0.0.1:1");
    QSignalSpy changed(&form, &LoginForm::fieldsChanged);
    form.Open();
    QCOMPARE(form.RememberedAccounts(), accounts);
    QCOMPARE(form.Values().account, account);
    QCOMPARE(form.Values().password, password);
    QCOMPARE(form.Values().remember, remember);
    QCOMPARE(form.Values().autoLogin, autoLogin);
    QCOMPARE(form.WantsAutoSignIn(), autoLogin);
    QCOMPARE(changed.size(), 1);
}

void FormsTest::choosingAnAccount()
{
    StoreRows({"a|" + QString::fromStdString(kDigestA) + "|1|2024-02-01 10:00:00",
               "b||0|2024-01-01 10:00:00"});
    LoginForm form("http://127.0.0.1:1");
    form.Open();
    QCOMPARE(form.Values().account, QString("a"));

    form.ChooseAccount("b");
    QCOMPARE(form.Values().account, QString("b"));
    QCOMPARE(form.Values().password, QString());
    QVERIFY(!form.Values().remember);
    QVERIFY(!form.Values().autoLogin);
    QCOMPARE(CurrentAccount.accountName, QString("b"));
    QCOMPARE(CurrentAccount.passwordDigest, QString());

    form.ChooseAccount("a");
    QCOMPARE(form.Values().password, SignIn::kMaskedPassword);
    QVERIFY(form.Values().remember);
    QVERIFY(form.Values().autoLogin);
    QCOMPARE(CurrentAccount.passwordDigest, QString::fromStdString(kDigestA));

    // A name typed into the list box that is not stored reads as nothing remembered.
    form.ChooseAccount("nobody");
    QCOMPARE(form.Values().password, QString());
    QCOMPARE(CurrentAccount.passwordDigest, QString());
    QCOMPARE(CurrentAccount.autoLogin, 0);
}

void FormsTest::typingClearsOnlyTheMask()
{
    StoreRows({"a|" + QString::fromStdString(kDigestA) + "|0|2024-02-01 10:00:00"});
    LoginForm form("http://127.0.0.1:1");
    form.Open();
    QSignalSpy changed(&form, &LoginForm::fieldsChanged);
    form.AccountTyped("ab");
    QCOMPARE(form.Values().account, QString("ab"));
    QCOMPARE(form.Values().password, QString());
    QCOMPARE(changed.size(), 1);

    form.SetPassword("secret");
    form.AccountTyped("abc");
    QCOMPARE(form.Values().password, QString("secret"));
    QCOMPARE(changed.size(), 1);
}

void FormsTest::autoLoginBox_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("flagAfter"); // -1: no row
    QTest::addColumn<bool>("rememberAfter");
    QTest::newRow("ticked: stored at once, remember ticked") << true << true << 1 << true;
    QTest::newRow("unticked: stored at once, remember stays") << true << false << 0 << false;
    QTest::newRow("account not stored yet: nothing written") << false << true << -1 << true;
}

void FormsTest::autoLoginBox()
{
    QFETCH(bool, stored);
    QFETCH(bool, tick);
    QFETCH(int, flagAfter);
    QFETCH(bool, rememberAfter);
    if (stored)
        StoreRows({"demo||1|2024-01-01 10:00:00"});
    LoginForm form("http://127.0.0.1:1");
    form.Open();
    form.AccountTyped("demo");
    form.SetRemember(false);
    form.ClickAutoLogin(tick);

    std::vector<AccountStore::StoredAccount> rows;
    QVERIFY(AccountStore::ListAccounts(AccountStore::DatabasePath, rows));
    if (flagAfter < 0) {
        QVERIFY(rows.empty());
    } else {
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].autoLogin, flagAfter);
    }
    QCOMPARE(form.Values().remember, rememberAfter);
    QCOMPARE(form.Values().autoLogin, tick);
}

void FormsTest::startRefusesEmptyInput_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("no account") << ""
                                << "demo123" << OnlineMessages::kEmptyAccount;
    QTest::newRow("nothing at all") << ""
                                    << "" << OnlineMessages::kEmptyAccount;
    QTest::newRow("no password") << "demo"
                                 << "" << OnlineMessages::kEmptyPassword;
}

void FormsTest::startRefusesEmptyInput()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, message);
    LoginForm form("http://127.0.0.1:1");
    form.Open();
    form.AccountTyped(account);
    form.SetPassword(password);
    QString shown;
    QCOMPARE(form.Start(shown), LoginForm::StartResult::Refused);
    QCOMPARE(shown, message);
    QVERIFY(!form.IsBusy());
    QCOMPARE(CurrentAccount.accountName, QString());
}

void FormsTest::oneAttemptAtATime()
{
    StubHttpServer silent;
    QVERIFY(silent.Listen());
    LoginForm form(silent.BaseUrl());
    QSignalSpy failed(&form, &LoginForm::attemptFailed);
    form.Open();
    form.AccountTyped("demo");
    form.SetPassword("demo123");
    QString message;
    QCOMPARE(form.Start(message), LoginForm::StartResult::Started);
    QVERIFY(form.IsBusy());
    QCOMPARE(CurrentAccount.accountName, QString("demo"));
    QCOMPARE(CurrentAccount.passwordDigest,
             QString::fromStdString(Envelope::Md5HexUpper("demo123")));
    QTRY_COMPARE(silent.Requests(), 1);

    QCOMPARE(form.Start(message), LoginForm::StartResult::Busy);
    QTest::qWait(200);
    QCOMPARE(silent.Requests(), 1);

    // The service goes away without answering: the attempt ends saying so.
    silent.DropAll();
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), OnlineMessages::kSignInNetworkFailed);
    QVERIFY(!form.IsBusy());
    QVERIFY(!signedIn);
}

void FormsTest::percent_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<bool>("repaint");
    QTest::addColumn<int>("percent");
    QTest::newRow("no header yet") << qint64(0) << qint64(0) << false << 0;
    QTest::newRow("header read") << qint64(1000) << qint64(0) << true << 0;
    QTest::newRow("truncated") << qint64(1000) << qint64(339) << true << 33;
    QTest::newRow("just below the end") << qint64(1000) << qint64(999) << true << 99;
    QTest::newRow("complete") << qint64(1000) << qint64(1000) << true << 100;
    QTest::newRow("counters a moment apart") << qint64(1000) << qint64(1200) << true << 100;
    QTest::newRow("beyond 2 GiB") << qint64(6) * 1024 * 1024 * 1024
                                  << qint64(3) * 1024 * 1024 * 1024 << true << 50;
}

void FormsTest::percent()
{
    QFETCH(qint64, total);
    QFETCH(qint64, done);
    QFETCH(bool, repaint);
    QFETCH(int, percent);
    DownloadDisplay display;
    QCOMPARE(display.UpdatePercent(total, done), repaint);
    QCOMPARE(display.Percent(), percent);
    QCOMPARE(display.FillWidth(), percent * 5);
    QCOMPARE(display.PercentLine(), QStringLiteral("已下载 %1%").arg(percent));
}

void FormsTest::sizesAndSpeed_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QList<qint64>>("doneAtTicks"); // done bytes at each 500 ms tick
    QTest::addColumn<QString>("line");

    const qint64 mib = 1048576;
    QTest::newRow("first tick: no samples, speed 0")
        << 2 * mib << QList<qint64>{0} << "0.00MB/2.00MB - 下载速度 0.00KB/S";
    QTest::newRow("kilobytes a second")
        << 2 * mib << QList<qint64>{0, 51200} << "0.05MB/2.00MB - 下载速度 100.00KB/S";
    QTest::newRow("a megabyte a second exactly")
        << 2 * mib << QList<qint64>{0, mib / 2} << "0.50MB/2.00MB - 下载速度 1.00MB/S";
    QTest::newRow("steady: rate over the last two seconds")
        << qint64(13107200) << QList<qint64>{0, mib, 2 * mib, 3 * mib, 4 * mib, 5 * mib}
        << "5.00MB/12.50MB - 下载速度 2.00MB/S";
    QTest::newRow("stalled for two seconds")
        << qint64(13107200) << QList<qint64>{0, mib, mib, mib, mib, mib}
        << "1.00MB/12.50MB - 下载速度 0.00KB/S";
    QTest::newRow("beyond 2 GiB") << 5 * 1024 * mib << QList<qint64>{0}
                                  << "0.00MB/5120.00MB - 下载速度 0.00KB/S";
}

void FormsTest::sizesAndSpeed()
{
    QFETCH(qint64, total);
    QFETCH(QList<qint64>, doneAtTicks);
    QFETCH(QString, line);
    DownloadDisplay display;
    QCOMPARE(display.SizesLine(), QString("0.00MB/0.00MB - 下载速度 "));
    for (qint64 done : doneAtTicks)
        display.UpdateTexts(total, done);
    QCOMPARE(display.SizesLine(), line);
    QCOMPARE(display.Samples().size(), doneAtTicks.size());
    QCOMPARE(display.Samples().last(), QString::number(doneAtTicks.last()));
}

void FormsTest::finishedDownload_data()
{
    QTest::addColumn<QList<qint64>>("doneAtTicks"); // before the end
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("line");

    const qint64 mib = 1048576;
    QTest::newRow("quicker than a tick")
        << QList<qint64>{} << qint64(250) << "3.00MB/3.00MB - 下载速度 12.00MB/S";
    QTest::newRow("over a few ticks, the last ones idle")
        << QList<qint64>{0, 2 * mib, 3 * mib, 3 * mib} << qint64(1500)
        << "3.00MB/3.00MB - 下载速度 2.00MB/S";
    QTest::newRow("no time measured")
        << QList<qint64>{} << qint64(0) << "3.00MB/3.00MB - 下载速度 0.00KB/S";
}

// A fast link: the package is there before the ticks can see it arrive.
void FormsTest::finishedDownload()
{
    QFETCH(QList<qint64>, doneAtTicks);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, line);
    const qint64 total = 3 * 1048576;
    DownloadDisplay display;
    for (qint64 done : doneAtTicks)
        display.UpdateTexts(total, done);
    display.MarkDone(total, total, elapsedMs);
    QCOMPARE(display.Percent(), 100);
    QCOMPARE(display.SizesLine(), line);
    QCOMPARE(display.StatusText(), QString("下载完成"));
    // The ticks of the pause before the window ends change neither.
    display.UpdatePercent(total, total);
    display.UpdateTexts(total, total);
    display.UpdateTexts(total, total);
    QCOMPARE(display.SizesLine(), line);
    QCOMPARE(display.StatusText(), QString("下载完成"));
    QVERIFY(display.Done());
    QVERIFY(!display.Failed());
}

void FormsTest::statusLine()
{
    DownloadDisplay display;
    QCOMPARE(display.StatusText(), QString("正在下载升级包"));
    QStringList seen;
    for (int tick = 0; tick < 8; ++tick) {
        display.UpdateTexts(0, 0);
        seen.append(display.StatusText());
    }
    const QString s = "正在下载升级包";
    QCOMPARE(seen, (QStringList{s + " .", s + " . .", s + " . . .", s + " . . . .",
                                s + " . . . . .", s + " . . . . . .", s + " .", s + " . ."}));

    display.MarkFailed();
    display.UpdateTexts(0, 0);
    QCOMPARE(display.StatusText(), QString("升级包下载失败"));
    QVERIFY(display.Failed());
}

QTEST_GUILESS_MAIN(FormsTest)
#include "tst_forms.moc"
