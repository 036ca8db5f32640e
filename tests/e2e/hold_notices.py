# A stand-in for an account service that takes the usage notices (the start and end reports) and
# never answers them, while every other request reaches the reference services behind it.
# Usage: hold_notices.py LISTEN_PORT UPSTREAM_PORT
import socket
import sys
import threading

listen_port, upstream_port = int(sys.argv[1]), int(sys.argv[2])
held = []


def relay(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        for s in (source, target):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve(client):
    head = b""
    while b"\r\n\r\n" not in head:
        data = client.recv(65536)
        if not data:
            client.close()
            return
        head += data
    first = head.split(b"\r\n", 1)[0]
    if first.startswith(b"GET /clientlogin/?act=applogin") or first.startswith(
            b"GET /clientlogin/?act=appexit"):
        held.append(client)  # read, never answered
        return
    upstream = socket.create_connection(("127.0.0.1", upstream_port))
    upstream.sendall(head)
    threading.Thread(target=relay, args=(upstream, client), daemon=True).start()
    relay(client, upstream)


server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", listen_port))
server.listen(64)
print("holding notices on", listen_port, flush=True)
while True:
    connection, _ = server.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
