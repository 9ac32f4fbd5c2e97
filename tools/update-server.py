#!/usr/bin/env python3
"""The local update server for the tests, the demo and the benchmark.

Serves a folder tree over HTTP (HEAD and GET, Content-Length, Last-Modified from the file's
modification time) on 127.0.0.1. Faults are injected per address, either by a control file
(JSON, read at every request, so a test can change it while the server runs):

    {"/FTP/Update/Shop/Setup/a.exe": {"fault": "cut", "bytes": 100, "count": 2}}

or by the query of the address itself (?fault=delay&seconds=3). Faults:
    404      answer "404 Not Found"
    500      answer "500 Internal Server Error"
    refuse   close the connection without any answer
    delay    wait `seconds` before answering
    cut      announce the whole length, send `bytes` bytes of the body, close
    slow     send the body at `rate` bytes per second
    long     send `bytes` extra bytes after the body, with the length announced for all
    junk     announce the file's own length, send the body, then `bytes` bytes more, then close
    stall    send `bytes` bytes of the body, stop for `seconds` (600 when absent), then the rest
    date     answer with the header "Last-Modified: `value`" instead of the file's time
"count" limits how many requests the fault spoils (every request when absent); "method" limits
it to HEAD or GET.

    update-server.py --root DIR [--port N] [--port-file FILE] [--control FILE]
Port 0 (the default) takes a free port; --port-file receives it once the server listens.
"""
import argparse
import email.utils
import http.server
import json
import os
import posixpath
import socket
import sys
import threading
import time
import urllib.parse

CHUNK = 256 * 1024


class Faults:
    def __init__(self, control):
        self.control = control
        self.used = {}
        self.lock = threading.Lock()

    def rules(self):
        if self.control and os.path.exists(self.control):
            try:
                with open(self.control, encoding="utf-8") as f:
                    return json.load(f)
            except (OSError, ValueError):
                pass
        return {}

    def lookup(self, method, path, query):
        rules = self.rules()
        rule = dict(rules.get(path, {}))
        rule.update({k: v[-1] for k, v in urllib.parse.parse_qs(query).items()})
        if not rule.get("fault") or rule.get("method", method) != method:
            return None
        with self.lock:
            key = (path, json.dumps(rule, sort_keys=True))
            used = self.used.get(key, 0)
            if "count" in rule and used >= int(rule["count"]):
                return None
            self.used[key] = used + 1
        return rule


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "DovaniTestUpdateServer/1.0"

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def local_path(self, path):
        parts = [p for p in posixpath.normpath(urllib.parse.unquote(path)).split("/") if p]
        if any(p in ("..", ".") for p in parts):
            return None
        return os.path.join(self.server.root, *parts)

    def answer(self, send_body):
        address = urllib.parse.urlsplit(self.path)
        rule = self.server.faults.lookup(self.command, address.path, address.query)
        fault = rule.get("fault") if rule else None
        if fault == "refuse":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if fault == "delay":
            time.sleep(float(rule.get("seconds", 5)))
        if fault in ("404", "500"):
            return self.send_error(int(fault))
        path = self.local_path(address.path)
        if path is None or not os.path.isfile(path):
            return self.send_error(404)
        size = os.path.getsize(path)
        extra = int(rule.get("bytes", 0)) if fault == "long" else 0
        modified = email.utils.formatdate(os.path.getmtime(path), usegmt=True)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size + extra))
        self.send_header("Last-Modified", rule.get("value", "") if fault == "date" else modified)
        if self.close_connection:
            # Said out loud, as a server that closes must: a client that does not hear it keeps
            # the connection for its next request and finds it dead there.
            self.send_header("Connection", "close")
        self.end_headers()
        if send_body:
            self.send_body(path, size, fault, rule or {})

    def send_body(self, path, size, fault, rule):
        limit = int(rule.get("bytes", 0)) if fault == "cut" else size
        rate = float(rule.get("rate", 0)) if fault == "slow" else 0
        stall_at = int(rule.get("bytes", 0)) if fault == "stall" else -1
        sent = 0
        with open(path, "rb") as f:
            while sent < limit:
                if sent == stall_at:
                    self.stall(float(rule.get("seconds", 600)))
                step = CHUNK if not rate else max(1, int(rate / 10))
                if stall_at > sent:
                    step = min(step, stall_at - sent)
                piece = f.read(min(step, limit - sent))
                if not piece:
                    break
                self.wfile.write(piece)
                sent += len(piece)
                if rate:
                    time.sleep(len(piece) / rate)
        if fault in ("long", "junk"):
            self.wfile.write(b"\0" * int(rule.get("bytes", 0)))
        if fault in ("cut", "junk"):
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)

    def stall(self, seconds):
        self.wfile.flush()
        time.sleep(seconds)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--control")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer((args.bind, args.port), Handler)
    server.daemon_threads = True
    server.root = os.path.abspath(args.root)
    server.faults = Faults(args.control)
    server.verbose = args.verbose
    if args.port_file:
        temp = args.port_file + ".tmp"
        with open(temp, "w", encoding="ascii") as f:
            f.write(str(server.server_address[1]))
        os.replace(temp, args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
