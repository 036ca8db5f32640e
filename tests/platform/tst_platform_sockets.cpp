#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "TcpSocket.h"

#include <doctest.h>

#include <string>
#include <thread>

using platform::TcpSocket;

namespace {

// Reads until length bytes came or the connection ends.
std::string ReceiveAll(TcpSocket& socket, std::size_t length)
{
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < length) {
        const std::ptrdiff_t n = socket.Receive(buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// A connection on loopback: the client's end with its time-out, and the listener's end.
struct LoopbackPair {
    explicit LoopbackPair(int timeoutMs)
    {
        REQUIRE(listener.ListenOnLoopback());
        REQUIRE(client.Connect("127.0.0.1", listener.LocalPort(), timeoutMs));
        peer = listener.Accept();
        REQUIRE(peer.IsOpen());
    }

    TcpSocket listener;
    TcpSocket client;
    TcpSocket peer;
};

} // namespace

TEST_CASE("bytes make a round trip on loopback, by address and by name")
{
    TcpSocket listener;
    REQUIRE(listener.ListenOnLoopback());
    REQUIRE(listener.LocalPort() != 0);
    std::string payload;
    for (int i = 0; payload.size() < 300000; ++i)
        payload += "主词+地域 " + std::to_string(i) + "\r\n";

    for (const char* host : {"127.0.0.1", "localhost"}) {
        CAPTURE(host);
        std::thread echo([&] {
            TcpSocket peer = listener.Accept();
            const std::string got = ReceiveAll(peer, payload.size());
            peer.SendAll(got.data(), got.size());
        });
        TcpSocket client;
        REQUIRE(client.Connect(host, listener.LocalPort(), 10000));
        CHECK(client.SendAll(payload.data(), payload.size()));
        CHECK(ReceiveAll(client, payload.size()) == payload);
        echo.join();
        // The peer is gone: the end of the stream, not an error.
        char byte;
        CHECK(client.Receive(&byte, 1) == 0);
    }
}

TEST_CASE("a silent peer makes the receive time out")
{
    LoopbackPair pair(300);
    char byte;
    CHECK(pair.client.Receive(&byte, 1) == -1);
    CHECK(pair.client.LastError() == TcpSocket::Error::TimedOut);
    // The connection still works after the time-out.
    CHECK(pair.peer.SendAll("x", 1));
    CHECK(pair.client.Receive(&byte, 1) == 1);
    CHECK(byte == 'x');
}

TEST_CASE("a closed port and an unknown name fail with their own errors")
{
    TcpSocket listener;
    REQUIRE(listener.ListenOnLoopback());
    const std::uint16_t port = listener.LocalPort();
    listener.Close();
    CHECK_FALSE(listener.IsOpen());

    TcpSocket client;
    CHECK_FALSE(client.Connect("127.0.0.1", port, 5000));
    CHECK(client.LastError() == TcpSocket::Error::Refused);
    CHECK(client.LastErrorCode() != 0);
    CHECK_FALSE(client.IsOpen());

    CHECK_FALSE(client.Connect("no-such-host.invalid", port, 5000));
    CHECK(client.LastError() == TcpSocket::Error::NameNotFound);
    CHECK_FALSE(client.IsOpen());
}

TEST_CASE("a socket keeps working when it is moved, and closes once")
{
    LoopbackPair pair(5000);
    TcpSocket moved = std::move(pair.client);
    CHECK_FALSE(pair.client.IsOpen());
    pair.client.Close();
    CHECK(moved.SendAll("ok", 2));
    CHECK(ReceiveAll(pair.peer, 2) == "ok");
    moved = TcpSocket();
    char byte;
    CHECK(pair.peer.Receive(&byte, 1) == 0);
}
