#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <string>

// A loopback server for the answers the reference services never give: a silent service that
// takes the connection and never answers, a tampered sign-in reply, a download cut short or
// held half-way. It runs on the test's thread; the programs under test talk to it from their
// worker threads.
class StubHttpServer : public QObject {
public:
    enum class After {
        Close, // the answer is complete: close the connection
        Hold,  // keep the connection open (a held download)
    };

    StubHttpServer();

    bool Listen();
    std::string BaseUrl() const;

    // Every request gets these bytes once it has arrived in full; empty bytes: never answered.
    void Answer(QByteArray raw, After after = After::Close);
    // Writes to every held connection and closes them.
    void FinishHeld(const QByteArray& rest);
    // Closes every connection without a word.
    void DropAll();

    int Requests() const { return m_requests; }
    QByteArray LastRequest() const { return m_lastRequest; }

    // A complete response with a status line, a content length and a body.
    static QByteArray Response(const QByteArray& body, const QByteArray& status = "200 OK");

private:
    void OnReadable(QTcpSocket* socket);

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QByteArray m_answer;
    After m_after = After::Close;
    int m_requests = 0;
    QByteArray m_lastRequest;
};
