"""The outside services the program meets, made real and local. Started in the LAN's namespace for
the release feed (HTTPS) and the latency target's port, and in the PC's for the local back-end on
loopback. Prints "ready" once every socket listens; notes each request or connect in the log.

  services.py --log FILE [--feed ADDR:PORT --cert PEM --key PEM --feed-file JSON --feed-path PATH]
              [--latency ADDR:PORT] [--backend ADDR:PORT --backend-path PATH]
"""

import argparse
import datetime
import http.server
import socket
import ssl
import sys
import threading


def split_address(text):
    host, port = text.rsplit(":", 1)
    return host, int(port)


class Log:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def __call__(self, line):
        stamp = datetime.datetime.now().strftime("%H:%M:%S.%f")[:-3]
        with self.lock, open(self.path, "a") as out:
            out.write(f"{stamp} {line}\n")


def serve_http(address, log, service, routes, tls=None):
    """Answers GET for the paths in `routes` (path -> function giving the JSON body), 404 otherwise."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            log(f"{service} GET {self.path} user-agent={self.headers.get('User-Agent', '')}")
            body_of = routes.get(self.path)
            status, body = (200, body_of()) if body_of else (404, b'{"detail": "not found"}')
            self.send_response(status)
            self.send_header("Content-Type", "application/json; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *_):
            pass

    server = http.server.ThreadingHTTPServer(split_address(address), Handler)
    if tls is not None:
        server.socket = tls.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()


def accept_connects(address, log):
    """The latency sample only times a TCP connect: accept, note it, close."""
    listener = socket.create_server(split_address(address), backlog=64)

    def accept_forever():
        while True:
            connection, peer = listener.accept()
            log(f"latency connect from {peer[0]}")
            connection.close()

    threading.Thread(target=accept_forever, daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--feed")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--feed-file")
    parser.add_argument("--feed-path")
    parser.add_argument("--latency")
    parser.add_argument("--backend")
    parser.add_argument("--backend-path")
    args = parser.parse_args()
    log = Log(args.log)

    if args.feed:
        def feed():
            with open(args.feed_file, "rb") as published:
                return published.read()

        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(args.cert, args.key)
        serve_http(args.feed, log, "feed", {args.feed_path: feed}, tls)
    if args.latency:
        accept_connects(args.latency, log)
    if args.backend:
        # An idle back-end knows no devices.
        serve_http(args.backend, log, "backend", {args.backend_path: lambda: b"[]"})
    print("ready", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    main()
