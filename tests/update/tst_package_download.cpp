#include "CHttpDownFile.h"
#include "CUpdateEntity.h"
#include "DownloadProgress.h"
#include "Gbk.h"
#include "ServicesProcess.h"
#include "UpdateCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Answers one connection with a scripted response and keeps the request it received.
class ScriptedServer {
public:
    explicit ScriptedServer(QByteArray response)
        : m_response(std::move(response))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    int Port() const { return m_port; }
    QByteArray Request()
    {
        m_thread.join();
        m_thread = std::thread([] {});
        return m_request;
    }

private:
    void Serve()
    {
        const int peer = ::accept(m_listener, nullptr, nullptr);
        if (peer < 0)
            return;
        char byte;
        while (!m_request.endsWith("\r\n\r\n") && ::recv(peer, &byte, 1, 0) == 1)
            m_request.append(byte);
        ::send(peer, m_response.constData(), size_t(m_response.size()), MSG_NOSIGNAL);
        ::shutdown(peer, SHUT_RDWR);
        ::close(peer);
    }

    QByteArray m_response;
    QByteArray m_request;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

QByteArray Body(int size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (char& c : body)
        c = char(QRandomGenerator::global()->bounded(256));
    return body;
}

} // namespace

class PackageDownloadTest : public QObject {
    Q_OBJECT
private slots:
    void splitAddress_data();
    void splitAddress();
    void statusLine_data();
    void statusLine();
    void contentLength_data();
    void contentLength();
    void requestLines();
    void scriptedAnswers_data();
    void scriptedAnswers();
    void uncreatableFile();
    void fromReferenceServer();
    void entityRecordsOnlyCompletePackages();
};

void PackageDownloadTest::splitAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::newRow("default port") << "http://HOST/dir/pkg.zip" << true << "HOST" << 80
                                  << "/dir/pkg.zip"
                                  << "pkg.zip";
    QTest::newRow("own port") << "http://HOST:8080/dir/pkg.zip" << true << "HOST" << 8080
                              << "/dir/pkg.zip"
                              << "pkg.zip";
    QTest::newRow("colon in path")
        << "http://host/a:b/pkg.zip" << true << "host" << 80 << "/a:b/pkg.zip"
        << "pkg.zip";
    QTest::newRow("ends in slash") << "http://host/dir/" << false << "" << 0 << ""
                                   << "";
    QTest::newRow("too short") << "http://" << false << "" << 0 << ""
                               << "";
    QTest::newRow("no path") << "http://host" << false << "" << 0 << ""
                             << "";
    QTest::newRow("empty port") << "http://host:/p.zip" << false << "" << 0 << ""
                                << "";
    QTest::newRow("port not a number") << "http://host:8x/p.zip" << false << "" << 0 << ""
                                       << "";
    QTest::newRow("port too big") << "http://host:70000/p.zip" << false << "" << 0 << ""
                                  << "";
    QTest::newRow("dot-dot name") << "http://host/a/.." << false << "" << 0 << ""
                                  << "";
    QTest::newRow("no host") << "http:///p.zip" << false << "" << 0 << ""
                             << "";
}

void PackageDownloadTest::splitAddress()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    const auto address = CHttpDownFile::SplitAddress(url.toStdString());
    QCOMPARE(address.has_value(), valid);
    if (!valid)
        return;
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, path);
    QFETCH(QString, file);
    QCOMPARE(QString::fromStdString(address->host), host);
    QCOMPARE(int(address->port), port);
    QCOMPARE(QString::fromStdString(address->path), path);
    QCOMPARE(QString::fromStdString(address->fileName), file);
}

void PackageDownloadTest::statusLine_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("ok");
    QTest::newRow("200 OK") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1") << true;
    QTest::newRow("200 without reason") << QByteArray("HTTP/1.0 200\r\nA: b") << true;
    QTest::newRow("302") << QByteArray("HTTP/1.1 302 Found\r\nLocation: /x") << false;
    QTest::newRow("200 OK only in a later line")
        << QByteArray("HTTP/1.1 404 Not Found\r\nX-Note: 200 OK") << false;
    QTest::newRow("2000") << QByteArray("HTTP/1.1 2000 OK") << false;
    QTest::newRow("no status line") << QByteArray("200 OK") << false;
    QTest::newRow("no code in the status line, 200 in the next")
        << QByteArray("HTTP/1.1\r\nContent-Length: 200") << false;
}

void PackageDownloadTest::statusLine()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, ok);
    QCOMPARE(CHttpDownFile::StatusIsOk(header.toStdString()), ok);
}

void PackageDownloadTest::contentLength_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<qint64>("length"); // -1: none
    QTest::newRow("usual") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1234") << 1234LL;
    QTest::newRow("lower case") << QByteArray("HTTP/1.1 200 OK\r\ncontent-length: 1234\r\nA: b")
                                << 1234LL;
    QTest::newRow("no blank") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length:98") << 98LL;
    QTest::newRow("several blanks") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: \t 7") << 7LL;
    QTest::newRow("above 4 GiB") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5000000000")
                                 << 5000000000LL;
    QTest::newRow("missing") << QByteArray("HTTP/1.1 200 OK\r\nA: b") << -1LL;
    QTest::newRow("other header's suffix")
        << QByteArray("HTTP/1.1 200 OK\r\nX-Original-Content-Length: 5") << -1LL;
    QTest::newRow("not a number") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: abc") << -1LL;
    QTest::newRow("overflow") << QByteArray(
                                     "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999")
                              << -1LL;
}

void PackageDownloadTest::contentLength()
{
    QFETCH(QByteArray, header);
    QFETCH(qint64, length);
    const auto value = CHttpDownFile::ContentLength(header.toStdString());
    QCOMPARE(value ? qint64(*value) : -1LL, length);
}

void PackageDownloadTest::requestLines()
{
    ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    QTemporaryDir dir;
    CHttpDownFile download;
    std::string localPath;
    QString message;
    QVERIFY(
        download.Download("http://127.0.0.1:" + std::to_string(server.Port()) + "/files/empty.zip",
                          dir.path().toStdString(), localPath, message));
    const QList<QByteArray> lines = server.Request().split('\n');
    QCOMPARE(lines.value(0), QByteArray("GET /files/empty.zip HTTP/1.1\r"));
    QCOMPARE(lines.value(1), QByteArray("Accept: */*\r"));
    QCOMPARE(lines.value(2), QByteArray("Accept-Encoding: gzip, deflate\r"));
    QCOMPARE(lines.value(3), QByteArray("Cache-Control: no-cache\r"));
    QCOMPARE(lines.value(4), QByteArray("Host: 127.0.0.1\r"));
    QVERIFY(lines.value(5).startsWith(
        "User-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; Trident/4.0; "
        "EmbeddedWB 14.52 from: "));
    QCOMPARE(lines.value(6), QByteArray("Connection: Keep-Alive\r"));
    QCOMPARE(lines.value(7), QByteArray("\r"));
    QCOMPARE(lines.size(), 9);
    QCOMPARE(QString::fromStdString(localPath), dir.filePath("empty.zip"));
    QCOMPARE(QFileInfo(dir.filePath("empty.zip")).size(), 0);
}

void PackageDownloadTest::scriptedAnswers_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("stored");
    const QByteArray body = Body(300000);
    QTest::newRow("whole body") << "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + body
                                << true << body;
    QTest::newRow("bytes after the body are not stored")
        << QByteArray("HTTP/1.1 200 OK\r\ncontent-length:5\r\n\r\nhelloEXTRA") << true
        << QByteArray("hello");
    QTest::newRow("302") << QByteArray("HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: "
                                       "0\r\n\r\n")
                         << false << QByteArray();
    QTest::newRow("short body") << "HTTP/1.1 200 OK\r\nContent-Length: 300001\r\n\r\n" + body
                                << false << QByteArray();
    QTest::newRow("missing length")
        << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body << false << QByteArray();
    QTest::newRow("header cut short")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << false << QByteArray();
    QTest::newRow("nothing at all") << QByteArray() << false << QByteArray();
    QTest::newRow("status line without a code")
        << "HTTP/1.1\r\nContent-Length: 200\r\n\r\n" + body.left(200) << false << QByteArray();
}

void PackageDownloadTest::scriptedAnswers()
{
    QFETCH(QByteArray, response);
    QFETCH(bool, ok);
    QFETCH(QByteArray, stored);
    ScriptedServer server(response);
    QTemporaryDir dir;
    // A stale file of the same name never survives, whatever the outcome.
    QFile stale(dir.filePath("pkg.zip"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    CHttpDownFile download;
    std::string localPath;
    QString message;
    const qint64 doneBefore = DownloadProgress.doneBytes;
    QCOMPARE(download.Download("http://127.0.0.1:" + std::to_string(server.Port()) + "/pkg.zip",
                               dir.path().toStdString(), localPath, message),
             ok);
    QVERIFY(message.isEmpty());
    QVERIFY(!download.IsConnected());
    QCOMPARE(QString::fromStdString(localPath), dir.filePath("pkg.zip"));
    QCOMPARE(QFile::exists(localPath.c_str()), ok);
    if (ok) {
        QFile file(dir.filePath("pkg.zip"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
        QCOMPARE(DownloadProgress.totalBytes.load(), qint64(stored.size()));
        QCOMPARE(DownloadProgress.doneBytes - doneBefore, qint64(stored.size()));
    }
}

void PackageDownloadTest::uncreatableFile()
{
    ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    CHttpDownFile download;
    std::string localPath;
    QString message;
    QVERIFY(!download.Download("http://127.0.0.1:" + std::to_string(server.Port()) + "/p.zip",
                               "/nonexistent/folder", localPath, message));
    QCOMPARE(message, QStringLiteral("HTTP下载[创建文件失败]!"));
    QVERIFY(!download.IsConnected());
}

void PackageDownloadTest::fromReferenceServer()
{
    QTemporaryDir dir;
    ServicesProcess services(dir.filePath("services"));
    QVERIFY(services.Start());
    const QByteArray body = Body(3 * 1048576 + 17);
    QFile package(dir.filePath("QRVN_1.0.3.0.zip"));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write(body);
    package.close();
    QCOMPARE(services.Run({"publish", "--version", "1.0.3.0", "--package", package.fileName()}), 0);
    QDir().mkpath(dir.filePath("download"));
    CHttpDownFile download;
    std::string localPath;
    QString message;
    QVERIFY(download.Download(services.BaseUrl() + "/packages/QRVN_1.0.3.0.zip",
                              dir.filePath("download").toStdString(), localPath, message));
    QFile got(QString::fromStdString(localPath));
    QVERIFY(got.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(got.readAll(), QCryptographicHash::Sha256),
             QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    QCOMPARE(DownloadProgress.totalBytes.load(), qint64(body.size()));
}

void PackageDownloadTest::entityRecordsOnlyCompletePackages()
{
    QTemporaryDir dir;
    ServicesProcess services(dir.filePath("services"));
    QVERIFY(services.Start());
    QFile package(dir.filePath("pkg.zip"));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write(Body(4096));
    package.close();
    QCOMPARE(services.Run({"publish", "--version", "9.0", "--package", package.fileName()}), 0);
    const auto check = UpdateCheck::CheckForUpdate(18, services.BaseUrl(),
                                                   UpdateCheck::MarkerFilePath(dir.path()));
    QCOMPARE(check.outcome, UpdateCheck::Result::Outcome::Offered);

    // The download folder has a Chinese name, so the record shows the GBK conversion.
    const QString downloads = dir.filePath("下载");
    QVERIFY(
        CUpdateEntity::RunFromReply(18, check.reply, downloads, dir.path(), {}).message.isEmpty());
    QFile record(dir.filePath("update.txt"));
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), Gbk::Encode(QString(downloads + "/pkg.zip")));
    record.close();
    QVERIFY(QFile::exists(downloads + "/pkg.zip"));

    // An empty address downloads nothing; a package that is gone records nothing.
    QVERIFY(record.remove());
    Json::Value empty = check.reply;
    empty["updateurl"] = "";
    QVERIFY(CUpdateEntity::RunFromReply(18, empty, downloads, dir.path(), {}).message.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("update.txt")));
    Json::Value gone = check.reply;
    gone["updateurl"] = services.BaseUrl() + "/packages/other.zip";
    QVERIFY(CUpdateEntity::RunFromReply(18, gone, downloads, dir.path(), {}).message.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("update.txt")));
    QVERIFY(!QFile::exists(downloads + "/other.zip"));
}

QTEST_GUILESS_MAIN(PackageDownloadTest)
#include "tst_package_download.moc"
