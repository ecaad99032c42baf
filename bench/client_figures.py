#!/usr/bin/python3
"""The client's speed figures for builds side by side: dispatch, round trips, the table load.

  /usr/bin/python3 bench/client_figures.py [--rounds 5] [--cores 11,12,13] [--nice N] NAME=BUILD ...

BUILD is a build folder of the bench preset (build/bench). Each round runs every program once per
build, the builds taking turns, so a slow moment of the machine falls on all of them alike; each
program runs pinned to the cores given. Every benchmark gives one sample a round: the table shows
the median of the rounds with the lowest and highest, and the figures the issue names as ratios of
the two benchmarks within each program run (the yardstick measured in the same process,
moments apart), median of the rounds with the lowest and highest.
"""

import json
import os
import statistics
import subprocess
import sys

PROGRAMS = ["bench_net_dispatch", "bench_net_roundtrip", "bench_config_sheet_load"]

# (label, numerator, denominator, how): "time" divides the times; "throughput" gives the
# denominator's time over the numerator's, so that more than 1 is faster than the yardstick.
FIGURES = [
    ("dispatch of a card update / bare parse", "BM_DispatchCardUpdate", "BM_BareParseCardUpdate", "time"),
    ("dispatch of a heartbeat answer / bare parse", "BM_DispatchHeartbeatAck", "BM_BareParseHeartbeatAck",
     "time"),
    ("round trips: WebSocketClient throughput / bare Beast", "BM_RoundTripWebSocketClient/real_time",
     "BM_RoundTripBareBeast/real_time", "throughput"),
    ("round trips: SocketSystem throughput / bare Beast", "BM_RoundTripSocketSystem/real_time",
     "BM_RoundTripBareBeast/real_time", "throughput"),
    ("SheetData load / MD5, 100,000 rows", "BM_LoadSheetData/0", "BM_Md5OfTheSameBytes/0", "time"),
    ("SheetData load / MD5, shipped file", "BM_LoadSheetData/1", "BM_Md5OfTheSameBytes/1", "time"),
]


def run(program, cores, nice):
    command = [program, "--benchmark_format=json"]
    if cores:
        command = ["taskset", "-c", cores] + command
    if nice:
        command = ["nice", "-n", str(nice)] + command
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    return json.loads(out)["benchmarks"]


def to_unit(seconds_per_unit, value, unit):
    return value * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[unit] / seconds_per_unit


def main():
    args = sys.argv[1:]
    rounds, cores, nice = 5, "", 0
    builds = []
    while args:
        a = args.pop(0)
        if a == "--rounds":
            rounds = int(args.pop(0))
        elif a == "--cores":
            cores = args.pop(0)
        elif a == "--nice":
            nice = int(args.pop(0))
        else:
            builds.append(a.split("=", 1))
    if not builds:
        sys.exit(__doc__)
    # samples[build][benchmark] = {"ns": [...], counter: [...]}
    samples = {name: {} for name, _ in builds}
    for r in range(rounds):
        for program in PROGRAMS:
            for name, build in builds:
                for b in run(os.path.join(build, "bench", program), cores, nice):
                    if b.get("error_occurred"):
                        sys.exit("%s %s: %s" % (name, b["name"], b.get("error_message")))
                    entry = samples[name].setdefault(b["name"], {})
                    entry.setdefault("ns", []).append(to_unit(1e-9, b["real_time"], b["time_unit"]))
                    if "cpu_us" in b:
                        entry.setdefault("cpu_us", []).append(b["cpu_us"])
        print("round %d of %d done" % (r + 1, rounds), file=sys.stderr, flush=True)

    def shown(values, unit="ns"):
        scale, suffix = (1, " ns") if unit == "ns" else (1, " µs")
        if unit == "ns" and statistics.median(values) >= 1e6:
            scale, suffix = 1e-6, " ms"
        elif unit == "ns" and statistics.median(values) >= 1e3:
            scale, suffix = 1e-3, " µs"
        f = lambda v: "%.3g" % (v * scale)
        return "%s%s (%s, %s)" % (f(statistics.median(values)), suffix, f(min(values)), f(max(values)))

    names = [name for name, _ in builds]
    print("| benchmark | " + " | ".join(names) + " |")
    print("|---" * (len(names) + 1) + "|")
    for bench in samples[names[0]]:
        print("| %s | %s |" % (bench, " | ".join(shown(samples[n][bench]["ns"]) for n in names
                                                 if bench in samples[n])))
        if "cpu_us" in samples[names[0]][bench]:
            print("| %s, process CPU per round trip | %s |" % (
                bench, " | ".join(shown(samples[n][bench]["cpu_us"], "us") for n in names if bench in samples[n])))
    print()
    print("| figure | " + " | ".join(names) + " |")
    print("|---" * (len(names) + 1) + "|")
    for label, top, bottom, how in FIGURES:
        cells = []
        for n in names:
            pairs = zip(samples[n][top]["ns"], samples[n][bottom]["ns"])
            ratios = [a / b if how == "time" else b / a for a, b in pairs]
            cells.append("%.2fx (%.2f, %.2f)" % (statistics.median(ratios), min(ratios), max(ratios)))
        print("| %s | %s |" % (label, " | ".join(cells)))


if __name__ == "__main__":
    main()
