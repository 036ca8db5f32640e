#include "ServicesProcess.h"

#include <QDir>
#include <QRegularExpression>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ServicesProcess::ServicesProcess(QString dataDir)
    : m_dataDir(std::move(dataDir))
{
}

ServicesProcess::~ServicesProcess()
{
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(5000))
            m_server->kill();
        m_server->waitForFinished(5000);
    }
}

QString ServicesProcess::Program()
{
    return QDir(qEnvironmentVariable("QRVN_BIN_DIR")).filePath("qrvn-services");
}

bool ServicesProcess::Start()
{
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->start(Program(), {"serve", "--data", m_dataDir, "--listen", "127.0.0.1:0"});
    if (!m_server->waitForStarted(5000))
        return false;
    static const QRegularExpression line("listening on (http://127\\.0\\.0\\.1:\\d+)");
    QByteArray seen;
    while (m_server->waitForReadyRead(5000)) {
        seen += m_server->readAllStandardOutput();
        const auto match = line.match(QString::fromUtf8(seen));
        if (match.hasMatch()) {
            m_baseUrl = match.captured(1);
            return true;
        }
    }
    return false;
}

int ServicesProcess::Run(const QStringList& arguments, QByteArray* output) const
{
    QProcess process;
    QStringList args = arguments;
    args.insert(1, "--data");
    args.insert(2, m_dataDir);
    process.start(Program(), args);
    if (!process.waitForFinished(30000))
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::string DeadBaseUrl()
{
    // Bind a port and close it again: nothing listens there afterwards.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}
