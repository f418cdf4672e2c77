"""What the program meets beyond its LAN, served from a test host: the release feed over HTTPS and
the latency target's port. Runs inside the LAN's namespace; prints "ready" once every socket listens.

  lan_services.py --feed ADDR:PORT --cert PEM --key PEM --feed-file JSON --feed-path PATH
                  --latency ADDR:PORT --log FILE
"""

import argparse
import datetime
import http.server
import socket
import ssl
import sys
import threading


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--feed", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--feed-file", required=True)
    parser.add_argument("--feed-path", required=True)
    parser.add_argument("--latency", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    log_lock = threading.Lock()

    def log(line):
        stamp = datetime.datetime.now().strftime("%H:%M:%S.%f")[:-3]
        with log_lock, open(args.log, "a") as out:
            out.write(f"{stamp} {line}\n")

    class Feed(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            log(f"feed GET {self.path} user-agent={self.headers.get('User-Agent', '')}")
            if self.path != args.feed_path:
                self.send_error(404)
                return
            with open(args.feed_file, "rb") as feed:
                body = feed.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/json; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *_):
            pass

    host, port = args.feed.rsplit(":", 1)
    feed = http.server.ThreadingHTTPServer((host, int(port)), Feed)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    feed.socket = context.wrap_socket(feed.socket, server_side=True)
    threading.Thread(target=feed.serve_forever, daemon=True).start()

    # The latency sample only times a TCP connect: accept, note it, close.
    host, port = args.latency.rsplit(":", 1)
    latency = socket.create_server((host, int(port)), backlog=64)

    def accept_forever():
        while True:
            connection, peer = latency.accept()
            log(f"latency connect from {peer[0]}")
            connection.close()

    threading.Thread(target=accept_forever, daemon=True).start()
    print("ready", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    main()
