#!/usr/bin/python3
"""Runs every fuzz target for a given time, side by side, and prints what each one did.

    cmake --preset fuzz && cmake --build --preset fuzz
    /usr/bin/python3 scripts/fuzz_campaign.py --seconds 600 [--jobs N] [--build build/fuzz] [TARGET...]

Each target runs on a core of its own (taskset), starting from its committed seeds in fuzz/corpus/<target>
(read only) and a working corpus under <build>/campaign/<target>/corpus that it grows and keeps between
campaigns. The table gives executions, executions per second, the coverage libFuzzer counted (edges,
"cov", and features, "ft") and the crashes: an input that breaks a target is kept in
<build>/campaign/<target>/artifacts; copy it to fuzz/corpus/<target>/regression-<what> once it is fixed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
# libFuzzer makes inputs no longer than the largest seed (at least 4 KiB) unless told; the server
# target's steps carry frames of up to 64 KiB behind their real length prefix, a database file of a few
# tables is several 4 KiB pages, and the HTTP targets need room for a header past its 8 KiB limit.
MAX_LEN = {"server_frames": 70000, "server_database": 65536, "http_request": 12000, "ws_handshake": 12000}


def targets_in(build):
    folder = os.path.join(build, "fuzz")
    if not os.path.isdir(folder):
        sys.exit(f"no {folder}: configure and build the fuzz preset first")
    return sorted(name[len("fuzz_"):] for name in os.listdir(folder)
                  if name.startswith("fuzz_") and os.access(os.path.join(folder, name), os.X_OK))


def start(build, target, seconds, core):
    work = os.path.join(build, "campaign", target)
    corpus = os.path.join(work, "corpus")
    artifacts = os.path.join(work, "artifacts")
    os.makedirs(corpus, exist_ok=True)
    os.makedirs(artifacts, exist_ok=True)
    log = open(os.path.join(work, "fuzz.log"), "w")
    command = [os.path.join(build, "fuzz", "fuzz_" + target), corpus, os.path.join(ROOT, "fuzz", "corpus", target),
               f"-max_total_time={seconds}", "-print_final_stats=1", "-timeout=30",
               "-artifact_prefix=" + artifacts + os.sep]
    if target in MAX_LEN:
        command.append(f"-max_len={MAX_LEN[target]}")
    if core is not None and shutil.which("taskset"):
        command = ["taskset", "-c", str(core)] + command
    env = dict(os.environ, ASAN_OPTIONS="abort_on_error=1:detect_leaks=1", UBSAN_OPTIONS="print_stacktrace=1")
    # The targets' own output is not wanted; libFuzzer reports on stderr.
    return subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=log, env=env, cwd=work), work


def summary(work, code):
    with open(os.path.join(work, "fuzz.log"), errors="replace") as f:
        text = f.read()
    stat = lambda name: int(m.group(1)) if (m := re.search(rf"stat::{name}:\s+(\d+)", text)) else 0
    cov = re.findall(r"cov: (\d+) ft: (\d+)", text)
    crashes = [n for n in os.listdir(os.path.join(work, "artifacts"))
               if n.split("-")[0] in ("crash", "leak", "timeout", "oom")]
    return {
        "execs": stat("number_of_executed_units"),
        "per_sec": stat("average_exec_per_sec"),
        "cov": int(cov[-1][0]) if cov else 0,
        "ft": int(cov[-1][1]) if cov else 0,
        "crashes": len(crashes) + (1 if code not in (0, None) and not crashes else 0),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=int, default=60, help="time for each target")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="targets at once")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "fuzz"))
    parser.add_argument("targets", nargs="*")
    args = parser.parse_args()
    targets = args.targets or targets_in(args.build)
    pending = list(targets)
    running = {}
    results = {}
    free = list(range(args.jobs))
    began = time.time()
    while pending or running:
        while pending and free:
            target = pending.pop(0)
            core = free.pop(0)
            running[target] = (*start(args.build, target, args.seconds, core), core)
        time.sleep(1)
        for target, (process, work, core) in list(running.items()):
            if process.poll() is not None:
                results[target] = summary(work, process.returncode)
                free.append(core)
                del running[target]
    print(f"{len(targets)} targets, {args.seconds} s each, {time.time() - began:.0f} s in all")
    print(f"{'target':<20} {'executions':>12} {'exec/s':>8} {'cov':>7} {'ft':>8} {'crashes':>8}")
    for target in targets:
        r = results[target]
        print(f"{target:<20} {r['execs']:>12} {r['per_sec']:>8} {r['cov']:>7} {r['ft']:>8} {r['crashes']:>8}")
    return 1 if any(r["crashes"] for r in results.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
