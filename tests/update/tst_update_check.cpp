#include "CNetworkClient.h"
#include "ProductInfo.h"
#include "QuietHost.h"
#include "ServicesProcess.h"
#include "UpdateCheck.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using Outcome = UpdateCheck::Result::Outcome;
Q_DECLARE_METATYPE(Outcome)

class UpdateCheckTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void replyRules_data();
    void replyRules();
    void requestUrl_data();
    void requestUrl();
    void markerFlag();
    void againstServices_data();
    void againstServices();
    void quietService_data();
    void quietService();
    void forcedMessage();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServicesProcess> m_services;
};

void UpdateCheckTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_services = std::make_unique<ServicesProcess>(m_dir.filePath("services"));
    QVERIFY(m_services->Start());
}

void UpdateCheckTest::replyRules_data()
{
    QTest::addColumn<int>("perform");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("transfer failed") << 7 << QByteArray(R"({"status":"1"})") << Outcome::NoUpdate;
    QTest::newRow("404") << 0 << QByteArray("404") << Outcome::NoUpdate;
    QTest::newRow("404 page") << 0 << QByteArray("404 Not Found") << Outcome::NoUpdate;
    QTest::newRow("not JSON") << 0 << QByteArray("status: 1") << Outcome::NoUpdate;
    QTest::newRow("status 0 wins over canupdate 0")
        << 0 << QByteArray(R"({"status":"0","canupdate":"0"})") << Outcome::NoUpdate;
    QTest::newRow("forced") << 0 << QByteArray(R"({"status":"1","canupdate":"0"})")
                            << Outcome::Forced;
    QTest::newRow("offered") << 0 << QByteArray(R"({"status":"1","canupdate":"1","updateurl":"x"})")
                             << Outcome::Offered;
    QTest::newRow("no canupdate offers")
        << 0 << QByteArray(R"({"status":"1"})") << Outcome::Offered;
    QTest::newRow("null canupdate offers")
        << 0 << QByteArray(R"({"status":"1","canupdate":null})") << Outcome::Offered;
    QTest::newRow("boolean status")
        << 0 << QByteArray(R"({"status":true,"canupdate":false})") << Outcome::Offered;
    QTest::newRow("numeric status")
        << 0 << QByteArray(R"({"status":1,"canupdate":"1"})") << Outcome::NoUpdate;
    QTest::newRow("array top level") << 0 << QByteArray(R"(["status"])") << Outcome::NoUpdate;
    // Read as the reply reader always read it: what follows the object, and repeated members
    // (the last wins), do not make a reply unreadable.
    QTest::newRow("text after the object")
        << 0 << QByteArray(R"({"status":"1"}<!--dbg-->)") << Outcome::Offered;
    QTest::newRow("repeated members")
        << 0 << QByteArray(R"({"status":"0","canupdate":"1","status":"1"})") << Outcome::Offered;
    QTest::newRow("comment") << 0 << QByteArray("{\"status\":\"1\", // x\n\"canupdate\":\"0\"}")
                             << Outcome::Forced;
    // A reply nested beyond the reader's stack limit is no reply, never an end of the program.
    QTest::newRow("nested 1,000 deep")
        << 0 << QByteArray(1000, '[') + QByteArray("\"status\"") << Outcome::NoUpdate;
    QTest::newRow("object nested 1,000 deep")
        << 0 << QByteArray(R"({"status":"1","x":)") + QByteArray(1000, '[') << Outcome::NoUpdate;
}

void UpdateCheckTest::replyRules()
{
    QFETCH(int, perform);
    QFETCH(QByteArray, body);
    QFETCH(Outcome, outcome);
    QCOMPARE(UpdateCheck::Evaluate(perform, body.toStdString()).outcome, outcome);
}

void UpdateCheckTest::requestUrl_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("url");
    QTest::newRow("program folder: the question as it always was")
        << int(InstallKind::Kind::ProgramFolder)
        << "http://h:1/dl.php?appid=18&appversion=1.0.2.0&ischeck=1";
    QTest::newRow("system package names its kind")
        << int(InstallKind::Kind::SystemPackage)
        << "http://h:1/dl.php?appid=18&appversion=1.0.2.0&ischeck=1&package=deb";
}

void UpdateCheckTest::requestUrl()
{
    QFETCH(int, kind);
    QFETCH(QString, url);
    QCOMPARE(QString::fromStdString(UpdateCheck::RequestUrl("http://h:1", 18, "1.0.2.0", 1,
                                                            InstallKind(InstallKind::Kind(kind)))),
             url);
}

void UpdateCheckTest::markerFlag()
{
    const std::string marker = UpdateCheck::MarkerFilePath(m_dir.path());
    QCOMPARE(UpdateCheck::CheckFlag(marker), 1);
    QFile file(QString::fromStdString(marker));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(UpdateCheck::CheckFlag(marker), 0);
    QVERIFY(file.remove());
}

void UpdateCheckTest::againstServices_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("nothing published") << QStringList{"unpublish"} << true << Outcome::NoUpdate;
    QTest::newRow("newer offered")
        << QStringList{"publish", "--version", "1.0.3.0"} << true << Outcome::Offered;
    QTest::newRow("newer forced") << QStringList{"publish", "--version", "1.0.10.0", "--forced"}
                                  << true << Outcome::Forced;
    QTest::newRow("same version") << QStringList{"publish", "--version", "1.0.2.0", "--forced"}
                                  << true << Outcome::NoUpdate;
    QTest::newRow("service down") << QStringList{"publish", "--version", "2.0"} << false
                                  << Outcome::NoUpdate;
}

void UpdateCheckTest::againstServices()
{
    QFETCH(QStringList, command);
    QFETCH(bool, reachable);
    QFETCH(Outcome, outcome);
    const QString package = m_dir.filePath("pkg.zip");
    QFile file(package);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PK");
    file.close();
    if (command.first() == "publish")
        command << "--package" << package;
    QCOMPARE(m_services->Run(command), 0);
    const UpdateCheck::Result result = UpdateCheck::CheckForUpdate(
        ProductInfo::kProductId, reachable ? m_services->BaseUrl() : DeadBaseUrl(),
        UpdateCheck::MarkerFilePath(m_dir.path()));
    QCOMPARE(result.outcome, outcome);
    if (outcome == Outcome::Offered) {
        QCOMPARE(QString::fromStdString(result.reply["newversion"].asString()), command.at(2));
        QCOMPARE(result.reply["updateurl"].asString(), m_services->BaseUrl() + "/packages/pkg.zip");
    }
}

void UpdateCheckTest::quietService_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("silent") << int(QuietHost::Kind::Silent) << false;
    QTest::newRow("unreachable") << int(QuietHost::Kind::Unreachable) << false;
    QTest::newRow("silent, cancelled") << int(QuietHost::Kind::Silent) << true;
}

// The start waits on the check: a service that never says a word is a failed check within
// seconds, not after the transfer's two minutes.
void UpdateCheckTest::quietService()
{
    QFETCH(int, kind);
    QFETCH(bool, cancel);
    const QuietHost host{QuietHost::Kind(kind)};
    QVERIFY(host.IsValid());
    std::atomic<bool> stop{false};
    std::thread canceller([&stop, cancel] {
        if (cancel) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop = true;
        }
    });
    QElapsedTimer elapsed;
    elapsed.start();
    const UpdateCheck::Result result =
        UpdateCheck::CheckForUpdate(ProductInfo::kProductId, host.BaseUrl(),
                                    UpdateCheck::MarkerFilePath(m_dir.path()), {}, &stop);
    const qint64 ms = elapsed.elapsed();
    canceller.join();
    QCOMPARE(result.outcome, Outcome::NoUpdate);
    QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
}

void UpdateCheckTest::forcedMessage()
{
    QCOMPARE(UpdateCheck::ForcedUpdateMessage("http://127.0.0.1:18080"),
             QStringLiteral("您的软件版本过低，为了保证您正常使用软件，请到Morvik官网 "
                            "http://127.0.0.1:18080 下载最新版本！"));
}

QTEST_GUILESS_MAIN(UpdateCheckTest)
#include "tst_update_check.moc"
