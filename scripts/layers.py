#!/usr/bin/env python3
"""Prints which of our libraries links and includes which, as Markdown tables for docs/LAYERS.md.

Links come from CMake's own --graphviz output (configured into a scratch folder, so no build folder is
touched); includes from the #include "..." lines of every file below src/, each resolved to the layer
whose include root holds the header.

  scripts/layers.py            # both tables on stdout
  scripts/layers.py --dot      # the link graph as graphviz text
"""
import argparse
import collections
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Our own targets and the layer (folder below src/) each one is built from.
OWN = re.compile(r"^brisko_(?!.*_tests$)|^brisko$|^brisko-server$|^brisko-play$|^sheetc$")


def layers():
    return sorted(p.name for p in SRC.iterdir() if p.is_dir())


# Parts of a layer that are told apart while they still share its folder (before they became layers of
# their own): a path below the layer's folder or its include root starting with one of these prefixes.
PARTS = {"client": [("framework/", "client (framework part)"), ("ui/framework/", "client (framework part)")],
         "engine": [("core/Log.", "engine (log part)"), ("core/RotatingLogFile.", "engine (log part)")]}


def part_of(layer, relative):
    """The layer, or the named part of it, that a path relative to src/<layer> (or its include root) is in."""
    for prefix in ("include/" + layer + "/", "include/", ""):
        if relative.startswith(prefix):
            relative = relative[len(prefix):]
            break
    if relative.startswith(layer + "/"):
        relative = relative[len(layer) + 1:]
    for start, name in PARTS.get(layer, []):
        if relative.startswith(start):
            return name
    return layer


def owner_of_include(path, here):
    """The layer whose include root (or, for a private header, whose own folder) holds path."""
    for layer in layers():
        if (SRC / layer / "include" / path).exists():
            return part_of(layer, path)
    if (SRC / here / path).exists():
        return part_of(here, path)
    if path.endswith(".pb.h"):
        return "proto"
    return None


def include_table():
    edges = collections.defaultdict(collections.Counter)
    for layer in layers():
        for file in (SRC / layer).rglob("*"):
            if file.suffix not in (".h", ".cpp"):
                continue
            here = part_of(layer, file.relative_to(SRC / layer).as_posix())
            for path in INCLUDE.findall(file.read_text(errors="replace")):
                target = owner_of_include(path, layer)
                if target and target != here:
                    edges[here][target] += 1
    rows = ["| layer (src/…) | includes headers of (number of #include lines) |", "|---|---|"]
    for here in sorted(set(edges) | set(layers())):
        found = ", ".join(f"{t} ({n})" for t, n in sorted(edges[here].items()))
        rows.append(f"| {here} | {found or '—'} |")
    return "\n".join(rows)


def link_graph():
    with tempfile.TemporaryDirectory() as scratch:
        dot = pathlib.Path(scratch) / "deps.dot"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", scratch, "-G", "Ninja", "-DBRISKO_BUILD_BENCH=OFF",
                        "-DBRISKO_BUILD_TESTS=OFF", f"--graphviz={dot}"],
                       check=True, stdout=subprocess.DEVNULL)
        text = dot.read_text()
    names = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', text))
    links = collections.defaultdict(set)
    for src, dst in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        links[names[src]].add(names[dst])
    return {k: v for k, v in links.items() if OWN.match(k)}


def link_table(links):
    rows = ["| target | links (our libraries in bold) |", "|---|---|"]
    for target in sorted(links):
        own = sorted(d for d in links[target] if OWN.match(d))
        other = sorted(d for d in links[target] if not OWN.match(d))
        rows.append(f"| {target} | {', '.join(f'**{d}**' for d in own + other if d in own)}"
                    f"{'; ' if own and other else ''}{', '.join(other)} |")
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dot", action="store_true", help="the link graph of our targets as graphviz text")
    args = parser.parse_args()
    links = link_graph()
    if args.dot:
        print("digraph layers {")
        for target in sorted(links):
            for dep in sorted(d for d in links[target] if OWN.match(d)):
                print(f'  "{target}" -> "{dep}";')
        print("}")
        return 0
    print("### Links\n")
    print(link_table(links))
    print("\n### Includes\n")
    print(include_table())
    return 0


if __name__ == "__main__":
    sys.exit(main())
