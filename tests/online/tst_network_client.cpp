#include "CNetworkClient.h"
#include "QuietHost.h"
#include "ServicesProcess.h"

#include <curl/curl.h>
#include <httplib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

// A small in-process server whose routes report what the client sent.
class NetworkClientTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void postThenGet();
    void requestHeaders();
    void redirectsLeaveLastHeaderBlock();
    void errorStatusIsNotAFailure();
    void noRequestWithoutUrl();
    void transferFailureKeepsResponseCode();
    void quietServices_data();
    void quietServices();
    void slowButAnsweringServiceIsWaitedFor();
    void cookieFilter_data();
    void cookieFilter();
    void trimHeaders_data();
    void trimHeaders();
    void cookieFileOnlyWhenAsked();
    void httpsSkipsCertificateCheck_data();
    void httpsSkipsCertificateCheck();

private:
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

void NetworkClientTest::initTestCase()
{
    m_server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("GET " + req.body, "text/plain");
    });
    m_server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("POST " + req.get_header_value("Content-Type") + " " + req.body,
                        "text/plain");
    });
    m_server.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
        std::string out;
        for (const char* name : {"User-Agent", "Accept", "Accept-Language", "DNT", "Connection",
                                 "x-requested-with", "is_xhr", "is_referer", "Referer", "Expect"})
            out += std::string(name) + "=" + req.get_header_value(name) + "\n";
        res.set_content(out, "text/plain");
    });
    m_server.Get("/hop1", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/hop2");
    });
    m_server.Get("/hop2", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/final");
    });
    m_server.Get("/final", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Final", "yes");
        res.set_content("arrived", "text/plain");
    });
    m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("404", "text/plain");
    });
    // Five bytes, one every 400 ms.
    m_server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 5) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return sink.write("x", 1);
        });
    });
    m_server.Get("/cookies", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "sid=abc; Path=/");
        res.set_content("ok", "text/plain");
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    QVERIFY(m_port > 0);
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
}

void NetworkClientTest::cleanupTestCase()
{
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

void NetworkClientTest::postThenGet()
{
    CNetworkClient client;
    client.m_url = Url("/echo");
    client.SetPostData("act=login&code=ABCDEF");
    std::string body = "stale";
    std::string headers = "stale";
    QCOMPARE(client.Perform(body, headers), 0);
    QCOMPARE(body, std::string("POST application/x-www-form-urlencoded act=login&code=ABCDEF"));
    QVERIFY(client.PostData().empty());
    // The same instance without new post data sends a GET.
    QCOMPARE(client.Perform(body, headers), 0);
    QCOMPARE(body, std::string("GET "));
    QCOMPARE(client.ResponseCode, 200);
}

void NetworkClientTest::requestHeaders()
{
    CNetworkClient client;
    client.m_url = Url("/headers");
    std::string body;
    std::string headers;
    QCOMPARE(client.Perform(body, headers), 0);
    const std::string expected =
        "User-Agent=Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko\n"
        "Accept=text/html, application/xhtml+xml, */*\n"
        "Accept-Language=zh-CN\n"
        "DNT=1\n"
        "Connection=keep-alive\n"
        "x-requested-with=XMLHttpRequest\n"
        "is_xhr=1\n"
        "is_referer=https://www.baidu.com/index.php?tn=baidu&ch=2\n"
        "Referer=" +
        Url("/headers") +
        "\n"
        "Expect=\n";
    QCOMPARE(body, expected);
    client.m_referer = "http://example.invalid/from";
    QCOMPARE(client.Perform(body, headers), 0);
    QVERIFY(body.find("Referer=http://example.invalid/from\n") != std::string::npos);
}

void NetworkClientTest::redirectsLeaveLastHeaderBlock()
{
    CNetworkClient client;
    client.m_url = Url("/hop1");
    std::string body;
    std::string headers;
    QCOMPARE(client.Perform(body, headers), 0);
    QCOMPARE(body, std::string("arrived"));
    QVERIFY2(headers.rfind("HTTP/1.1 200", 0) == 0, headers.c_str());
    QVERIFY(headers.find("X-Final: yes") != std::string::npos);
    QVERIFY(headers.find("302") == std::string::npos);
    QVERIFY(headers.find("\r\n\r\n") == std::string::npos);
    QVERIFY(headers.size() >= 2 && headers.substr(headers.size() - 2) != "\r\n");
}

void NetworkClientTest::errorStatusIsNotAFailure()
{
    CNetworkClient client;
    client.m_url = Url("/missing");
    std::string body;
    std::string headers;
    QCOMPARE(client.Perform(body, headers), 0);
    QCOMPARE(client.ResponseCode, 404);
    QCOMPARE(body, std::string("404"));
}

void NetworkClientTest::noRequestWithoutUrl()
{
    CNetworkClient client;
    client.SetPostData("kept");
    std::string body = "x";
    std::string headers = "y";
    QCOMPARE(client.Perform(body, headers), -1);
    QCOMPARE(client.PostData(), std::string("kept"));
    QVERIFY(body.empty() && headers.empty());
    QCOMPARE(client.ResponseCode, -1);
}

void NetworkClientTest::transferFailureKeepsResponseCode()
{
    CNetworkClient client;
    client.m_url = Url("/echo");
    std::string body;
    std::string headers;
    QCOMPARE(client.Perform(body, headers), 0);
    client.m_url = DeadBaseUrl() + "/";
    client.SetPostData("lost");
    QVERIFY(client.Perform(body, headers) != 0);
    QCOMPARE(client.ResponseCode, 200);
    QVERIFY(client.PostData().empty());
}

void NetworkClientTest::quietServices_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<long>("silenceSeconds");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("result");

    const int silent = int(QuietHost::Kind::Silent);
    const int unreachable = int(QuietHost::Kind::Unreachable);
    QTest::newRow("unreachable: connecting gives up")
        << unreachable << 0L << false << int(CURLE_OPERATION_TIMEDOUT);
    QTest::newRow("silent, with a silence limit")
        << silent << 1L << false << int(CURLE_OPERATION_TIMEDOUT);
    QTest::newRow("silent, cancelled") << silent << 0L << true << int(CURLE_ABORTED_BY_CALLBACK);
    QTest::newRow("unreachable, cancelled")
        << unreachable << 0L << true << int(CURLE_ABORTED_BY_CALLBACK);
}

// A service that cannot be reached, or never says a word, ends the request long before the
// transfer's limit (kept at a minute here, so a run that waits for it fails clearly).
void NetworkClientTest::quietServices()
{
    QFETCH(int, kind);
    QFETCH(long, silenceSeconds);
    QFETCH(bool, cancel);
    QFETCH(int, result);
    QuietHost host{QuietHost::Kind(kind)};
    QVERIFY(host.IsValid());
    CNetworkClient client;
    client.m_url = host.BaseUrl() + "/";
    client.m_timeoutSeconds = 60;
    client.m_silenceSeconds = silenceSeconds;
    std::atomic<bool> stop{false};
    if (cancel)
        client.m_cancel = &stop;
    std::thread canceller([&stop, cancel] {
        if (!cancel)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    QElapsedTimer elapsed;
    elapsed.start();
    std::string body;
    std::string headers;
    const int got = client.Perform(body, headers);
    const qint64 ms = elapsed.elapsed();
    canceller.join();
    QCOMPARE(got, result);
    QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
}

void NetworkClientTest::slowButAnsweringServiceIsWaitedFor()
{
    // Bytes now and then are an answer, however slow: the silence limit does not end it.
    CNetworkClient client;
    client.m_url = Url("/trickle");
    client.m_silenceSeconds = 1;
    std::string body;
    std::string headers;
    QCOMPARE(client.Perform(body, headers), 0);
    QCOMPARE(body, std::string("xxxxx"));
}

void NetworkClientTest::cookieFilter_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("kept");
    QTest::newRow("plain line kept") << "a.com\tFALSE\t/\tFALSE\t0\tsid\tabc\n"
                                     << "a.com\tFALSE\t/\tFALSE\t0\tsid\tabc\n";
    QTest::newRow("http-only prefix removed") << "#HttpOnly_a.com\tFALSE\t/\tFALSE\t0\tk\tv\n"
                                              << "a.com\tFALSE\t/\tFALSE\t0\tk\tv\n";
    QTest::newRow("deleted value dropped") << "a.com\tFALSE\t/\tFALSE\t0\tk\tdeleted\n"
                                           << "";
    QTest::newRow("NLI inside a word dropped") << "a.com\tFALSE\t/\tFALSE\t0\tONLINE\tv\n"
                                               << "";
    QTest::newRow("null and undefined dropped") << "x\tnull\ny\tundefined\n"
                                                << "";
    QTest::newRow("empty quotes dropped") << "k\t\"\"\nok\n"
                                          << "ok\n";
    QTest::newRow("only the prefix") << "#HttpOnly_\nz\n"
                                     << "z\n";
}

void NetworkClientTest::cookieFilter()
{
    QFETCH(QString, list);
    QFETCH(QString, kept);
    QCOMPARE(QString::fromStdString(CNetworkClient::FilterCookieLines(list.toStdString())), kept);
}

void NetworkClientTest::trimHeaders_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("single block") << "HTTP/1.1 200 OK\r\nA: 1\r\n\r\n"
                                  << "HTTP/1.1 200 OK\r\nA: 1";
    QTest::newRow("after redirect")
        << "HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\nHTTP/1.1 200 OK\r\nB: 2\r\n\r\n"
        << "HTTP/1.1 200 OK\r\nB: 2";
    QTest::newRow("shorter than four") << "ab"
                                       << "";
}

void NetworkClientTest::trimHeaders()
{
    QFETCH(QString, raw);
    QFETCH(QString, trimmed);
    std::string headers = raw.toStdString();
    CNetworkClient::TrimHeaders(headers);
    QCOMPARE(QString::fromStdString(headers), trimmed);
}

namespace {
std::string g_handedCookies;
void RememberCookies(std::string text)
{
    g_handedCookies = std::move(text);
}
} // namespace

void NetworkClientTest::cookieFileOnlyWhenAsked()
{
    QTemporaryDir dir;
    CNetworkClient client;
    client.m_url = Url("/cookies");
    client.CookieCallback = &RememberCookies;
    std::string body;
    std::string headers;
    QCOMPARE(client.Perform(body, headers), 0);
    QVERIFY(g_handedCookies.empty());

    client.CookieFile = dir.filePath("cookies.txt").toStdString();
    client.CookieLines = "127.0.0.1\tFALSE\t/\tFALSE\t0\told\tdeleted\n";
    QCOMPARE(client.Perform(body, headers), 0);
    QVERIFY2(g_handedCookies.find("\tsid\tabc\n") != std::string::npos, g_handedCookies.c_str());
    QVERIFY(g_handedCookies.find("deleted") == std::string::npos);
    QFile file(dir.filePath("cookies.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toStdString(), g_handedCookies);
}

void NetworkClientTest::httpsSkipsCertificateCheck_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("lower case") << "https";
    QTest::newRow("capitals") << "HTTPS";
    QTest::newRow("mixed case") << "Https";
}

void NetworkClientTest::httpsSkipsCertificateCheck()
{
    QFETCH(QString, scheme);
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty())
        QSKIP("openssl command not installed");
    // A self-signed certificate: a transfer only succeeds when checks are off.
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem");
    const QString key = dir.filePath("key.pem");
    QCOMPARE(
        QProcess::execute(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                    "-out", cert, "-days", "1", "-subj", "/CN=qrvn.test"}),
        0);
    httplib::SSLServer server(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    QVERIFY(server.is_valid());
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&server] { server.listen_after_bind(); });

    CNetworkClient client;
    client.m_url = scheme.toStdString() + "://127.0.0.1:" + std::to_string(port) + "/";
    std::string body;
    std::string headers;
    const int result = client.Perform(body, headers);
    server.stop();
    thread.join();
    QCOMPARE(result, 0);
    QCOMPARE(body, std::string("secure"));
}

QTEST_GUILESS_MAIN(NetworkClientTest)
#include "tst_network_client.moc"
