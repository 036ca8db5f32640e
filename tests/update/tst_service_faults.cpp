// The services as a user meets them: down, refusing, slow, answering garbage, cutting a reply in
// half, or sending a gigabyte. Every exchange of the program runs on the real code against the
// reference services through a proxy that deals out the fault; each ends with what the user is
// meant to see, and the client's memory stays bounded.
#include "AccountStore.h"
#include "CHttpDownFile.h"
#include "CNetworkClient.h"
#include "Envelope.h"
#include "Feedback.h"
#include "OnlineMessages.h"
#include "ServicesProcess.h"
#include "SignIn.h"
#include "UpdateCheck.h"
#include "UsageNotice.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

enum class Fault { None, Refuse, Slow, NotHttp, GarbageBody, Half, Gigabyte };

// Passes each connection on to the services and deals out its fault on the way back.
class FaultProxy {
public:
    FaultProxy(Fault fault, int upstreamPort)
        : m_fault(fault)
        , m_upstreamPort(upstreamPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 8);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~FaultProxy()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(port));
        return address;
    }

    static bool SendAll(int fd, const char* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    // One HTTP message: the header up to its blank line, then Content-Length bytes.
    static QByteArray ReadMessage(int fd)
    {
        QByteArray message;
        char byte;
        while (!message.endsWith("\r\n\r\n") && ::recv(fd, &byte, 1, 0) == 1)
            message.append(byte);
        const qsizetype at = message.toLower().indexOf("\ncontent-length:");
        qint64 length =
            at < 0 ? 0 : message.mid(at + 16).split('\r').first().trimmed().toLongLong();
        char buffer[65536];
        while (length > 0) {
            const ssize_t n =
                ::recv(fd, buffer, size_t(std::min<qint64>(length, sizeof buffer)), 0);
            if (n <= 0)
                break;
            message.append(buffer, n);
            length -= n;
        }
        return message;
    }

    static QByteArray Junk(qsizetype size)
    {
        QByteArray junk(size, Qt::Uninitialized);
        for (char& c : junk)
            c = char(QRandomGenerator::global()->bounded(256));
        return junk;
    }

    void Serve()
    {
        for (;;) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            Handle(client);
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
    }

    void Handle(int client)
    {
        if (m_fault == Fault::Refuse)
            return;
        const QByteArray request = ReadMessage(client);
        if (m_fault == Fault::NotHttp) {
            const QByteArray junk = Junk(2048).replace('\r', 'r').replace('\n', 'n');
            SendAll(client, junk.constData(), size_t(junk.size()));
            return;
        }
        if (m_fault == Fault::Gigabyte) {
            // A body of a gigabyte, or for the package download a header that never ends.
            const bool package = request.startsWith("GET /packages/");
            const QByteArray head = package ? QByteArray("HTTP/1.1 200 OK\r\n")
                                            : QByteArray("HTTP/1.1 200 OK\r\nContent-Length: "
                                                         "1073741824\r\n\r\n");
            QByteArray chunk(65536, package ? 'h' : '\0');
            SendAll(client, head.constData(), size_t(head.size()));
            for (qint64 sent = 0; sent < (qint64(1) << 30); sent += chunk.size()) {
                if (!SendAll(client, chunk.constData(), size_t(chunk.size())))
                    break;
            }
            return;
        }

        const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(m_upstreamPort);
        if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            !SendAll(upstream, request.constData(), size_t(request.size()))) {
            ::close(upstream);
            return;
        }
        QByteArray reply = ReadMessage(upstream);
        ::close(upstream);
        const qsizetype bodyAt = reply.indexOf("\r\n\r\n") + 4;
        switch (m_fault) {
        case Fault::Slow: {
            // The whole reply in about forty pieces over a second or two.
            const qsizetype piece = std::max<qsizetype>(16, reply.size() / 40);
            for (qsizetype at = 0; at < reply.size(); at += piece) {
                if (!SendAll(client, reply.constData() + at,
                             size_t(std::min(piece, reply.size() - at))))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            return;
        }
        case Fault::GarbageBody: {
            // A sound header of its own: the services' may announce a compressed body.
            const QByteArray junk = Junk(std::max<qsizetype>(64, reply.size() - bodyAt));
            reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                    QByteArray::number(junk.size()) + "\r\n\r\n" + junk;
            break;
        }
        case Fault::Half:
            reply.truncate(bodyAt + (reply.size() - bodyAt) / 2);
            break;
        default:
            break;
        }
        SendAll(client, reply.constData(), size_t(reply.size()));
    }

    Fault m_fault;
    int m_upstreamPort;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// The most memory the process has held so far, in KiB.
qint64 PeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

const QString kSignedIn = QStringLiteral("signed in");
const QString kStartId = QStringLiteral("start id");
const QString kNoStartId = QStringLiteral("no start id");
const QString kOffered = QStringLiteral("update offered");
const QString kNoUpdate = QStringLiteral("no update");
const QString kStored = QStringLiteral("package stored");
const QString kNotStored = QStringLiteral("nothing stored");

} // namespace

Q_DECLARE_METATYPE(Fault)

class ServiceFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exchange_data();
    void exchange();

private:
    QString Run(const QString& exchange, const std::string& baseUrl);

    QTemporaryDir m_dir;
    std::unique_ptr<ServicesProcess> m_services;
};

void ServiceFaultsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_services = std::make_unique<ServicesProcess>(m_dir.filePath("services"));
    QCOMPARE(m_services->Run({"add-account", "demo", "demo123"}), 0);
    QFile package(m_dir.filePath("pkg.zip"));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write(QByteArray(40000, 'P'));
    package.close();
    QCOMPARE(m_services->Run({"publish", "--version", "9.0", "--package", package.fileName()}), 0);
    QVERIFY(m_services->Start());
    QVERIFY(AccountStore::OpenAccountStore(m_dir.path()).isEmpty());
}

void ServiceFaultsTest::exchange_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("outcome"); // what the user is left with

    const QString network = OnlineMessages::kFeedbackNetworkError;
    const QString signInNetwork = OnlineMessages::kSignInNetworkFailed;
    const QString data = OnlineMessages::kFeedbackDataError;
    const struct {
        const char* name;
        Fault fault;
        bool down;
        QString signIn, start, feedback, update, download;
    } rows[] = {
        {"sound", Fault::None, false, kSignedIn, kStartId, OnlineMessages::kFeedbackAccepted,
         kOffered, kStored},
        {"down", Fault::None, true, signInNetwork, kNoStartId, network, kNoUpdate, kNotStored},
        {"refusing", Fault::Refuse, false, signInNetwork, kNoStartId, network, kNoUpdate,
         kNotStored},
        {"slow", Fault::Slow, false, kSignedIn, kStartId, OnlineMessages::kFeedbackAccepted,
         kOffered, kStored},
        {"no HTTP at all", Fault::NotHttp, false, signInNetwork, kNoStartId, network, kNoUpdate,
         kNotStored},
        // A well-formed reply of junk: the package download cannot tell a package from junk
        // (the updater refuses it when it cannot extract it).
        {"garbage body", Fault::GarbageBody, false, OnlineMessages::kCheckNetwork, kNoStartId, data,
         kNoUpdate, kStored},
        {"cut in half", Fault::Half, false, signInNetwork, kNoStartId, network, kNoUpdate,
         kNotStored},
        {"a gigabyte", Fault::Gigabyte, false, signInNetwork, kNoStartId, network, kNoUpdate,
         kNotStored},
    };
    for (const auto& row : rows) {
        const std::pair<const char*, QString> exchanges[] = {{"sign-in", row.signIn},
                                                             {"start report", row.start},
                                                             {"feedback", row.feedback},
                                                             {"update check", row.update},
                                                             {"package download", row.download}};
        for (const auto& [exchange, outcome] : exchanges)
            QTest::addRow("%s: %s", row.name, exchange)
                << row.fault << row.down << QString::fromLatin1(exchange) << outcome;
    }
}

QString ServiceFaultsTest::Run(const QString& exchange, const std::string& baseUrl)
{
    if (exchange == u"sign-in") {
        CurrentAccountRecord account;
        SignIn::BeginAttempt(account, u"demo", SignIn::DigestFor(u"demo123", {}));
        const SignIn::Attempt attempt = SignIn::SendRequest(baseUrl, account);
        if (attempt.result != SignIn::Attempt::Result::ReplyArrived)
            return attempt.message;
        const SignIn::ReplyOutcome outcome = SignIn::HandleReply(
            attempt.reply, attempt.nonce,
            {AccountStore::DatabasePath, u"demo"_qs, account.passwordDigest, true, false}, account);
        signedIn = false;
        return outcome.signedIn ? kSignedIn : outcome.message;
    }
    if (exchange == u"start report") {
        CNetworkClient client;
        return UsageNotice::SendStartNotification(client, baseUrl, "00:11:22:33:44:55", "1.0.2.0")
                       .empty()
                   ? kNoStartId
                   : kStartId;
    }
    if (exchange == u"feedback") {
        CNetworkClient client;
        return Feedback::Submit(client, baseUrl, {u"程序很好用"_qs, u"10000"_qs, 0},
                                {"Debian", "8GB", "64", "x86"}, "00:11:22:33:44:55")
            .message;
    }
    if (exchange == u"update check") {
        const auto result = UpdateCheck::CheckForUpdate(
            18, baseUrl, UpdateCheck::MarkerFilePath(m_dir.filePath("no-marker")));
        return result.outcome == UpdateCheck::Result::Outcome::Offered ? kOffered : kNoUpdate;
    }
    QTemporaryDir target;
    CHttpDownFile download;
    std::string localPath;
    QString message;
    const bool stored = download.Download(baseUrl + "/packages/pkg.zip",
                                          target.path().toStdString(), localPath, message);
    // Whatever the outcome, nothing half-written stays behind.
    if (QFile::exists(target.filePath("pkg.zip")) != stored)
        return QStringLiteral("a partial file was left");
    return stored ? kStored : kNotStored;
}

void ServiceFaultsTest::exchange()
{
    QFETCH(Fault, fault);
    QFETCH(bool, down);
    QFETCH(QString, exchange);
    QFETCH(QString, outcome);

    const int port = QString::fromStdString(m_services->BaseUrl()).section(u':', -1).toInt();
    FaultProxy proxy(fault, port);
    const qint64 peakBefore = PeakKiB();
    QCOMPARE(Run(exchange, down ? DeadBaseUrl() : proxy.BaseUrl()), outcome);
    // Replies are held in memory up to a bound far below a gigabyte.
    QVERIFY2(PeakKiB() - peakBefore < 100 * 1024,
             qPrintable(QStringLiteral("peak grew by %1 KiB").arg(PeakKiB() - peakBefore)));
}

QTEST_GUILESS_MAIN(ServiceFaultsTest)
#include "tst_service_faults.moc"
