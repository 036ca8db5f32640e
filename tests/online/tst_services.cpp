#include "CNetworkClient.h"
#include "Envelope.h"
#include "ServicesProcess.h"

#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Clients that each send their request's head a line at a time, one line every two seconds,
// and never finish it.
class SlowClients {
public:
    SlowClients(int port, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            m_sockets.push_back(fd);
        }
        m_thread = std::thread([this] {
            SendToAll("GET / HTTP/1.1\r\n");
            for (int line = 0; !m_stop; ++line) {
                for (int i = 0; i < 20 && !m_stop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                SendToAll("X-Line-" + std::to_string(line) + ": slow\r\n");
            }
        });
    }
    ~SlowClients()
    {
        m_stop = true;
        m_thread.join();
        for (int fd : m_sockets)
            ::close(fd);
    }

private:
    void SendToAll(const std::string& text)
    {
        for (int fd : m_sockets)
            ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }

    std::vector<int> m_sockets;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

// The reference services refuse bad input with an error reply and keep serving.
class ServicesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void hostileRequests_data();
    void hostileRequests();
    void commandLine_data();
    void commandLine();
    void pagesOfTheSites_data();
    void pagesOfTheSites();
    void stopsCleanly();
    void slowClientsKeepNobodyWaiting();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServicesProcess> m_services;
};

void ServicesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_services = std::make_unique<ServicesProcess>(m_dir.filePath("data"));
    QCOMPARE(m_services->Run({"add-account", "demo", "demo123"}), 0);
    QVERIFY(m_services->Start());
}

void ServicesTest::hostileRequests_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("post");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    const auto hex = [](std::string_view key, const std::string& text) {
        return QByteArray::fromStdString(Envelope::EncryptToHex(key, text));
    };
    const QByteArray signIn = hex(Envelope::NOTICE_KEY, R"({"username":"demo","time":"x"})");
    QTest::newRow("sign-in under the wrong key")
        << "/clientlogin/"
        << "act=login&code=" + signIn << 400 << QByteArray("error");
    QTest::newRow("sign-in odd hex")
        << "/clientlogin/" << QByteArray("act=login&code=ABC") << 400 << QByteArray("error");
    QTest::newRow("sign-in no code")
        << "/clientlogin/" << QByteArray("act=login") << 400 << QByteArray("error");
    QTest::newRow("sign-in missing members")
        << "/clientlogin/"
        << "act=login&code=" + hex(Envelope::ACCOUNT_KEY, "{}") << 200 << QByteArray("404");
    QTest::newRow("sign-in JSON array")
        << "/clientlogin/"
        << "act=login&code=" + hex(Envelope::ACCOUNT_KEY, "[1,2]") << 400 << QByteArray("error");
    // Beyond the JSON reader's stack limit: refused like any broken envelope, and still serving.
    QTest::newRow("sign-in nested 1,000 deep")
        << "/clientlogin/"
        << "act=login&code=" + hex(Envelope::ACCOUNT_KEY, std::string(1000, '[')) << 400
        << QByteArray("error");
    QTest::newRow("feedback nested 1,000 deep")
        << "/index.php?do=universal_opinion"
        << "act=opinion&code=" + hex(Envelope::ACCOUNT_KEY, std::string(1000, '{') + "\"content\"")
        << 400 << QByteArray("error");
    QTest::newRow("huge body") << "/clientlogin/"
                               << "act=login&code=" + QByteArray(3 << 20, 'A') << 413
                               << QByteArray();
    QTest::newRow("start report, wrong key")
        << "/clientlogin/?act=applogin&code=" + QString::fromLatin1(signIn.left(16) + "00")
        << QByteArray() << 400 << QByteArray("error");
    QTest::newRow("unknown act") << "/clientlogin/?act=drop&code=00" << QByteArray() << 400
                                 << QByteArray("error");
    QTest::newRow("feedback not enciphered")
        << "/index.php?do=universal_opinion" << QByteArray("act=opinion&code=hello") << 400
        << QByteArray("error");
    QTest::newRow("feedback without content")
        << "/index.php?do=universal_opinion"
        << "act=opinion&code=" + hex(Envelope::ACCOUNT_KEY, R"({"contact":"x"})") << 400
        << QByteArray("error");
    QTest::newRow("path outside the packages")
        << "/packages/..%2Fservices.db" << QByteArray() << 404 << QByteArray();
    QTest::newRow("package not published")
        << "/packages/services.db" << QByteArray() << 404 << QByteArray("not found");
}

void ServicesTest::hostileRequests()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, post);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    CNetworkClient client;
    client.m_url = m_services->BaseUrl() + path.toStdString();
    client.SetPostData(post.toStdString());
    std::string reply;
    std::string headers;
    const int result = client.Perform(reply, headers);
    // The server may close the connection on a too-large body before curl has sent it all.
    if (!(status == 413 && result != 0)) {
        QCOMPARE(result, 0);
        QCOMPARE(client.ResponseCode, status);
    }
    if (!body.isEmpty())
        QCOMPARE(QByteArray::fromStdString(reply), body);

    // Still serving, and the accounts are intact.
    QByteArray listing;
    QCOMPARE(m_services->Run({"feedback"}, &listing), 0);
    QVERIFY(listing.contains("0 feedback item(s)"));
    client.m_url = m_services->BaseUrl() + "/dl.php?appid=18&appversion=1.0.2.0&ischeck=1";
    QCOMPARE(client.Perform(reply, headers), 0);
    QCOMPARE(reply, std::string("{\"status\":\"0\"}\n"));
}

void ServicesTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{"launch"} << 2;
    QTest::newRow("no data folder") << QStringList{"feedback"} << 2;
    QTest::newRow("account without password")
        << QStringList{"add-account", "--data", "D", "name"} << 2;
    QTest::newRow("publish without version")
        << QStringList{"publish", "--data", "D", "--package", "p.zip"} << 2;
    QTest::newRow("publish bad version")
        << QStringList{"publish", "--data", "D", "--version", "1.x", "--package", "p.zip"} << 2;
    QTest::newRow("publish missing package")
        << QStringList{"publish", "--data", "D", "--version", "1.0", "--package", "none.zip"} << 2;
    QTest::newRow("publish missing system package")
        << QStringList{"publish",
                       "--data",
                       "D",
                       "--version",
                       "1.0",
                       "--package",
                       QCoreApplication::applicationFilePath(),
                       "--deb",
                       "none.deb"}
        << 2;
    QTest::newRow("serve without listen") << QStringList{"serve", "--data", "D"} << 2;
    QTest::newRow("serve bad listen")
        << QStringList{"serve", "--data", "D", "--listen", "127.0.0.1:99999"} << 2;
    QTest::newRow("unknown option") << QStringList{"unpublish", "--data", "D", "--all"} << 2;
    QTest::newRow("unpublish") << QStringList{"unpublish", "--data", "D"} << 0;
}

void ServicesTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    arguments.replaceInStrings(QRegularExpression("^D$"), m_dir.filePath("cli"));
    QProcess process;
    process.start(ServicesProcess::Program(), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), status);
    if (status == 2) {
        const QByteArray error = process.readAllStandardError();
        QCOMPARE(error.count('\n'), 1);
        QVERIFY(error.startsWith("qrvn-services: "));
    }
}

void ServicesTest::pagesOfTheSites_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("lost password") << "/index.php?act=lostpassword"
                                   << "找回密码";
    QTest::newRow("register") << "/index.php?act=register&fromid="
                              << "用户注册";
    QTest::newRow("maker's site") << "/"
                                  << "Morvik";
}

void ServicesTest::pagesOfTheSites()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    CNetworkClient client;
    client.m_url = m_services->BaseUrl() + path.toStdString();
    std::string reply;
    std::string headers;
    QCOMPARE(client.Perform(reply, headers), 0);
    QCOMPARE(client.ResponseCode, 200);
    QVERIFY(QString::fromStdString(reply).contains("<title>" + title + "</title>"));
}

void ServicesTest::stopsCleanly()
{
    QProcess server;
    server.start(ServicesProcess::Program(),
                 {"serve", "--data", m_dir.filePath("stop"), "--listen", "127.0.0.1:0"});
    QVERIFY(server.waitForReadyRead(10000));
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
}

// Forty clients that take their time over their requests' heads: a plain request still gets its
// answer within a second, again and again while they stay.
void ServicesTest::slowClientsKeepNobodyWaiting()
{
    const std::string base = m_services->BaseUrl();
    SlowClients slow(std::stoi(base.substr(base.rfind(':') + 1)), 40);
    for (int round = 0; round < 4; ++round) {
        QTest::qWait(1000);
        CNetworkClient client;
        client.m_url = base + "/";
        client.m_connectTimeoutSeconds = 1;
        client.m_timeoutSeconds = 1;
        std::string reply;
        std::string headers;
        QCOMPARE(client.Perform(reply, headers), 0);
        QCOMPARE(client.ResponseCode, 200);
    }
}

QTEST_GUILESS_MAIN(ServicesTest)
#include "tst_services.moc"
