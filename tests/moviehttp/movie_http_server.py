#!/usr/bin/env python3
"""HTTP server for the tests of the movie's HTTP loads.

Usage: movie_http_server.py ADDRESS PORT [--policy all|none|only-site|garbage|huge]
Listens on ADDRESS:PORT (PORT 0: any), prints "port N", then a line "METHOD PATH" per request.
  GET /crossdomain.xml   the policy: all allows every domain; only-site names one site; none: 404;
                         garbage is no XML; huge is over 64 KiB
  GET /bytes/N           N bytes, byte i = (i * 7 + (i >> 8)) & 255, as application/octet-stream
  GET /status/CODE       that status with the body "page CODE"
  GET /redirect/CODE?ADDRESS   CODE (301, 302, 303, 307, 308) to ADDRESS
  GET /headers           the request's header lines as the body
  GET /hold/ID           prints "held ID CONCURRENT", answers once a line "release" came on stdin
  POST /redirect/CODE?ADDRESS  as the GET
  POST /echo             the request's body, with its content type; "X-Echo-Method" names the method
Exits when stdin closes.
"""
import http.server
import os
import sys
import threading

policy = "none"
state = threading.Condition()
held = 0
permits = 0
print_lock = threading.Lock()


def emit(line):
    with print_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


patterns = {}


def pattern(size):
    # Built once per size: a generator over 16 MiB takes seconds.
    if size not in patterns:
        ramp = bytes(((i * 7) + (i >> 8)) & 255 for i in range(min(size, 65536)))
        whole = bytearray()
        for block in range(0, size, 65536):
            # Byte i depends on i >> 8, so each 64 KiB block differs from the first by a constant.
            shift = (block >> 8) & 255
            whole += bytes((b + shift) & 255 for b in ramp[:min(65536, size - block)]) \
                if shift else ramp[:min(65536, size - block)]
        patterns[size] = bytes(whole)
    return patterns[size]


POLICIES = {
    "all": b'<?xml version="1.0"?>\n<cross-domain-policy>\n'
           b'  <allow-access-from domain="*"/>\n</cross-domain-policy>\n',
    "only-site": b'<cross-domain-policy><allow-access-from domain="www.example.com"/>'
                 b'</cross-domain-policy>',
    "garbage": b"this is no policy",
    "huge": b"<cross-domain-policy>" + b" " * (70 * 1024) +
            b'<allow-access-from domain="*"/></cross-domain-policy>',
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, extra=()):
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        global held, permits
        emit("GET " + self.path)
        path, _, query = self.path.partition("?")
        parts = path.split("/", 2)
        kind = parts[1] if len(parts) > 1 else ""
        rest = parts[2] if len(parts) > 2 else ""
        if path == "/crossdomain.xml" and policy in POLICIES:
            self.answer(200, POLICIES[policy], [("Content-Type", "text/x-cross-domain-policy")])
        elif kind == "bytes":
            self.answer(200, pattern(int(rest)), [("Content-Type", "application/octet-stream")])
        elif kind == "status":
            self.answer(int(rest), b"page " + rest.encode())
        elif kind == "redirect":
            self.answer(int(rest), b"moved", [("Location", query)])
        elif kind == "headers":
            lines = "".join("%s: %s\n" % item for item in self.headers.items())
            self.answer(200, lines.encode())
        elif kind == "hold":
            with state:
                held += 1
                emit("held %s %d" % (rest, held))
                state.wait_for(lambda: permits > 0)
                permits -= 1
                held -= 1
            self.answer(200, b"released " + rest.encode())
        else:
            self.answer(404, b"unknown path")

    def do_POST(self):
        emit("POST " + self.path)
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path.startswith("/redirect/"):
            path, _, query = self.path.partition("?")
            self.answer(int(path.split("/")[2]), b"moved", [("Location", query)])
        elif self.path == "/echo":
            self.answer(200, body, [("Content-Type", self.headers.get("Content-Type", "")),
                                    ("X-Echo-Method", "POST")])
        else:
            self.answer(404, b"unknown path")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64


def main():
    global policy, permits
    address, port = sys.argv[1], int(sys.argv[2])
    if len(sys.argv) > 4 and sys.argv[3] == "--policy":
        policy = sys.argv[4]
    server = Server((address, port), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    emit("port %d" % server.server_address[1])
    for line in sys.stdin:
        if line.strip() == "release":
            with state:
                permits += 1
                state.notify_all()
    os._exit(0)


if __name__ == "__main__":
    main()
