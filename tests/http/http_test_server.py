#!/usr/bin/env python3
"""Local HTTP server for the HTTP client tests.

Prints "port N" once listening on 127.0.0.1. Paths:
  /bytes/N           200 with N bytes, byte i = i % 251
  /status/CODE       that status with the body "error page CODE"
  /redirect/REST     302 to /REST
  /goto/ADDRESS      302 to ADDRESS
  /hold/ID           prints "held ID CONCURRENT", then waits for a "release" command
  /drop              closes the connection without an answer
  /headers           200 with the request's header lines as body
  POST /echo         200 with the request body
Commands on stdin: "release N" lets N held requests answer, "release all" lets every held request
answer from now on. The server exits when stdin closes.
"""
import http.server
import os
import sys
import threading

state = threading.Condition()
permits = 0
release_all = False
held = 0
print_lock = threading.Lock()


def emit(line):
    with print_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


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
        global permits, held
        parts = self.path.split("/", 2)
        kind = parts[1] if len(parts) > 1 else ""
        rest = parts[2] if len(parts) > 2 else ""
        if kind == "bytes":
            self.answer(200, bytes(i % 251 for i in range(int(rest))))
        elif kind == "status":
            self.answer(int(rest), b"error page " + rest.encode())
        elif kind == "redirect":
            self.answer(302, b"", [("Location", "/" + rest)])
        elif kind == "goto":
            self.answer(302, b"", [("Location", rest)])
        elif kind == "hold":
            with state:
                held += 1
                emit("held %s %d" % (rest, held))
                state.wait_for(lambda: release_all or permits > 0)
                if not release_all:
                    permits -= 1
                held -= 1
            self.answer(200, b"released " + rest.encode())
        elif kind == "drop":
            self.close_connection = True
        elif kind == "headers":
            lines = "".join("%s: %s\n" % item for item in self.headers.items())
            self.answer(200, lines.encode())
        else:
            self.answer(404, b"unknown path")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.answer(200, body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64


def main():
    global permits, release_all
    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    emit("port %d" % server.server_address[1])
    for line in sys.stdin:
        words = line.split()
        with state:
            if words == ["release", "all"]:
                release_all = True
            elif len(words) == 2 and words[0] == "release":
                permits += int(words[1])
            state.notify_all()
    os._exit(0)


if __name__ == "__main__":
    main()
