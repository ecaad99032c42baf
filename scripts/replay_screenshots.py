#!/usr/bin/python3
"""Drives the real game through its automation port and photographs a replay in progress.

Run with Debian's python3 after a build: /usr/bin/python3 scripts/replay_screenshots.py [BUILD] [OUT]
(BUILD defaults to build/dev, OUT to build/replay-screenshots). The game runs headless on the manual
clock against its embedded server with a fresh data folder: it plays one queue match without picking,
opens its replay from the result screen (回放), photographs it at 1x, at 4x, paused and scrubbed to the
middle, leaves it, and opens the same match again from the profile's list of recent matches; replay.png
puts four of them side by side.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from menu_screenshots import ROOT, Game  # noqa: E402


def advance_until(game, name, seconds, step=1.0):
    for _ in range(int(seconds / step)):
        if game.find(name, required=False):
            return
        game.ask({"op": "advance", "seconds": step})
    sys.exit("replay_screenshots: no " + name + " within " + str(seconds) + " s")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "dev")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "replay-screenshots")
    os.makedirs(out, exist_ok=True)
    data = tempfile.mkdtemp(prefix="brisko-replay-shots-")
    game = Game(os.path.join(build, "src", "client", "brisko"), data)
    try:
        game.log_in()
        game.ask({"op": "advance", "seconds": 3})
        game.tap("BtnStartGame")
        game.tap("BtnCancel")  # a new player skips the tutorial and joins the queue
        advance_until(game, "BtnReplay", 400)
        game.shot(os.path.join(out, "result_with_replay_button.png"))
        game.tap("BtnReplay")
        advance_until(game, "BtnSpeed4", 10, 0.1)
        game.ask({"op": "advance", "seconds": 20})
        game.shot(os.path.join(out, "replay_1x_at_20s.png"))
        game.tap("BtnSpeed4")
        game.ask({"op": "advance", "seconds": 5})
        game.shot(os.path.join(out, "replay_4x_at_40s.png"))
        game.tap("BtnPause")
        game.ask({"op": "advance", "seconds": 5})
        game.shot(os.path.join(out, "replay_paused.png"))
        game.tap("Scrubber")  # the middle of the bar: half way through the match
        game.ask({"op": "frames", "n": 30})
        game.shot(os.path.join(out, "replay_scrubbed_to_half.png"))
        game.tap("BtnExit")
        for _ in range(400):
            if game.ask({"op": "state"}).get("logged_in") and game.find("UserInfo", required=False):
                break
            game.ask({"op": "frames", "n": 5})
        game.tap("UserInfo")
        game.tap("BtnReplays")
        advance_until(game, "BtnPlay", 10, 0.1)
        game.shot(os.path.join(out, "profile_recent_matches.png"))
        game.tap("BtnPlay")
        advance_until(game, "BtnSpeed4", 10, 0.1)
        game.ask({"op": "advance", "seconds": 8})
        game.shot(os.path.join(out, "replay_from_profile_at_8s.png"))
        game.ask({"op": "quit"})
    finally:
        game.proc.wait(timeout=30)
        shutil.rmtree(data, ignore_errors=True)
    from PIL import Image
    strip = ["result_with_replay_button", "replay_4x_at_40s", "replay_scrubbed_to_half", "profile_recent_matches"]
    w, h, gap = 270, 480, 12
    sheet = Image.new("RGB", (len(strip) * (w + gap) - gap, h), (255, 244, 224))
    for i, name in enumerate(strip):
        picture = Image.open(os.path.join(out, name + ".png")).convert("RGB").resize((w, h), Image.LANCZOS)
        sheet.paste(picture, (i * (w + gap), 0))
    sheet.save(os.path.join(out, "replay.png"), optimize=True)
    print("replay_screenshots: pictures in", out)


if __name__ == "__main__":
    main()
