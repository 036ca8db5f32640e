#!/usr/bin/env python3
"""Runs two builds of bench_mainwindow in turns and prints the medians of their figures side by
side, with the ratio of the second to the first, so that a change to the run, copy or export is
measured against the build before it on the same machine at the same time.

Usage: compare_mainwindow.py BEFORE/bench_mainwindow AFTER/bench_mainwindow [--runs N]
"""
import argparse
import os
import re
import statistics
import subprocess

FIGURES = (
    ("rows shown and ticked", r"rows shown and ticked\s+([\d.]+) ms"),
    ("... and the window painted", r"and the window painted\s+([\d.]+) ms"),
    ("copy of every row", r"copy of every row \(to the box\)\s+([\d.]+) ms"),
    ("export of every row", r"export of every row \(to the box\)\s+([\d.]+) ms"),
    ("rows shown, repeats dropped", r"rows shown, repeats dropped\s+([\d.]+) ms"),
    ("memory for the rows (MiB)", r"memory for the rows\s+([\d.]+) MiB"),
)


def run(bench):
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    out = subprocess.run([bench], env=env, capture_output=True, text=True, check=True).stdout
    found = {}
    for name, pattern in FIGURES:
        match = re.search(pattern, out)
        if match:
            found[name] = float(match.group(1))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    samples = {"before": [], "after": []}
    for i in range(args.runs):
        # Turns alternate, so that neither build always runs first.
        order = ("before", "after") if i % 2 == 0 else ("after", "before")
        for which in order:
            samples[which].append(run(getattr(args, which)))
    print(f"bench_mainwindow, {args.runs} runs each in turns, medians")
    print(f"  {'':30} {'before':>9} {'after':>9} {'after/before':>13}")
    for name, _ in FIGURES:
        before = [s[name] for s in samples["before"] if name in s]
        after = [s[name] for s in samples["after"] if name in s]
        if not before or not after:
            continue
        b, a = statistics.median(before), statistics.median(after)
        print(f"  {name:30} {b:9.1f} {a:9.1f} {a / b if b else float('nan'):12.2f}x")


if __name__ == "__main__":
    main()
