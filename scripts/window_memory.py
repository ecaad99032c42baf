#!/usr/bin/python3
"""Resident memory of the game in a window, at the menu and in a solo battle, for builds side by side.

Run under a display (e.g. xvfb-run -a -s "-screen 0 1280x1024x24") after release builds:
  /usr/bin/python3 scripts/window_memory.py [--heaptrack DIR [--heap-only]] NAME=BUILD [NAME=BUILD ...]
For each build and each renderer (software presenting without GL, software presenting through GL
as SDL does by default on X11, opengl) the game is started in a 540x960 window on the
manual clock against its embedded server with a fresh data folder, logs in, draws the menu, starts a
solo challenge and draws the battle; VmRSS is read from /proc at each point. The builds take turns,
so a slow moment of the machine falls on all of them alike. With --heaptrack the software-renderer
runs are also recorded by heaptrack into DIR (one file per build) for the heap split.
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_screenshots import Game as DrivenGame  # noqa: E402


class Game(DrivenGame):
    """The menu pictures' driver (ask, find, tap) on a game started in a window, and its memory."""

    def __init__(self, exe, data, renderer, heaptrack_out=None):
        # SDL's software renderer on X11 shows its frames through a GL texture unless framebuffer
        # acceleration is off, which loads the GL driver all the same: "software" turns it off,
        # "software+gl" leaves SDL's default.
        env = dict(os.environ, SDL_RENDER_DRIVER=renderer.split("+")[0])
        if renderer == "software":
            env["SDL_FRAMEBUFFER_ACCELERATION"] = "0"
        command = [exe, "--manual-clock", "--automation", "0", "--window", "540x960",
                   "--data-dir", data, "--platform-account", "阿明"]
        if heaptrack_out:
            command = ["heaptrack", "-o", heaptrack_out] + command
        self.proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        while line and not line.strip().rsplit(":", 1)[-1].isdigit():
            line = self.proc.stdout.readline()  # heaptrack's own lines come first
        if not line:
            sys.exit("window_memory: the game did not tell its automation port")
        port = int(line.rsplit(":", 1)[1])
        self.io = socket.create_connection(("127.0.0.1", port)).makefile("rw", encoding="utf-8")
        self.pid = self.game_pid()

    def game_pid(self):
        # Under heaptrack the game is a child of heaptrack's shell script.
        exe = "brisko"
        for _ in range(50):
            out = subprocess.run(["pgrep", "-P", str(self.proc.pid)], capture_output=True, text=True).stdout
            kids = [int(k) for k in out.split()]
            if not kids:
                return self.proc.pid
            for kid in kids:
                with open("/proc/%d/comm" % kid) as comm:
                    if comm.read().strip() == exe:
                        return kid
            time.sleep(0.1)
        return self.proc.pid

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
        sys.exit("window_memory: the login did not finish")


def measure(exe, renderer, heaptrack_out=None):
    data = tempfile.mkdtemp(prefix="brisko-memory-")
    game = Game(exe, data, renderer, heaptrack_out)
    try:
        game.log_in()
        game.ask({"op": "advance", "seconds": 3})
        game.find("BtnSoloMode")
        game.ask({"op": "frames", "n": 60})
        menu = rss_mb(game.pid)
        game.tap("BtnSoloMode")
        game.tap("BtnOK")
        game.find("MyCardPanel")
        game.ask({"op": "advance", "seconds": 5})
        game.ask({"op": "frames", "n": 120})
        battle = rss_mb(game.pid)
        game.ask({"op": "quit"})
    finally:
        game.proc.wait(timeout=60)
        shutil.rmtree(data, ignore_errors=True)
    return menu, battle


def main():
    args = sys.argv[1:]
    heaptrack_dir = None
    if args[:1] == ["--heaptrack"]:
        heaptrack_dir = args[1]
        os.makedirs(heaptrack_dir, exist_ok=True)
        args = args[2:]
    only_heap = args[:1] == ["--heap-only"]
    if only_heap:
        args = args[1:]
    builds = [a.split("=", 1) for a in args]
    for renderer in () if only_heap else ("software", "software+gl", "opengl"):
        for name, build in builds:
            exe = os.path.join(build, "src", "client", "brisko")
            menu, battle = measure(exe, renderer)
            print("%-8s %-8s menu %6.1f MB  battle %6.1f MB" % (renderer, name, menu, battle), flush=True)
    if heaptrack_dir:
        for name, build in builds:
            exe = os.path.join(build, "src", "client", "brisko")
            measure(exe, "software", os.path.join(heaptrack_dir, "heaptrack." + name))
            print("heaptrack %s recorded" % name, flush=True)


if __name__ == "__main__":
    main()
