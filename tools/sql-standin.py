#!/usr/bin/env python3
"""A small SQL Server stand-in for the tests: just enough TDS for the ODBC adapter.

It speaks what a client such as FreeTDS sends on an unencrypted connection: PRELOGIN (answered
"encryption not supported"), LOGIN7, SQL batches and attention, and answers with the token
stream LOGINACK, ENVCHANGE, INFO, ERROR and DONE. Batches are never executed; each is answered
DONE, or with a server error when the control file names it.

Behaviour comes from a control file (JSON, read at every new connection, so a test can change it
while the stand-in runs):

    {"login": "accept",          accept | refuse | refuse-database | stall
     "password": "secret",       when present, a SQL Server login with another password is refused
     "error_batch": "RAISE ME",  a batch containing this text is answered with a server error
     "error_text": "..."}        the error's message text

    accept            the login succeeds
    refuse            the login is refused: "Login failed for user '<user>'."
    refuse-database   the login is refused for its database: "Cannot open database ..."
    stall             the connection is accepted and never answered (a silent server)

Every event is appended to the record file as one JSON object per line, in the order received:
    {"event": "login", "user": ..., "database": ..., "server": ..., "integrated": bool,
     "password_given": bool, "tds_version": "7.4", "outcome": "accepted" | "refused" | ...}
    {"event": "batch", "text": ...}
The password itself is never recorded.

    sql-standin.py [--host ADDRESS] [--port N] [--port-file FILE] [--control FILE] [--record FILE]
Port 0 (the default) takes a free port on 127.0.0.1 (or the loopback address --host names);
--port-file receives it once it listens.
"""
import argparse
import json
import os
import socket
import struct
import sys
import threading

PRELOGIN, LOGIN7, SQL_BATCH, ATTENTION, REPLY = 0x12, 0x10, 0x01, 0x06, 0x04
LOGINACK, ENVCHANGE, INFO, ERROR, DONE = 0xAD, 0xE3, 0xAB, 0xAA, 0xFD
DONE_FINAL, DONE_ERROR, DONE_ATTN = 0x00, 0x02, 0x20
SERVER_NAME = "STANDIN"


class Connection:
    def __init__(self, sock, options, log):
        self.sock = sock
        self.options = options
        self.log = log
        self.tds72 = True  # 7.2 and later: 8-byte row counts, 4-byte line numbers, batch headers

    # --- packets -------------------------------------------------------------------------
    def receive(self):
        """One message (its packets joined): (type, payload), or None once the client is gone."""
        payload = b""
        while True:
            header = self.exact(8)
            if header is None:
                return None
            kind, status, length = header[0], header[1], struct.unpack(">H", header[2:4])[0]
            body = self.exact(length - 8)
            if body is None:
                return None
            payload += body
            if status & 0x01:
                return kind, payload

    def exact(self, size):
        data = b""
        while len(data) < size:
            chunk = self.sock.recv(size - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def send(self, payload, kind=REPLY):
        header = struct.pack(">BBHHBB", kind, 0x01, len(payload) + 8, 0, 1, 0)
        self.sock.sendall(header + payload)

    # --- tokens ----------------------------------------------------------------------------
    @staticmethod
    def b_varchar(text):
        data = text.encode("utf-16-le")
        return struct.pack("<B", len(data) // 2) + data

    @staticmethod
    def us_varchar(text):
        data = text.encode("utf-16-le")
        return struct.pack("<H", len(data) // 2) + data

    def envchange(self, kind, new, old=""):
        body = struct.pack("<B", kind) + self.b_varchar(new) + self.b_varchar(old)
        return struct.pack("<BH", ENVCHANGE, len(body)) + body

    def message(self, token, number, klass, text):
        line = struct.pack("<I", 1) if self.tds72 else struct.pack("<H", 1)
        body = (struct.pack("<IBB", number, 1, klass) + self.us_varchar(text) +
                self.b_varchar(SERVER_NAME) + self.b_varchar("") + line)
        return struct.pack("<BH", token, len(body)) + body

    def done(self, status):
        count = struct.pack("<Q", 0) if self.tds72 else struct.pack("<I", 0)
        return struct.pack("<BHH", DONE, status, 0) + count

    def loginack(self, version):
        body = (struct.pack("<B", 1) + version + self.b_varchar("Microsoft SQL Server") +
                bytes([10, 50, 0x06, 0x40]))
        return struct.pack("<BH", LOGINACK, len(body)) + body

    # --- the conversation -----------------------------------------------------------------
    def prelogin_reply(self):
        options = [(0x00, bytes([10, 50, 0x06, 0x40, 0, 0])),  # version 10.50.1600
                   (0x01, bytes([0x02])),                       # encryption not supported
                   (0x02, bytes([0x00])),                       # instance: the default one
                   (0x03, b""),                                 # thread id
                   (0x04, bytes([0x00]))]                       # no MARS
        offset = 5 * len(options) + 1
        table, data = b"", b""
        for token, value in options:
            table += struct.pack(">BHH", token, offset + len(data), len(value))
            data += value
        return table + b"\xff" + data

    def parse_login(self, payload):
        version = payload[4:8]
        self.tds72 = version[3] >= 0x72
        flags2 = payload[25]

        def field(at):
            offset, count = struct.unpack("<HH", payload[at:at + 4])
            return payload[offset:offset + 2 * count]

        text = lambda raw: raw.decode("utf-16-le", "replace")
        password = bytes(((b ^ 0xA5) >> 4) | (((b ^ 0xA5) & 0x0F) << 4) for b in field(44))
        major, minor = version[3] >> 4, version[3] & 0x0F
        return {
            "user": text(field(40)),
            "password": text(password),
            "server": text(field(52)).split("\0")[0],  # FreeTDS may append a NUL and the port
            "database": text(field(68)),
            "integrated": bool(flags2 & 0x80),
            "tds_version": f"{major}.{minor}" if major >= 7 else f"{version[3]}.{version[2]}",
            "reply_version": bytes(reversed(version)),
        }

    def login(self, payload):
        login = self.parse_login(payload)
        mode = self.options.get("login", "accept")
        expected = self.options.get("password")
        if mode == "accept" and expected is not None and not login["integrated"] \
                and login["password"] != expected:
            mode = "refuse"
        record = {k: login[k] for k in ("user", "database", "server", "integrated", "tds_version")}
        record.update(event="login", password_given=bool(login["password"]))
        if mode == "refuse":
            who = login["user"] or "NT AUTHORITY\\ANONYMOUS LOGON"
            self.log(dict(record, outcome="refused"))
            self.send(self.message(ERROR, 18456, 14, f"Login failed for user '{who}'.") +
                      self.done(DONE_ERROR))
            return False
        if mode == "refuse-database":
            self.log(dict(record, outcome="refused-database"))
            text = (f'Cannot open database "{login["database"]}" requested by the login. '
                    "The login failed.")
            self.send(self.message(ERROR, 4060, 11, text) + self.done(DONE_ERROR))
            return False
        self.log(dict(record, outcome="accepted"))
        database = login["database"] or "master"
        self.send(self.envchange(1, database, "master") +
                  self.message(INFO, 5701, 0, f"Changed database context to '{database}'.") +
                  self.envchange(2, "us_english") +
                  self.envchange(4, "4096", "4096") +
                  self.loginack(login["reply_version"]) +
                  self.done(DONE_FINAL))
        return True

    def batch(self, payload):
        if self.tds72 and len(payload) >= 4:
            headers = struct.unpack("<I", payload[:4])[0]
            payload = payload[headers:]
        text = payload.decode("utf-16-le", "replace")
        self.log({"event": "batch", "text": text})
        trigger = self.options.get("error_batch")
        if trigger and trigger in text:
            message = self.options.get("error_text", "The stand-in refused this batch.")
            self.send(self.message(ERROR, 50000, 16, message) + self.done(DONE_ERROR))
        else:
            self.send(self.done(DONE_FINAL))

    def run(self):
        if self.options.get("login") == "stall":
            while self.receive() is not None:
                pass
            return
        logged_in = False
        while True:
            message = self.receive()
            if message is None:
                return
            kind, payload = message
            if kind == PRELOGIN and not logged_in:
                self.send(self.prelogin_reply())
            elif kind == LOGIN7 and not logged_in:
                if not self.login(payload):
                    return
                logged_in = True
            elif kind == SQL_BATCH and logged_in:
                self.batch(payload)
            elif kind == ATTENTION:
                self.send(self.done(DONE_ATTN))
            else:
                print(f"sql-standin: message type {kind:#x} not understood", file=sys.stderr)
                return


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--control")
    parser.add_argument("--record")
    args = parser.parse_args()

    lock = threading.Lock()

    def log(event):
        if not args.record:
            return
        with lock, open(args.record, "a", encoding="utf-8") as f:
            f.write(json.dumps(event, ensure_ascii=False) + "\n")

    def options():
        try:
            with open(args.control, encoding="utf-8") as f:
                return json.load(f)
        except (TypeError, OSError, ValueError):
            return {}

    def serve(sock):
        with sock:
            try:
                Connection(sock, options(), log).run()
            except (OSError, struct.error, IndexError):
                pass

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if not args.host.startswith("127."):
        parser.error("the stand-in listens on a loopback address only")
    listener.bind((args.host, args.port))
    listener.listen(16)
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(str(listener.getsockname()[1]))
        os.replace(args.port_file + ".tmp", args.port_file)
    while True:
        sock, _ = listener.accept()
        threading.Thread(target=serve, args=(sock,), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
