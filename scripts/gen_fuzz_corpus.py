#!/usr/bin/python3
"""Writes the seed inputs of the fuzz targets to fuzz/corpus/<target>/.

Run with Debian's python3 after a dev build (the table seed is the built SheetData.bin):
    /usr/bin/python3 scripts/gen_fuzz_corpus.py [--build build/dev]
The output is committed. Each seed is a small, well-formed input that leads the fuzzer into a part of
the code it would take long to find alone: real frames of whole sessions for the server, real envelopes
for the client's socket, the shipped tables, layouts and preferences. Files named regression-* are
inputs that once broke a target; this script leaves them alone.

Sections: protobuf encoding, server sessions, the server's transport, client envelopes, battle screen,
tables, layouts, preferences, the server's database, the cached platform account, recorded matches,
automation requests, main.
"""

import argparse
import json
import os
import sqlite3
import struct
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")

# --- protobuf encoding (only what the seeds need: varints and length-delimited fields) ---


def varint(n):
    n &= (1 << 64) - 1  # negative int32 values go out as ten-byte two's complement
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def num(field, value):
    return varint(field << 3) + varint(value)


def text(field, value):
    data = value.encode() if isinstance(value, str) else value
    return varint(field << 3 | 2) + varint(len(data)) + data


def envelope(proto, payload=b"", room=1):
    return text(1, proto) + num(2, room) + text(3, payload)


# --- server sessions (fuzz/server_frames.cpp reads steps: a control byte, then a 2-byte number) ---
# Sessions 1 and 2 start in a running private match, 3 is free, 4 logged in with a secret.

SECRET = "f" * 64


def frame(session, proto, payload=b"", room=1):
    body = envelope(proto, payload, room)
    return bytes([2 << 2 | (session - 1)]) + struct.pack(">H", len(body)) + body


def clock(tenths):
    return bytes([0]) + struct.pack(">H", tenths)


def reconnect(session):
    return bytes([1 << 2 | (session - 1)]) + b"\0\0"


def login(session, name, secret=None):
    payload = text(1, name) + text(2, "") + text(3, "taptap") + text(4, "1.1.0")
    if secret is not None:
        payload += text(8, secret)
    return frame(session, "PBLoginREQ", payload)


def pick(session, x, y, index):
    return frame(session, "PBPickCardREQ", num(1, x) + num(2, y) + num(3, index))


def server_seeds():
    seeds = {}
    seeds["heartbeats"] = b"".join(frame(s, "PBHeartbeatREQ") for s in (1, 2, 3, 4))
    match = [clock(35)]
    for i in range(12):
        match.append(pick(1 + i % 2, (i * 3) % 17, (i * 5) % 19, 1 + i * 7))
        match.append(clock(9))
    for item in (1, 4, 7, 10, 13, 16, 17):
        match.append(frame(1, "PBUseItemREQ", num(1, item)))
    match.append(frame(2, "PBSendMsgREQ", text(1, "加油")))
    seeds["match_picks_items_chat"] = b"".join(match)
    queue = [frame(3, "PBAddQueueREQ")] + [clock(10)] * 12
    queue += [pick(3, x, y, x + y) for x, y in ((0, 0), (2, 0), (4, 2))] + [frame(3, "PBDelQueueREQ")]
    seeds["queue_fills_with_bots"] = b"".join(queue)
    seeds["solo_hell_guide"] = b"".join(
        [frame(3, "PBSoloRoomREQ"), clock(40), pick(3, 0, 0, 1), frame(4, "PBTryHellModeREQ"),
         frame(4, "PBGuideRoomREQ"), clock(40), pick(4, 2, 2, 3), frame(3, "PBLeaveRoomREQ", num(1, 1))])
    seeds["logins_with_secrets"] = b"".join(
        [login(4, "fuzz4", SECRET), login(4, "fuzz4", "e" * 64), reconnect(3), login(3, "fuzz4"),
         login(3, "fuzz4", "0" * 64), login(3, "newcomer", "0123456789abcdef" * 4), login(3, "newcomer"),
         login(3, "fuzz3", "ABC"), login(2, "fuzz2")])
    seeds["rooms_and_readiness"] = b"".join(
        [frame(1, "PBLeaveRoomREQ", num(1, 2)), frame(1, "PBCreateRoomREQ", text(1, "secret")),
         frame(3, "PBJoinRoomREQ", num(1, 123456) + text(2, "wrong")),
         frame(1, "PBPlayerStateREQ", num(1, 1) + num(2, 2)),
         frame(1, "PBPlayerStateREQ", num(1, 1) + num(2, 1)),
         frame(1, "PBPlayerStateREQ", num(1, 1) + num(2, -1)), frame(3, "PBCreateRoomREQ"),
         frame(3, "PBAddQueueREQ")])
    seeds["profile_and_vigor"] = b"".join(
        [frame(3, "PBGetVigorREQ")] * 7
        + [frame(3, "PBSetUserWxInfoREQ", text(2, "https://example.com/head.png") + text(4, "广东")),
           frame(3, "PBGetUserInfoREQ"), frame(3, "PBGetFriendInfoREQ")])
    seeds["large_frames"] = b"".join(
        [frame(1, "PBSendMsgREQ", text(1, "长" * 1300)), frame(2, "PBPickCardREQ", b"\x08" * 3000)])
    seeds["malformed"] = b"".join(
        [bytes([8]) + b"\x00\x05" + b"\x0a\xff\xff", frame(3, "PB\x1b[2J\nREQ"),
         frame(3, "PBPickCardREQ", b"\xff\xff\xff"), bytes([9]) + b"\xff\xff" + b"short"])
    seeds["a_long_day"] = b"".join(
        [clock(35), pick(1, 0, 0, 1), clock(6000), clock(6000), frame(3, "PBSoloRoomREQ"), clock(65535),
         frame(3, "PBGetVigorREQ")])
    return seeds


# --- client envelopes (fuzz/socket_on_message.cpp: an even first byte means a whole server frame) ---


def user_info(uid, name):
    province = text(1, "广东") + num(2, 300)
    return (num(1, uid) + text(2, name) + num(3, 120) + num(4, 900) + num(7, 100) + text(14, "广东")
            + text(15, province) + text(16, province) + num(17, 4) + num(18, 5) + num(19, 1))


def player(uid, name):
    return (num(1, uid) + text(2, name) + num(3, 30) + num(4, 3) + text(5, num(1, 1001) + num(2, 2))
            + text(6, num(1, 4) + num(2, 1)) + text(7, num(1, 5) + num(2, 1) + num(3, 1798000010))
            + num(8, 1798000015) + text(9, "https://example.com/h.png"))


def pos(x, y, card, angle, index, height):
    return num(1, x) + num(2, y) + num(3, card) + num(4, angle) + num(5, index) + num(6, height)


def client_seeds():
    seeds = {}
    seeds["login_ack"] = envelope("PBLoginACK", text(1, user_info(7, "玩家")))
    seeds["login_refused"] = envelope("PBLoginACK", text(2, "该账号已绑定其他设备，请在原设备上登录"))
    seeds["room_state"] = envelope("PBRoomStateNotify", num(1, 123456) + text(2, player(7, "a"))
                                   + text(2, player(8, "b")) + num(3, 2), 123456)
    seeds["room_start"] = envelope("PBRoomStartNotify", num(1, 123456) + b"".join(
        text(2, pos(x, y, 1001 + x % 16, 1 + (x + y) % 4, x * 19 + y, 2)) for x in range(0, 8, 2)
        for y in range(0, 8, 2)) + num(3, 3), 123456)
    seeds["user_state"] = envelope("PBUserStateNotify", num(1, 123456) + text(2, player(7, "a")), 123456)
    seeds["card_update"] = envelope("PBRoomCardUpdateNotify", num(1, 123456) + num(2, 5)
                                    + text(3, pos(2, 2, 1003, 1, 9, 1)), 123456)
    seeds["room_end"] = envelope("PBRoomEndNotify", num(1, 123456) + num(2, 2)
                                 + text(3, num(1, 7) + text(2, "a") + num(3, 40)), 123456)
    seeds["chat_and_items"] = envelope("PBUserMsgNotify", text(1, "a") + text(2, "你好"), 123456)
    seeds["use_item"] = envelope("PBUserUseItemNotify", num(1, 7) + num(2, 8) + text(3, "a") + text(4, "b")
                                 + num(5, 2) + num(6, 1001) + num(6, 1002) + num(7, 123456), 123456)
    seeds["queue_state"] = envelope("PBQueueStateNotify", num(1, 10) + num(2, 4))
    seeds["heartbeat_ack"] = envelope("PBHeartbeatACK")
    seeds["remove_card"] = envelope("PBRemoveCardNotify", num(1, 123456) + num(2, 7) + num(3, 1001)
                                    + text(5, num(1, 1002) + num(2, 1)), 123456)
    return seeds


# --- battle screen (fuzz/battle_screen.cpp reads records: the message's place in the schema file, a
# length byte, the payload; the player is uid 100 and its room is set by the target) ---

ME = 100


def schema_places():
    places = {}
    with open(os.path.join(ROOT, "proto", "protocol.proto"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("message "):
                places[line.split()[1]] = len(places)
    return places


def record(places, proto, payload):
    assert len(payload) < 256, proto
    return bytes([places[proto], len(payload)]) + payload


def battle_seeds():
    at = schema_places()
    room = record(at, "PBRoomStateNotify", text(2, player(ME, "me")) + text(2, player(7, "a")) + num(3, 1))
    start = record(at, "PBRoomStartNotify", b"".join(
        text(2, pos(x, y, 1001 + (x + y) % 4, a, 1 + x * 4 + y, (x + y) % 3))
        for x, y in ((0, 0), (2, 0), (4, 2)) for a in (1, 2, 3, 4)) + num(3, 2))
    hand = text(5, num(1, 1001) + num(2, 2)) + text(5, num(1, 1003) + num(2, 1))
    cows = text(7, num(1, 6) + num(2, 3) + num(3, 1_700_000_010))
    fog = text(7, num(1, 1) + num(2, 1) + num(3, 2))
    expand = text(7, num(1, 2) + num(2, 2))
    own = record(at, "PBUserStateNotify", text(2, num(1, ME) + text(2, "me") + num(3, 20) + num(4, 3) + hand
                                              + text(6, num(1, 17) + num(2, 1)) + cows + fog + expand
                                              + num(8, 1_700_000_015)))
    update = record(at, "PBRoomCardUpdateNotify", num(2, 1) + text(3, pos(0, 0, 1002, 1, 20, 0)))
    clear = record(at, "PBRemoveCardNotify", num(2, ME) + num(3, 1001) + text(5, num(1, 1003) + num(2, 1)))
    item = record(at, "PBUserUseItemNotify", num(1, 7) + num(2, ME) + text(3, "a") + text(4, "me") + num(5, 17))
    chat = record(at, "PBUserMsgNotify", text(1, "a") + text(2, "你好"))
    out = record(at, "PBUserStateNotify", text(2, num(1, ME) + text(2, "me") + num(4, 4) + hand))
    end = record(at, "PBRoomEndNotify", num(2, 1) + text(3, num(1, ME) + text(2, "me") + num(3, 40))
                 + text(3, num(1, 7) + text(2, "a") + num(3, 40)))
    return {
        "match_to_its_end": room + start + own + update + clear + item + chat + end,
        "start_then_out": room + start + out,
        "own_state_before_the_board": own + start + update,
        "tutorial_room": record(at, "PBRoomStateNotify", text(2, player(ME, "me")) + num(3, 4)) + start + own,
    }


# --- tables, layouts, preferences ---


def sheet_seeds(build):
    built = os.path.join(ROOT, build, "data", "SheetData.bin")
    if not os.path.exists(built):
        sys.exit(f"no {built}: build the dev preset first")
    with open(built, "rb") as f:
        data = f.read()
    return {"shipped_tables": data, "shipped_header_only": data[:64]}


def layout_seeds():
    seeds = {}
    for name in ("ConfirmBox", "Demo"):
        with open(os.path.join(ROOT, "assets", "GameRes", "Prefabs", "UI", name, name + ".json"), "rb") as f:
            seeds["layout_" + name] = f.read()
    seeds["every_component"] = json.dumps({
        "name": "Root", "size": [1080, 1920], "children": [
            {"name": t, "pos": [10, 20], "components": [{"type": t}]}
            for t in ("Image", "Text", "Button", "Toggle", "Slider", "InputField", "ScrollRect", "Animator")]},
        ensure_ascii=False).encode()
    return seeds


def preference_seeds():
    return {
        "shipped_keys": json.dumps({"Music": 1, "AudioEffect": 2, "Privacy": 1, "PlayerNameDisplay": 0,
                                    "AudioBackgroundVolumns": 0.75, "AudioEffectVolumns": 1.0}).encode(),
        "odd_values": b'{"Music": 99999999999, "Vol": 1e300, "Neg": -2147483649, "S": "x", "A": [1], "N": null}',
        "not_an_object": b"[1, 2, 3]",
    }


# --- the server's transport: WebSocket frames, handshakes, HTTP requests, web paths ---


def ws_frame(opcode, payload, fin=True, masked=True):
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload)
    bit = 0x80 if masked else 0
    if n < 126:
        head += bytes([bit | n])
    elif n <= 0xFFFF:
        head += bytes([bit | 126]) + struct.pack(">H", n)
    else:
        head += bytes([bit | 127]) + struct.pack(">Q", n)
    if not masked:
        return head + payload
    key = b"\x5a\x01\x7f\x33"
    return head + key + bytes(b ^ key[i % 4] for i, b in enumerate(payload))


def ws_frame_seeds():
    # fuzz/ws_frame_reader.cpp: the first byte is the piece size less one, then the stream.
    login_frame = envelope("PBLoginREQ", text(1, "fuzz"))
    login_frame = struct.pack(">H", len(login_frame)) + login_frame
    return {
        "binary": b"\x0f" + ws_frame(0x2, login_frame),
        "fragmented": b"\x02" + ws_frame(0x2, b"abc", fin=False) + ws_frame(0x9, b"ping") +
        ws_frame(0x0, b"def", fin=False) + ws_frame(0x0, b"ghi"),
        "text_utf8_split": b"\x00" + ws_frame(0x1, "好".encode()[:2], fin=False) + ws_frame(0x0, "好".encode()[2:]),
        "close_with_reason": b"\xff" + ws_frame(0x8, b"\x03\xe8bye"),
        "long_lengths": b"\x10" + ws_frame(0x2, b"x" * 200) + ws_frame(0x2, b"y" * 1000),
        "unmasked": b"\x03" + ws_frame(0x2, b"x", masked=False),
        "too_big": b"\x07" + ws_frame(0x2, b"z" * 1100),
    }


HANDSHAKE = ("GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n")


def handshake_seeds():
    return {
        "plain": (HANDSHAKE + "\r\n").encode(),
        "origin_listed": (HANDSHAKE + "Origin: http://127.0.0.1:8000\r\n\r\n").encode(),
        "origin_other": (HANDSHAKE + "Origin: https://evil.example\r\n\r\n").encode(),
        "two_keys": (HANDSHAKE + "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\n\r\n").encode(),
        "no_host": HANDSHAKE.replace("Host: localhost\r\n", "").encode() + b"\r\n",
        "version_8": HANDSHAKE.replace("13", "8").encode() + b"\r\n",
    }


def http_seeds():
    # fuzz/http_request.cpp: the first byte is the piece size less one, then the connection's bytes.
    get = lambda target: f"GET {target} HTTP/1.1\r\nHost: localhost\r\n\r\n".encode()
    return {
        "page": b"\xff" + get("/brisko/privacy.html"),
        "pipelined": b"\x20" + get("/brisko/privacy.html") + get("/link.html") + get("/.secret"),
        "escapes": b"\x05" + get("/brisko/%2e%2e/%2e%2e/outside.txt") + get("/%2esecret"),
        "head_and_post": b"\x40" + b"HEAD /brisko/privacy.html HTTP/1.1\r\nHost: x\r\n\r\n" +
        b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nbody",
        "many_fields": b"\x10" + b"GET / HTTP/1.1\r\n" +
        b"".join(b"X-%d: ffffffffff\r\n" % i for i in range(600)) + b"\r\n",
        "chunked": b"\x08" + b"POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n",
    }


def web_path_seeds():
    return {name: target.encode() for name, target in {
        "page": "/brisko/privacy.html",
        "query": "/brisko/privacy.html?x=1#top",
        "escaped_space": "/brisko/notes/a%20b.txt",
        "dot_dot": "/brisko/../../outside.txt",
        "escaped_dots": "/%2e%2e/outside.txt",
        "link_out": "/out.html",
        "link_to_dot": "/dot.html",
        "dot_dir": "/.git/config",
        "backslash": "/brisko\\..\\..\\outside.txt",
    }.items()}


# --- the server's database ---

# The users table of the server's schema; the seeds hold it at several versions, and foreign ones.
USERS = """CREATE TABLE users (
  uid INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, head_url TEXT NOT NULL DEFAULT '',
  province TEXT NOT NULL DEFAULT '', create_time INTEGER NOT NULL, finish_guide INTEGER NOT NULL DEFAULT 0,
  day INTEGER NOT NULL DEFAULT 0, vigor INTEGER NOT NULL DEFAULT 5, vigor_grants INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0, win_score INTEGER NOT NULL DEFAULT 0, hell_score INTEGER NOT NULL DEFAULT 0,
  win_times INTEGER NOT NULL DEFAULT 0, clear_times INTEGER NOT NULL DEFAULT 0,
  all_score INTEGER NOT NULL DEFAULT 0, all_win_score INTEGER NOT NULL DEFAULT 0,
  all_hell_score INTEGER NOT NULL DEFAULT 0, all_win_times INTEGER NOT NULL DEFAULT 0,
  all_clear_times INTEGER NOT NULL DEFAULT 0);"""
SECRETS = """CREATE TABLE account_secrets (uid INTEGER PRIMARY KEY REFERENCES users(uid), salt BLOB NOT NULL,
  digest BLOB NOT NULL, bound_time INTEGER NOT NULL);"""
ACCOUNTS = """INSERT INTO users (uid, name, province, create_time, all_score) VALUES
  (1, 'fuzz', '广东', 1700000000, 900), (2, 'bob ', '', 1700000000, 5), (3, 'bob', '', 1700000000, 7),
  (4, 'é', '上海市', 1700000000, 1), (5, '​​', '', 1700000000, 0);"""


def database(sql):
    """The bytes of a database file made by running sql (one file, no journal left beside it)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "seed.db")
        db = sqlite3.connect(path)
        db.executescript(sql)
        db.commit()
        db.close()
        with open(path, "rb") as f:
            return f.read()


def database_seeds():
    secret = "INSERT INTO account_secrets VALUES (1, x'" + "5a" * 16 + "', x'" + "a5" * 32 + "', 1700000000);"
    current = database(USERS + SECRETS + ACCOUNTS + secret + "PRAGMA user_version = 2;")
    return {
        "current": current,
        "current_cut_short": current[:len(current) // 2],
        "version_0_with_names_to_read_again": database(USERS + ACCOUNTS),
        "version_1": database(USERS + SECRETS + ACCOUNTS + "PRAGMA user_version = 1;"),
        "newer_version": database(USERS + "PRAGMA user_version = 99;"),
        "foreign_users_table": database("CREATE TABLE users (id INTEGER PRIMARY KEY, email TEXT);"),
        "foreign_table": database("CREATE TABLE orders (id INTEGER PRIMARY KEY, total REAL);"),
        "damaged_secret": database(USERS + SECRETS + ACCOUNTS +
                                   "INSERT INTO account_secrets VALUES (1, x'00', x'01', 0); PRAGMA user_version = 2;"),
        "empty": b"",
    }


# --- the cached platform account ---


def platform_account_seeds():
    account = {"id": "0123456789abcdef01234567", "nickname": "玩家", "avatar": "https://example.invalid/a.png",
               "secret": "5a" * 32, "signed_in": True}
    return {
        "signed_in": json.dumps(account, ensure_ascii=False).encode(),
        "signed_out_without_secret": json.dumps(dict(account, secret="", signed_in=False)).encode(),
        "wrong_types": b'{"id": 7, "nickname": ["x"], "avatar": null, "secret": 1e300, "signed_in": "yes"}',
        "not_an_object": b'"0123456789abcdef01234567"',
    }


# --- recorded matches (docs/RULES.md, "Replays": BRPL, version, varint header, zlib frames) ---


def zigzag(n):
    return (n << 1) ^ (n >> 63) if n >= 0 else ((-n - 1) << 1) | 1


def recording(seats, room=2000123, room_type=1, seed=0xFEDCBA98, start=1800000000, length=120500, players=10):
    import zlib
    head = b"BRPL" + bytes([1]) + varint(room) + varint(zigzag(room_type)) + varint(seed)
    head += varint(zigzag(start)) + varint(length) + varint(zigzag(players)) + varint(len(seats))
    body = b""
    for uid, name, score, rank, frames in seats:
        data = name.encode()
        head += varint(uid) + varint(zigzag(score)) + varint(zigzag(rank)) + varint(len(data)) + data
        body += varint(len(frames))
        last = 0
        for at, env in frames:
            body += varint(at - last) + varint(len(env)) + env
            last = at
    packed = zlib.compress(body, 1)
    return head + varint(len(body)) + varint(len(packed)) + packed


def recording_seeds():
    room = num(1, 2000123) + num(3, 1)
    start = num(1, 2000123) + text(2, num(1, 4) + num(2, 6) + num(3, 1001) + num(4, 1) + num(5, 9)) + num(3, 2)
    one = [(10001, "小明", 30, 1, [(0, envelope("PBRoomStateNotify", room, 2000123)),
                                   (0, envelope("PBRoomStartNotify", start, 2000123)),
                                   (1500, envelope("PBPickCardACK", num(1, 0))),
                                   (90000, envelope("PBRoomEndNotify", num(1, 2000123)))])]
    two = one + [(10002, "", -5, 2, [(40, envelope("PBHeartbeatACK"))])]
    return {"one_seat": recording(one), "two_seats": recording(two), "no_frames": recording([(7, "x", 0, 1, [])])}


# --- automation requests ---


def automation_seeds():
    requests = {
        "tree": {"op": "tree"}, "state": {"op": "state"}, "find": {"op": "find", "name": "BtnOK"},
        "click": {"op": "click", "path": "CommonLayer/Dialog/BtnOK"},
        "type": {"op": "type", "path": "CommonLayer/Dialog/Passwd", "text": "密码"},
        "frames": {"op": "frames", "n": 3}, "advance": {"op": "advance", "seconds": 1.5},
        "screenshot": {"op": "screenshot", "file": "/nonexistent/shot.png"}, "quit": {"op": "quit"},
        "unknown_op": {"op": "dance"}, "frames_too_many": {"op": "frames", "n": 10 ** 12},
    }
    seeds = {name: json.dumps(r, ensure_ascii=False).encode() for name, r in requests.items()}
    seeds["not_json"] = b'{"op": "tree"'
    return seeds


# --- main ---


def write(target, seeds):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if not name.startswith("regression-"):
            os.remove(os.path.join(folder, name))
    for name, data in sorted(seeds.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    print(f"{target}: {len(seeds)} seeds, {sum(len(d) for d in seeds.values())} bytes")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join("build", "dev"), help="build folder holding data/")
    args = parser.parse_args()
    write("server_frames", server_seeds())
    write("ws_frame_reader", ws_frame_seeds())
    write("ws_handshake", handshake_seeds())
    write("http_request", http_seeds())
    write("web_path", web_path_seeds())
    write("socket_on_message", client_seeds())
    write("battle_screen", battle_seeds())
    write("sheet_reader", sheet_seeds(args.build))
    write("layout_build", layout_seeds())
    write("preferences", preference_seeds())
    write("server_database", database_seeds())
    write("platform_account", platform_account_seeds())
    write("automation_request", automation_seeds())
    write("match_recording", recording_seeds())


if __name__ == "__main__":
    main()
