#!/usr/bin/env python3
"""The batch tool's speed and memory goals, each measured side by side in one run.

The headline job (500 keywords x 20 region templates x 全国, 350,500 phrases) run by qrvn-expand:
  - as a GBK text file against the floor of writing its own output durably
    (dd bs=1M conv=fdatasync of the finished file), goal at most x1.5 the floor;
  - as CSV against the text file, goal at most x1.2;
  - with --dedupe against the plain run, goal at most x1.5 the time and x1.3 the peak memory,
    on keywords without repeats and on every keyword given twice;
  - as plans, units and keywords (--structure cn, the default grouping) in an XLSX workbook
    against the plain XLSX workbook, goal at most x1.5 the time and x1.1 the peak memory; the
    same with one plan and one unit (every phrase checked against every other); and as CSV.
Every case runs once a round, in turns, for several rounds; the figures are medians (wall and
CPU time of the process) and the largest peak RSS (GNU time, when /usr/bin/time is there). A run
of one phrase shows what starting and ending the program costs. With
--callgrind each qrvn-expand case also runs once under valgrind, whose instruction counts do not
depend on what else the machine does. With --before OLD, the same cases run with an older
qrvn-expand in the same rounds, its outputs compared byte for byte.

Usage: batch_goals.py PATH/TO/qrvn-expand [--before OLD] [--rounds N] [--scale N] [--callgrind]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIME = "/usr/bin/time"


def spawn(command):
    """Wall seconds and CPU seconds of one run of command, which must succeed."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(command)}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_mib(command, folder):
    """Peak RSS of command in MiB, from GNU time (a process's own peak is counted from the fork
    of a small program, not of this Python)."""
    if not os.access(TIME, os.X_OK):
        return None
    report = os.path.join(folder, "time.out")
    subprocess.run([TIME, "-f", "%M", "-o", report] + command, stdout=subprocess.DEVNULL,
                   check=True)
    with open(report) as f:
        return int(f.read().split()[-1]) / 1024


def instructions(command, folder):
    """Instructions the process ran, as valgrind's callgrind counts them."""
    out = os.path.join(folder, "callgrind.out")
    run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + command,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    found = re.search(r"Collected : (\d+)", run.stderr)
    return int(found.group(1)) if found else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("--before", help="an older qrvn-expand, measured in the same rounds")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--callgrind", action="store_true")
    args = parser.parse_args()
    if args.callgrind and not shutil.which("valgrind"):
        sys.exit("--callgrind needs valgrind")

    folder = tempfile.mkdtemp(prefix="qrvn-batch-goals-")
    try:
        count = 500 * args.scale
        once = os.path.join(folder, "keywords.txt")
        twice = os.path.join(folder, "keywords-twice.txt")
        with open(once, "wb") as f:
            f.write("".join(f"关键词{i}\r\n" for i in range(count)).encode("gbk"))
        with open(twice, "wb") as f:
            f.write("".join(f"关键词{i // 2}\r\n" for i in range(count)).encode("gbk"))
        templates = []
        for i in range(20):
            templates += ["--template", f"地域+主词+模板{i}"]

        tools = {"after": args.tool}
        if args.before:
            tools["before"] = args.before
        cases = {}  # (tool, case) -> command
        outputs = {}  # (tool, case) -> output file
        structure = [
            ("xlsx", once, ["--format", "xlsx"], "xlsx"),
            ("cn xlsx", once, ["--format", "xlsx", "--structure", "cn"], "xlsx"),
            ("cn xlsx one unit", once, ["--format", "xlsx", "--structure", "cn", "--plan-by",
                                        "none", "--unit-by", "none"], "xlsx"),
            ("cn csv", once, ["--format", "csv", "--structure", "cn"], "csv")]
        for name, tool in tools.items():
            # An older tool may not know the structure flags.
            for case, keywords, extra, ext in [
                    ("txt", once, [], "txt"),
                    ("csv", once, ["--format", "csv"], "csv"),
                    ("dedupe", once, ["--dedupe"], "txt"),
                    ("twice", twice, [], "txt"),
                    ("twice dedupe", twice, ["--dedupe"], "txt")] + (
                        structure if name == "after" else []):
                out = os.path.join(folder, f"{name}-{case.replace(' ', '-')}.{ext}")
                cases[(name, case)] = [tool, "--keywords", keywords] + templates + extra + [
                    "--output", out]
                outputs[(name, case)] = out
        # What a run costs before and after its phrases: one keyword, one template.
        single = os.path.join(folder, "one.txt")
        with open(single, "wb") as f:
            f.write("关键词\r\n".encode("gbk"))
        cases[("after", "start-up alone")] = [args.tool, "--keywords", single, "--template", "主词",
                                               "--output", os.path.join(folder, "one-out.txt")]
        # The floor copies a finished text file durably; the first run makes it.
        spawn(cases[("after", "txt")])
        floor_source = os.path.join(folder, "floor-source.txt")
        shutil.copyfile(outputs[("after", "txt")], floor_source)
        cases[("floor", "txt")] = ["dd", f"if={floor_source}", f"of={folder}/floor.txt", "bs=1M",
                                   "conv=fdatasync", "status=none"]

        keys = list(cases)
        samples = {key: [] for key in keys}
        for r in range(args.rounds):
            # Turns rotate, so that no case always follows the same one.
            for key in keys[r % len(keys):] + keys[:r % len(keys)]:
                samples[key].append(spawn(cases[key]))
        wall = {k: statistics.median(s[0] for s in v) * 1000 for k, v in samples.items()}
        cpu = {k: statistics.median(s[1] for s in v) * 1000 for k, v in samples.items()}
        peak = {k: max((peak_mib(cases[k], folder) or 0) for _ in range(3)) or None for k in keys}
        instr = {}
        if args.callgrind:
            instr = {k: instructions(cases[k], folder) for k in keys if k[0] != "floor"}

        size = os.path.getsize(outputs[("after", "txt")]) / 1e6
        phrases = count * (1 + 20 * 35)
        print(f"job: {count} keywords x 20 region templates x 全国 = {phrases:,} phrases, "
              f"{size:.2f} MB GBK; {args.rounds} rounds, medians")
        print(f"  {'':28} {'wall ms':>9} {'cpu ms':>9} {'peak MiB':>9}"
              + (f" {'Minstr':>9}" if instr else ""))
        for key in keys:
            label = "durable-write floor (dd)" if key[0] == "floor" else f"{key[0]}: {key[1]}"
            memory = f"{peak[key]:9.1f}" if peak[key] else f"{'-':>9}"
            line = f"  {label:28} {wall[key]:9.1f} {cpu[key]:9.1f} {memory}"
            if key in instr:
                line += f" {instr[key] / 1e6:9.1f}"
            print(line)

        def ratio(table, a, b):
            return table[a] / table[b] if table.get(a) and table.get(b) else float("nan")

        print("goals (x = first / second):")
        for name in tools:
            print(f"  {name}:")
            rows = [
                ("text file / floor", (name, "txt"), ("floor", "txt"), 1.5, None),
                ("csv / text file", (name, "csv"), (name, "txt"), 1.2, None),
                ("dedupe / plain", (name, "dedupe"), (name, "txt"), 1.5, 1.3),
                ("dedupe / plain, twice", (name, "twice dedupe"), (name, "twice"), 1.5, 1.3),
            ]
            if name == "after":
                rows += [
                    ("cn xlsx / xlsx", (name, "cn xlsx"), (name, "xlsx"), 1.5, 1.1),
                    ("cn one unit / xlsx", (name, "cn xlsx one unit"), (name, "xlsx"), 1.5, 1.1),
                ]
            for label, a, b, time_goal, memory_goal in rows:
                line = (f"    {label:22} wall x{ratio(wall, a, b):.2f}  cpu x{ratio(cpu, a, b):.2f}"
                        f"  (goal x{time_goal})")
                if a in instr and b in instr:
                    line += f"  instructions x{ratio(instr, a, b):.2f}"
                if memory_goal:
                    line += f"  peak memory x{ratio(peak, a, b):.2f} (goal x{memory_goal})"
                print(line)
        if args.before:
            print("after / before:")
            for case in ("txt", "csv", "dedupe", "twice", "twice dedupe"):
                a, b = ("after", case), ("before", case)
                with open(outputs[a], "rb") as f, open(outputs[b], "rb") as g:
                    same = f.read() == g.read()
                line = (f"  {case:14} wall x{ratio(wall, a, b):.2f}  cpu x{ratio(cpu, a, b):.2f}"
                        f"  peak memory x{ratio(peak, a, b):.2f}")
                if a in instr and b in instr:
                    line += f"  instructions x{ratio(instr, a, b):.2f}"
                print(line + f"  output identical: {same}")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
