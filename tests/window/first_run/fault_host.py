#!/usr/bin/env python3
"""A static host for the window test: serves a content folder in the storage layout on
127.0.0.1, with the menu bundle slow or missing. GET /__mend serves it whole from then on.

  fault_host.py CONTENT_DIR PORT_FILE slow|missing
"""

import http.server
import os
import sys
import threading
import time

ROOT, PORT_FILE, MODE = sys.argv[1], sys.argv[2], sys.argv[3]
MENU = "PUBLISHED/android/menuinfo"
mended = threading.Event()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, body_wanted):
        path = self.path.lstrip("/")
        if path == "__mend":
            mended.set()
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        file = os.path.realpath(os.path.join(ROOT, path))
        if not file.startswith(os.path.realpath(ROOT)) or not os.path.isfile(file):
            self.send_error(404)
            return
        broken = path == MENU and not mended.is_set()
        if broken and MODE == "missing":
            self.send_error(404)
            return
        with open(file, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not body_wanted:
            return
        if broken and MODE == "slow":
            # About six seconds for the menu, in small steps the bar can show.
            step = max(1, len(body) // 60)
            for at in range(0, len(body), step):
                self.wfile.write(body[at:at + step])
                self.wfile.flush()
                time.sleep(0.1)
        else:
            self.wfile.write(body)

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(PORT_FILE + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(PORT_FILE + ".tmp", PORT_FILE)
server.serve_forever()
