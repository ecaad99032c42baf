#!/usr/bin/python3
"""Runs attacks on brisko-server's transport and prints what each did, for one or more server builds
side by side.

    /usr/bin/python3 scripts/transport_attacks.py [--json FILE] NAME=PATH/TO/brisko-server [NAME=PATH ...]

Every attack starts a server of its own on a free loopback port (with an in-memory database), is bounded
in connections and time, and stops the server. The attacks, and what is measured:

  close codes      the close code each kind of ending gives the peer (1006: no close frame)
  address flood    400 idle connections from 127.0.0.2..9 (50 each) fill a cap of 400; how long a real
                   player from 127.0.0.1 takes to log in, trying again every 200 ms as the game does
  log flood        60 connections send unknown message names at 20 a second each, for 10 s: log bytes/s
  malformed flood  connections that send 5 malformed frames each, over and over, for 10 s: log bytes/s
  ping flood       4 connections send pings as fast as they can for 10 s: server CPU (share of a core);
                   once as they are, once connecting again whenever the server closes them
  HTTP answers     status lines for oversized headers in three layouts and for bad handshakes

Python 3 standard library only.
"""

import argparse
import json
import os
import select
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

# --- protobuf and frames: the fuzz corpus's own encoders, so the two never drift apart ---

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_fuzz_corpus import envelope, text, ws_frame  # noqa: E402


def client_frame(proto, payload=b""):
    body = envelope(proto, payload)
    return struct.pack(">H", len(body)) + body


def login(name):
    return client_frame("PBLoginREQ", text(1, name) + text(2, "") + text(3, "taptap") + text(4, "1.1.0"))


HANDSHAKE_FIELDS = ("Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n")


# --- the server ---


class Server:
    def __init__(self, program, *args):
        self.log_bytes = 0
        self.log_lines = 0
        self.proc = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--db", ":memory:", *args],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.port = 0
        deadline = time.time() + 20
        while time.time() < deadline:
            line = self.proc.stdout.readline().decode(errors="replace")
            if not line:
                break
            if "listening on" in line:
                self.port = int(line.rsplit(":", 1)[1])
                break
        if not self.port:
            raise RuntimeError(f"{program} did not start")
        self._reader = threading.Thread(target=self._collect, daemon=True)
        self._reader.start()

    def _collect(self):
        for line in self.proc.stderr:
            self.log_bytes += len(line)
            self.log_lines += 1

    def cpu_seconds(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._reader.join(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def connect(port, source="127.0.0.1", timeout=5.0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


class Peer:
    """A WebSocket client over a plain socket, so that it can send what a library would not."""

    def __init__(self, port, source="127.0.0.1", timeout=5.0, extra=""):
        self.sock = connect(port, source, timeout)
        self.buf = b""
        self.sock.sendall(("GET / HTTP/1.1\r\nHost: localhost\r\n" + HANDSHAKE_FIELDS + extra + "\r\n").encode())
        while b"\r\n\r\n" not in self.buf:
            data = self.sock.recv(65536)
            if not data:
                raise ConnectionError("closed during the handshake")
            self.buf += data
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        self.status = head.split(b"\r\n", 1)[0].decode(errors="replace")

    def send(self, data):
        self.sock.sendall(data)

    def frame(self):
        """The next server frame (opcode, payload), or None once the connection ended."""
        while True:
            if len(self.buf) >= 2:
                n = self.buf[1] & 0x7F
                at = 2
                if n == 126 and len(self.buf) >= 4:
                    n, at = struct.unpack(">H", self.buf[2:4])[0], 4
                elif n == 127 and len(self.buf) >= 10:
                    n, at = struct.unpack(">Q", self.buf[2:10])[0], 10
                if (self.buf[1] & 0x7F) < 126 or at > 2:
                    if len(self.buf) >= at + n:
                        opcode, payload = self.buf[0] & 0x0F, self.buf[at:at + n]
                        self.buf = self.buf[at + n:]
                        return opcode, payload
            try:
                data = self.sock.recv(65536)
            except ConnectionError:
                return None
            if not data:
                return None
            self.buf += data

    def close_code(self):
        """The code of the server's close frame, answering it; 1006 when the connection ended without
        one; "still open" when it did neither within the time-out."""
        while True:
            try:
                f = self.frame()
            except socket.timeout:
                return "still open"
            if f is None:
                return 1006
            if f[0] == 0x8:
                code = struct.unpack(">H", f[1][:2])[0] if len(f[1]) >= 2 else 1005
                try:
                    self.send(ws_frame(0x8, f[1][:2]))
                except OSError:
                    pass
                return code

    def wait_for(self, proto):
        marker = proto.encode()
        while True:
            try:
                f = self.frame()
            except socket.timeout:
                return False
            if f is None:
                return False
            if f[0] == 0x2 and marker in f[1][:64]:
                return True

    def close(self):
        self.sock.close()


# --- the attacks ---


def close_codes(program):
    out = {}

    def one(name, args, provoke, wait=5.0):
        try:
            with Server(program, "--quiet", *args) as srv:
                peer = Peer(srv.port, timeout=wait)
                code = provoke(srv, peer)
                out[name] = code if code is not None else peer.close_code()
                peer.close()
        except Exception as e:  # an attack that cannot run says so in the table
            out[name] = f"error: {e}"

    one("malformed frames", [], lambda s, p: p.send(b"".join(ws_frame(0x2, b"xx") for _ in range(5))))
    one("login time-out", ["--login-timeout", "2"], lambda s, p: None)
    one("request flood", [], lambda s, p: p.send(b"".join(ws_frame(0x2, client_frame("PBGetUserInfoREQ"))
                                                          for _ in range(150))))
    one("ping flood", [], lambda s, p: p.send(b"".join(ws_frame(0x9, b"p") for _ in range(2000))))
    one("unmasked frame", [], lambda s, p: p.send(ws_frame(0x2, b"x", masked=False)))
    one("text not UTF-8", [], lambda s, p: p.send(ws_frame(0x1, b"\xff\xfe")))
    one("message too big", [], lambda s, p: p.send(ws_frame(0x2, b"x" * 70000)))

    def elsewhere(srv, first):
        first.send(ws_frame(0x2, login("twice")))
        first.wait_for("PBLoginACK")
        second = Peer(srv.port)
        second.send(ws_frame(0x2, login("twice")))
        code = first.close_code()
        second.close()
        return code

    one("login elsewhere", [], elsewhere)

    def sigterm(srv, peer):
        peer.send(ws_frame(0x2, login("stopping")))
        peer.wait_for("PBLoginACK")
        srv.proc.send_signal(signal.SIGTERM)
        return peer.close_code()

    one("SIGTERM", [], sigterm)
    return out


def address_flood(program):
    with Server(program, "--quiet", "--max-connections", "400") as srv:
        flood = []
        for i in range(400):
            try:
                flood.append(connect(srv.port, f"127.0.0.{2 + i % 8}"))
            except OSError:
                pass
        time.sleep(0.5)  # the last accepts land
        start = time.time()
        attempts = 0
        took = None
        while time.time() - start < 20:
            attempts += 1
            try:
                peer = Peer(srv.port, timeout=2)
                if peer.status.startswith("HTTP/1.1 101"):
                    peer.send(ws_frame(0x2, login("real player")))
                    if peer.wait_for("PBLoginACK"):
                        took = time.time() - start
                        peer.close()
                        break
                peer.close()
            except OSError:
                pass
            time.sleep(0.2)
        for s in flood:
            s.close()
    return {"login s": round(took, 2) if took is not None else "none in 20 s", "attempts": attempts}


def log_flood(program):
    with Server(program, "--quiet") as srv:
        peers = [Peer(srv.port) for _ in range(60)]
        unknown = ws_frame(0x2, client_frame("PBNoSuchThingREQ"))
        start = time.time()
        before = srv.log_bytes
        sent = 0
        while time.time() - start < 10:
            tick = time.time()
            for p in peers:
                try:
                    p.send(unknown)
                    sent += 1
                except OSError:
                    pass
            time.sleep(max(0, 0.05 - (time.time() - tick)))  # 20 a second each
        elapsed = time.time() - start
        time.sleep(0.5)
        rate = (srv.log_bytes - before) / elapsed
        for p in peers:
            p.close()
    return {"log bytes/s": round(rate), "sent": sent}


def malformed_flood(program):
    with Server(program, "--quiet") as srv:
        bad = b"".join(ws_frame(0x2, b"xx") for _ in range(5))
        start = time.time()
        before_bytes, before_lines = srv.log_bytes, srv.log_lines
        connections = 0
        while time.time() - start < 10:
            try:
                p = Peer(srv.port, timeout=2)
                p.send(bad)
                p.close_code()
                p.close()
                connections += 1
            except OSError:
                pass
        elapsed = time.time() - start
        time.sleep(0.5)
        return {"log bytes/s": round((srv.log_bytes - before_bytes) / elapsed),
                "lines": srv.log_lines - before_lines, "connections": connections}


def ping_flood(program, reconnect):
    with Server(program, "--quiet") as srv:
        stop = time.time() + 10
        pings = b"".join(ws_frame(0x9, b"p") for _ in range(500))
        counts = {"reconnects": 0, "bytes": 0}

        def flood(source):
            while time.time() < stop:
                try:
                    p = Peer(srv.port, source, timeout=2)
                    counts["reconnects"] += 1
                    p.sock.setblocking(False)
                    while time.time() < stop:
                        _, writable, _ = select.select([], [p.sock], [], 0.1)
                        if writable:
                            counts["bytes"] += p.sock.send(pings)
                        try:
                            if p.sock.recv(65536) == b"":
                                break
                        except BlockingIOError:
                            pass
                    p.close()
                except OSError:
                    pass
                if not reconnect:
                    break

        cpu0, wall0 = srv.cpu_seconds(), time.time()
        threads = [threading.Thread(target=flood, args=(f"127.0.0.{2 + i}",)) for i in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        time.sleep(max(0, stop - time.time()))
        cpu = (srv.cpu_seconds() - cpu0) / (time.time() - wall0)
    # Bytes the flood's sockets took: what the server read of them, and what a closed connection's
    # kernel buffers swallowed before the flood noticed.
    return {"server CPU (cores)": round(cpu, 2), "connections": counts["reconnects"],
            "MB sent": round(counts["bytes"] / 1e6, 1)}


def http_answers(program):
    small = "".join(f"X-{i}: {'f' * 10}\r\n" for i in range(10000))  # about 203 KB
    request = "GET / HTTP/1.1\r\nHost: localhost\r\n"
    cases = {
        "203 KB of small fields": [(request + small + "\r\n").encode()],
        "one field of 203 KB": [(request + "X-Big: " + "b" * 203000 + "\r\n\r\n").encode()],
        "9 KB arriving in 300-byte pieces": [p.encode() for p in
                                             ([request] + [f"X-{i}: {'s' * 290}\r\n" for i in range(30)] + ["\r\n"])],
        "handshake without Host": [("GET / HTTP/1.1\r\n" + HANDSHAKE_FIELDS + "\r\n").encode()],
        "handshake with two keys": [(request + HANDSHAKE_FIELDS + "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\n"
                                     "\r\n").encode()],
        "handshake from another page": [(request + HANDSHAKE_FIELDS + "Origin: https://evil.example\r\n\r\n").encode()],
    }
    out = {}
    for allowed in ([], ["--allowed-origin", "https://brisko.example"]):
        label = " (--allowed-origin)" if allowed else ""
        try:
            srv = Server(program, "--quiet", *allowed)
        except Exception as e:
            out["server" + label] = f"error: {e}"
            continue
        with srv:
            for name, pieces in cases.items():
                if allowed and not name.startswith("handshake from"):
                    continue
                try:
                    s = connect(srv.port)
                    for piece in pieces:
                        s.sendall(piece)
                        if len(pieces) > 1:
                            time.sleep(0.02)
                    answer = s.recv(200).split(b"\r\n", 1)[0].decode(errors="replace")
                    s.close()
                except OSError as e:
                    answer = f"({e.__class__.__name__})"
                out[name + label] = answer or "(closed, no answer)"
    return out


ATTACKS = [("close codes", close_codes), ("address flood", address_flood), ("log flood", log_flood),
           ("malformed flood", malformed_flood), ("ping flood", lambda p: ping_flood(p, False)),
           ("ping flood, reconnecting", lambda p: ping_flood(p, True)), ("HTTP answers", http_answers)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("servers", nargs="+", help="NAME=PATH of a brisko-server")
    parser.add_argument("--json", help="also write the results here")
    parser.add_argument("--only", help="run only the attacks whose name contains this")
    args = parser.parse_args()
    servers = [s.split("=", 1) for s in args.servers]
    results = {}
    for attack, run in ATTACKS:
        if args.only and args.only not in attack:
            continue
        for name, program in servers:
            print(f"{attack}: {name} ...", file=sys.stderr, flush=True)
            results.setdefault(attack, {})[name] = run(program)
    # Side by side: one row per measure, one column per server.
    names = [n for n, _ in servers]
    for attack, by_server in results.items():
        print(f"\n## {attack}\n")
        print("| | " + " | ".join(names) + " |")
        print("|---|" + "---|" * len(names))
        keys = list(dict.fromkeys(k for n in names for k in by_server[n]))
        for k in keys:
            print(f"| {k} | " + " | ".join(str(by_server[n].get(k, "")) for n in names) + " |")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
