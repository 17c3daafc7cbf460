#!/usr/bin/env python3
"""Game, content and update server for the update window tests.

Prints "port N" once listening on 127.0.0.1, then one line "request MS PATH" per request (MS: a
monotonic millisecond clock), followed by " range=RANGE" when it asked for a range. Files are served from the folder given as the first argument
(ROOT/cdn/... as /cdn/..., ROOT/update/... as /update/...), typed by their extension.
/serverinfo.xml answers the server
information with the connectPort of the request in flashVars. Commands on stdin:
  serverinfo ok|down|noroot|noasyn   answer normally, with 503, without "root", without "asynUrl"
  serverinfo notfound|garbage|deep   answer 404, bytes that are not XML, 200000 nested elements
  file NAME ok|404|short|torn|slow   /cdn/NAME answered normally, with 404, cut short after its
                                     Content-Length promised more, cut short without one, or
                                     at about 2.5 MB/s
  file NAME short1                   cut short like "short" once, then answered normally
  ranges on|off                      files answer Range (with If-Range naming their ETag) with
                                     206, or ignore it (always 200); on at start
  hold PATH | release PATH           requests for PATH wait until it is released
The server exits when stdin closes.
"""
import http.server
import mimetypes
import os
import sys
import threading
import time
import urllib.parse

root = sys.argv[1]
mode = {"serverinfo": "ok"}
file_faults = {}
held = {}
ranges = {"on": True}
lock = threading.Lock()


def emit(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/octet-stream", tag=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if tag:
            self.send_header("ETag", tag)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        asked_range = self.headers.get("Range")
        emit("request %d %s%s" % (int(time.monotonic() * 1000), self.path,
                                  " range=" + asked_range if asked_range else ""))
        url = urllib.parse.urlsplit(self.path)
        gate = held.get(url.path)
        if gate is not None:
            gate.wait()
        if url.path == "/serverinfo.xml":
            self.server_info(urllib.parse.parse_qs(url.query))
            return
        if url.path == "/asyn":
            self.answer(200, b"ok")
            return
        local = os.path.normpath(os.path.join(root, url.path.lstrip("/")))
        fault = file_faults.get(url.path, "ok")
        if fault == "short1":
            file_faults[url.path] = "ok"
            fault = "short"
        if fault == "404" or not local.startswith(root + os.sep) or not os.path.isfile(local):
            self.answer(404, b"not found")
            return
        if fault in ("short", "torn"):
            with open(local, "rb") as f:
                self.cut_short(f.read(), fault == "short", etag(local))
            return
        if fault == "slow":
            with open(local, "rb") as f:
                self.trickle(f.read())
            return
        # Web pages (the launcher's) must come as what they are, or the browser downloads them.
        content_type = mimetypes.guess_type(local)[0] or "application/octet-stream"
        with open(local, "rb") as f:
            body = f.read()
        start = self.range_start(local, len(body))
        if start is None:
            self.answer(200, body, content_type, etag(local))
            return
        self.send_response(206)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) - start))
        self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(body) - 1, len(body)))
        self.send_header("ETag", etag(local))
        self.end_headers()
        self.wfile.write(body[start:])

    def range_start(self, local, size):
        """The first byte asked for by "Range: bytes=N-" with a matching If-Range, else None."""
        asked = self.headers.get("Range", "")
        if not ranges["on"] or not asked.startswith("bytes=") or not asked.endswith("-"):
            return None
        if self.headers.get("If-Range") != etag(local):
            return None
        start = int(asked[len("bytes="):-1])
        return start if 0 < start < size else None

    def cut_short(self, body, announce_length, tag):
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("ETag", tag)
        if announce_length:
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body[: len(body) // 2])
        self.wfile.flush()

    def trickle(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        chunk = 256 * 1024
        for start in range(0, len(body), chunk):
            self.wfile.write(body[start:start + chunk])
            self.wfile.flush()
            time.sleep(0.1)

    def server_info(self, query):
        current = mode["serverinfo"]
        if current == "down":
            self.answer(503, b"down")
            return
        if current == "notfound":
            self.answer(404, b"not found")
            return
        if current == "garbage":
            self.answer(200, b"\x00\xffHTTP garbage <root", "text/xml")
            return
        if current == "deep":
            self.answer(200, b"<root>" + b"<a>" * 200000 + b"</a>" * 200000 + b"</root>",
                        "text/xml")
            return
        port = query.get("connectPort", [""])[0]
        base = "http://127.0.0.1:%d" % self.server.server_address[1]
        flash_vars = "<flashVars>connectPort=%s&amp;version=%s</flashVars>" % (
            port, query.get("clientversionz", [""])[0])
        cdn = "<cdnUrl>%s/cdn</cdnUrl>" % base
        asyn = "<asynUrl>%s/asyn</asynUrl>" % base if current != "noasyn" else ""
        element = "root" if current != "noroot" else "other"
        body = "<?xml version=\"1.0\"?><%s>%s%s%s</%s>" % (element, flash_vars, cdn, asyn, element)
        self.answer(200, body.encode(), "text/xml")


def etag(local):
    info = os.stat(local)
    return '"%x-%x"' % (info.st_mtime_ns, info.st_size)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    emit("port %d" % server.server_address[1])
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2 and words[0] == "serverinfo":
            mode["serverinfo"] = words[1]
            emit("mode %s" % words[1])
        elif len(words) == 3 and words[0] == "file":
            file_faults["/cdn/" + words[1]] = words[2]
            emit("file %s %s" % (words[1], words[2]))
        elif len(words) == 2 and words[0] == "ranges":
            ranges["on"] = words[1] == "on"
            emit("ranges %s" % words[1])
        elif len(words) == 2 and words[0] == "hold":
            held[words[1]] = threading.Event()
            emit("hold %s" % words[1])
        elif len(words) == 2 and words[0] == "release":
            gate = held.pop(words[1], None)
            if gate is not None:
                gate.set()
            emit("release %s" % words[1])
    os._exit(0)


if __name__ == "__main__":
    main()
