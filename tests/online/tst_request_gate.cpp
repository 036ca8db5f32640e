#include "RequestGate.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// One piece of a request as a client sends it, and how long it then waits.
struct Piece {
    QByteArray bytes;
    int pauseMs = 0;
};
using Pieces = QList<Piece>;

int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything the server sends until it closes the connection (or 3 s pass).
QByteArray ReadToEnd(int fd)
{
    QByteArray all;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return all;
        all.append(buffer, got);
    }
    return all + "\n(still open)";
}

} // namespace

Q_DECLARE_METATYPE(Piece)

// The gate in front of a small server of the HTTP library, with short deadlines.
class RequestGateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void requests_data();
    void requests();
    void connectionsBeyondTheLimit();

private:
    httplib::Server m_inner;
    std::thread m_innerThread;
    std::unique_ptr<RequestGate> m_gate;
    std::thread m_gateThread;
    int m_port = 0;
};

void RequestGateTest::initTestCase()
{
    m_inner.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("hello " + req.get_header_value("Connection"), "text/plain");
    });
    m_inner.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "text/plain");
    });
    const int innerPort = m_inner.bind_to_any_port("127.0.0.1");
    QVERIFY(innerPort > 0);
    m_innerThread = std::thread([this] { m_inner.listen_after_bind(); });

    RequestGate::Limits limits;
    limits.headDeadline = std::chrono::milliseconds(400);
    limits.bodyDeadline = std::chrono::milliseconds(400);
    limits.maxHeadBytes = 1024;
    limits.maxBodyBytes = 100;
    limits.maxConnections = 3;
    const int listener = RequestGate::Listen("127.0.0.1", m_port, 16);
    QVERIFY(listener >= 0);
    QVERIFY(m_port > 0);
    m_gate = std::make_unique<RequestGate>(listener, innerPort, limits);
    m_gateThread = std::thread([this] { m_gate->Run(); });
}

void RequestGateTest::cleanupTestCase()
{
    m_gate->Stop();
    m_gateThread.join();
    m_gate.reset();
    m_inner.stop();
    m_innerThread.join();
}

void RequestGateTest::requests_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QByteArray>("body");

    // A client that is too slow sends nothing after the deadline: bytes arriving after the gate
    // has closed could reset the connection before its answer is read.
    const QByteArray get = "GET /hello HTTP/1.1\r\nHost: gate\r\n";
    QTest::newRow("whole request: passed on, the connection closes after the answer")
        << Pieces{{get + "\r\n"}} << QByteArray("HTTP/1.1 200 OK") << QByteArray("hello close");
    QTest::newRow("keep-alive asked for: one answer all the same")
        << Pieces{{get + "Connection: keep-alive\r\n\r\n"}} << QByteArray("HTTP/1.1 200 OK")
        << QByteArray("hello close");
    QTest::newRow("a second request on the connection is not taken")
        << Pieces{{get + "\r\n" + get + "\r\n"}} << QByteArray("HTTP/1.1 200 OK")
        << QByteArray("hello close");
    QTest::newRow("head in pieces within its deadline")
        << Pieces{{"GET /hel", 100}, {"lo HTTP/1.1\r\n", 100}, {"\r\n"}}
        << QByteArray("HTTP/1.1 200 OK") << QByteArray("hello close");
    QTest::newRow("head trickled past its deadline")
        << Pieces{{get, 150}, {"X-A: 1\r\n", 150}, {"X-B: 1\r\n", 150}}
        << QByteArray("HTTP/1.1 408 Request Timeout") << QByteArray("error");
    QTest::newRow("silent after connecting")
        << Pieces{} << QByteArray("HTTP/1.1 408 Request Timeout") << QByteArray("error");
    QTest::newRow("body in pieces within its deadline")
        << Pieces{{"POST /echo HTTP/1.1\r\nContent-Length: 6\r\n\r\nabc", 100}, {"def"}}
        << QByteArray("HTTP/1.1 200 OK") << QByteArray("abcdef");
    QTest::newRow("body trickled past its deadline")
        << Pieces{{"POST /echo HTTP/1.1\r\nContent-Length: 6\r\n\r\na", 250}, {"b", 250}}
        << QByteArray("HTTP/1.1 408 Request Timeout") << QByteArray("error");
    QTest::newRow("head too large")
        << Pieces{{get + "X-Big: " + QByteArray(2000, 'x') + "\r\n\r\n"}}
        << QByteArray("HTTP/1.1 431 Request Header Fields Too Large") << QByteArray("error");
    QTest::newRow("body too large")
        << Pieces{{"POST /echo HTTP/1.1\r\nContent-Length: 101\r\n\r\n"}}
        << QByteArray("HTTP/1.1 413 Payload Too Large") << QByteArray("error");
    QTest::newRow("body of unknown length")
        << Pieces{{"POST /echo HTTP/1.1\r\nTransfer-Encoding: "
                   "chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"}}
        << QByteArray("HTTP/1.1 411 Length Required") << QByteArray("error");
    QTest::newRow("two lengths")
        << Pieces{{"POST /echo HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"}}
        << QByteArray("HTTP/1.1 400 Bad Request") << QByteArray("error");
    QTest::newRow("a length that is no number")
        << Pieces{{"POST /echo HTTP/1.1\r\nContent-Length: -3\r\n\r\nabc"}}
        << QByteArray("HTTP/1.1 400 Bad Request") << QByteArray("error");
}

void RequestGateTest::requests()
{
    QFETCH(Pieces, pieces);
    QFETCH(QByteArray, statusLine);
    QFETCH(QByteArray, body);
    const int fd = Connect(m_port);
    QVERIFY(fd >= 0);
    for (const Piece& piece : pieces) {
        ::send(fd, piece.bytes.constData(), size_t(piece.bytes.size()), MSG_NOSIGNAL);
        QTest::qWait(piece.pauseMs);
    }
    const QByteArray answer = ReadToEnd(fd);
    ::close(fd);
    QVERIFY2(answer.startsWith(statusLine + "\r\n"), answer.constData());
    // The answer ends the connection: a reply without the rest would say "(still open)".
    QVERIFY2(answer.endsWith("\r\n\r\n" + body), answer.constData());
}

// Connections beyond the limit are turned away at once; once the deadlines have let the silent
// ones go, a request goes through again.
void RequestGateTest::connectionsBeyondTheLimit()
{
    QList<int> silent;
    for (int i = 0; i < 3; ++i)
        silent.append(Connect(m_port));
    QTest::qWait(100);
    const int turnedAway = Connect(m_port);
    QVERIFY(turnedAway >= 0);
    QVERIFY(ReadToEnd(turnedAway).startsWith("HTTP/1.1 503 Service Unavailable\r\n"));
    ::close(turnedAway);
    for (int fd : silent) {
        QVERIFY(ReadToEnd(fd).startsWith("HTTP/1.1 408"));
        ::close(fd);
    }
    const int fd = Connect(m_port);
    const QByteArray request = "GET /hello HTTP/1.1\r\n\r\n";
    ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    QVERIFY(ReadToEnd(fd).startsWith("HTTP/1.1 200 OK\r\n"));
    ::close(fd);
}

QTEST_GUILESS_MAIN(RequestGateTest)
#include "tst_request_gate.moc"
