#!/usr/bin/env python3
"""A logging HTTP proxy on 127.0.0.1 for the tests of the system proxy: forwards
each request it is sent (GET and HEAD in absolute form) to its origin with a
"Via" header, and remembers it.

  GET /log     (asked of the proxy itself) answers the requests forwarded so far,
               one "METHOD URL" a line, oldest first
The proxy writes its port to --port-file and stops by itself after --lifetime
seconds or when its parent process is gone.
"""
import argparse
import http.client
import http.server
import os
import socketserver
import threading
import urllib.parse

from server_lifetime import publish_port, stop_when_done

LOG = []
LOG_LOCK = threading.Lock()
HOP_BY_HOP = {"connection", "proxy-connection", "keep-alive", "proxy-authorization", "proxy-authenticate",
              "te", "trailers", "transfer-encoding", "upgrade"}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        if os.environ.get("KQ_SERVER_LOG"):
            super().log_message(fmt, *args)

    def do_GET(self):
        self.forward()

    def do_HEAD(self):
        self.forward()

    def own_request(self, url):
        return not url.netloc or url.netloc == "127.0.0.1:%d" % self.server.server_address[1]

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def forward(self):
        url = urllib.parse.urlsplit(self.path)
        if self.own_request(url):
            if url.path == "/log":
                with LOG_LOCK:
                    body = "".join(line + "\n" for line in LOG).encode()
                return self.answer(200, body)
            return self.answer(404, b"not a proxied request\n")
        if url.scheme != "http":
            return self.answer(501, b"only http is proxied\n")
        with LOG_LOCK:
            LOG.append("%s %s" % (self.command, self.path))
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_BY_HOP}
        headers["Via"] = "1.1 kq-test-proxy"
        target = url.path + ("?" + url.query if url.query else "")
        try:
            upstream = http.client.HTTPConnection(url.hostname, url.port or 80, timeout=120)
            upstream.request(self.command, target or "/", headers=headers)
            response = upstream.getresponse()
        except OSError:
            return self.answer(502, b"the origin cannot be reached\n")
        self.send_response(response.status, response.reason)
        length = response.getheader("Content-Length")
        for k, v in response.getheaders():
            if k.lower() not in HOP_BY_HOP:
                self.send_header(k, v)
        if length is None:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.send_header("Via", "1.1 kq-test-proxy")
        self.end_headers()
        try:
            while self.command != "HEAD":
                piece = response.read1(65536)
                if not piece:
                    break
                self.wfile.write(piece)
        except OSError:
            self.close_connection = True
        upstream.close()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--lifetime", type=int, default=3600)
    args = ap.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    publish_port(args.port_file, server.server_address[1])
    stop_when_done(args.lifetime, server.shutdown)
    server.serve_forever()


if __name__ == "__main__":
    main()
