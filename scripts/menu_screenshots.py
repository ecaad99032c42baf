#!/usr/bin/python3
"""Drives the real game through its automation port and photographs the menu screens.

Run with Debian's python3 after a build: /usr/bin/python3 scripts/menu_screenshots.py [BUILD] [OUT]
(BUILD defaults to build/dev, OUT to build/menu-screenshots). The game runs headless on the manual
clock against its embedded server with a fresh data folder: it logs in, then opens the main menu,
the create-room and join-room dialogs, the queue, the profile, the ranking and the settings, and
writes one PNG of each plus docs-sized strip (menu.png) of six of them.
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))


class Game:
    def __init__(self, exe, data):
        self.proc = subprocess.Popen(
            [exe, "--headless", "--manual-clock", "--automation", "0", "--window", "540x960",
             "--data-dir", data, "--platform-account", "阿明"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        port = int(self.proc.stdout.readline().rsplit(":", 1)[1])
        self.io = socket.create_connection(("127.0.0.1", port)).makefile("rw", encoding="utf-8")

    def ask(self, request):
        self.io.write(json.dumps(request, ensure_ascii=False) + "\n")
        self.io.flush()
        return json.loads(self.io.readline())

    def find(self, name, required=True):
        for _ in range(400):
            found = self.ask({"op": "find", "name": name}).get("paths")
            if found:
                return found[0]
            if not required:
                return None
            self.ask({"op": "frames", "n": 5})
        sys.exit("menu_screenshots: no widget named " + name)

    def tap(self, name):
        self.ask({"op": "click", "path": self.find(name)})
        self.ask({"op": "frames", "n": 3})

    def type(self, name, text):
        self.ask({"op": "type", "path": self.find(name), "text": text})

    def shot(self, path):
        self.ask({"op": "frames", "n": 5})
        if not self.ask({"op": "screenshot", "file": path}).get("ok"):
            sys.exit("menu_screenshots: no screenshot " + path)

    def log_in(self):
        button = self.find("LoginButton")
        for notice in ("BtnAgree", "BtnClose"):
            if self.find(notice, required=False):
                self.tap(notice)
        self.ask({"op": "click", "path": button})
        for _ in range(400):
            if self.ask({"op": "state"}).get("logged_in"):
                return
            self.ask({"op": "frames", "n": 5})
        sys.exit("menu_screenshots: the login did not finish")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "dev")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "menu-screenshots")
    os.makedirs(out, exist_ok=True)
    data = tempfile.mkdtemp(prefix="brisko-shots-")
    game = Game(os.path.join(build, "src", "client", "brisko"), data)
    try:
        game.log_in()
        game.ask({"op": "advance", "seconds": 3})  # the first ad is cached
        shots = []

        def shot(name):
            path = os.path.join(out, name + ".png")
            game.shot(path)
            shots.append(path)

        shot("menu")
        game.tap("BtnCreateRoom")
        game.type("Passwd", "mima2024")
        shot("create_room")
        game.tap("BtnClose")
        game.tap("BtnJoin")
        game.type("RoomId", "123456")
        shot("join_room")
        game.tap("BtnCancel")
        game.tap("UserInfo")
        game.find("AllScore")
        shot("profile")
        game.tap("BtnClose")
        game.tap("Rank")
        shot("ranking")
        game.tap("BtnClose")
        game.tap("Setting")
        shot("settings")
        game.tap("BtnClose")
        game.tap("BtnStartGame")
        game.tap("BtnCancel")  # a new player skips the tutorial and joins the queue
        game.find("CountText")
        game.ask({"op": "advance", "seconds": 4})
        shot("queue")
        game.ask({"op": "quit"})
    finally:
        game.proc.wait(timeout=30)
        shutil.rmtree(data, ignore_errors=True)
    from PIL import Image
    strip = ["menu", "create_room", "queue", "profile", "ranking", "settings"]
    w, h, gap = 270, 480, 12
    sheet = Image.new("RGB", (len(strip) * (w + gap) - gap, h), (255, 244, 224))
    for i, name in enumerate(strip):
        picture = Image.open(os.path.join(out, name + ".png")).convert("RGB").resize((w, h), Image.LANCZOS)
        sheet.paste(picture, (i * (w + gap), 0))
    sheet.save(os.path.join(out, "menu.png"), optimize=True)
    print("menu_screenshots: wrote", len(shots) + 1, "pictures to", out)


if __name__ == "__main__":
    main()
