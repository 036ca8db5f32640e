#include "StubHttpServer.h"

#include <QHostAddress>
#include <QRegularExpression>

StubHttpServer::StubHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            m_sockets.append(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        }
    });
}

bool StubHttpServer::Listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

std::string StubHttpServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_server.serverPort());
}

void StubHttpServer::Answer(QByteArray raw, After after)
{
    m_answer = std::move(raw);
    m_after = after;
}

QByteArray StubHttpServer::Response(const QByteArray& body, const QByteArray& status)
{
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void StubHttpServer::OnReadable(QTcpSocket* socket)
{
    const QByteArray fresh = socket->readAll();
    if (socket->property("answered").toBool())
        return;
    const QByteArray seen = socket->property("seen").toByteArray() + fresh;
    socket->setProperty("seen", seen);
    const qsizetype end = seen.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    static const QRegularExpression length("content-length:\\s*(\\d+)",
                                           QRegularExpression::CaseInsensitiveOption);
    const auto match = length.match(QString::fromLatin1(seen.left(end)));
    const qsizetype body = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    if (seen.size() < end + 4 + body)
        return;
    socket->setProperty("answered", true);
    ++m_requests;
    m_lastRequest = seen;
    if (m_answer.isEmpty())
        return;
    socket->write(m_answer);
    socket->flush();
    if (m_after == After::Close)
        socket->disconnectFromHost();
}

void StubHttpServer::FinishHeld(const QByteArray& rest)
{
    for (const QPointer<QTcpSocket>& socket : m_sockets) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        socket->write(rest);
        socket->flush();
        socket->disconnectFromHost();
    }
}

void StubHttpServer::DropAll()
{
    for (const QPointer<QTcpSocket>& socket : m_sockets) {
        if (socket)
            socket->abort();
    }
    m_sockets.clear();
}
