#!/usr/bin/env python3
"""Serves the built page on the loopback address for local play, compressed.

    scripts/serve_page.py PAGE_DIR [PORT]      (PORT 0: any free one; the address is printed)

Each file the build compressed beside itself (FILE.gz) goes out compressed to a browser that
takes gzip, with the type of FILE; a browser that does not gets FILE itself. Only files inside
PAGE_DIR are served, through no link out of it; a connection that says nothing for a while is
closed, and at most a few are served at once.
"""

import http.server
import os
import socketserver
import sys
import threading

# Connections served at once; more wait for their turn in the listening queue.
MOST_AT_ONCE = 16
# A connection silent this long (seconds) is closed.
IDLE_S = 10

TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
         ".js": "text/javascript", ".html": "text/html", ".css": "text/css"}


def takes_gzip(header):
    """Whether an Accept-Encoding header accepts gzip (a q of 0 refuses it)."""
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        if name.strip().lower() not in ("gzip", "*"):
            continue
        q = params.strip()
        if q.startswith("q="):
            try:
                return float(q[2:]) > 0
            except ValueError:
                return False
        return True
    return False


class PageHandler(http.server.SimpleHTTPRequestHandler):
    timeout = IDLE_S
    server_version = "q7-page"
    sys_version = ""

    def log_message(self, *args):
        pass

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], None) or super().guess_type(path)

    def inside(self, path):
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        return real == root or real.startswith(root + os.sep)

    def send_head(self):
        path = self.translate_path(self.path)
        if not self.inside(path):
            self.send_error(404)
            return None
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's own address
            path = os.path.join(path, "index.html")
        packed = path + ".gz"
        if (takes_gzip(self.headers.get("Accept-Encoding")) and os.path.isfile(packed)
                and self.inside(packed)):
            try:
                body = open(packed, "rb")
            except OSError:
                self.send_error(404)
                return None
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return body
        if os.path.isfile(path) and not self.inside(path):
            self.send_error(404)
            return None
        return super().send_head()

    def end_headers(self):
        # Whether a file comes compressed depends on what the browser said it takes.
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()


class PageServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, handler):
        self.turns = threading.BoundedSemaphore(MOST_AT_ONCE)
        super().__init__(address, handler)

    def process_request(self, request, client_address):
        # One more than the limit waits here, in the accepting thread, until a turn is free.
        self.turns.acquire()
        try:
            super().process_request(request, client_address)
        except Exception:
            self.turns.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.turns.release()


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--version":
        print("serve_page.py (q7's page server)")
        return 0
    if len(sys.argv) not in (2, 3) or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8077
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("serve_page: %s holds no page (scripts/web builds it)" % folder, file=sys.stderr)
        return 2
    handler = lambda *a, **k: PageHandler(*a, directory=folder, **k)  # noqa: E731
    with PageServer(("127.0.0.1", port), handler) as server:
        print("Q7 is at http://127.0.0.1:%d/ (Ctrl-C stops the server)" % server.server_address[1],
              file=sys.stderr, flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
