#!/usr/bin/env python3
"""Serves a folder on a loopback port for the browser and launcher window tests.

Usage: static_site_server.py FOLDER [PORT]
Prints "port N" once listening on 127.0.0.1 (on PORT, else an ephemeral port; 0 means
ephemeral), then "get PATH" for every GET it answers. Paths under /echo/ answer 200 with a
small page whatever the rest says. Exits when stdin closes.
"""
import http.server
import os
import sys
import threading

folder = sys.argv[1]
print_lock = threading.Lock()


def emit(line):
    with print_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=folder, **kwargs)

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        emit("get " + self.path)
        if self.path.startswith("/echo/"):
            body = b"<html><body>echo</body></html>"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()


port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
server.daemon_threads = True
threading.Thread(target=server.serve_forever, daemon=True).start()
emit("port %d" % server.server_address[1])
sys.stdin.read()
server.shutdown()
os._exit(0)
