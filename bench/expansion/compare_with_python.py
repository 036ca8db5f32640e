#!/usr/bin/env python3
"""Runs qrvn-expand and a plain Python expansion of the same job side by side.

The job: 500 keywords x 20 templates containing 地域, region 全国 (350,500 results), written as a
GBK file with CR LF. Prints wall times (best of several runs), the ratio and the peak memory of
qrvn-expand and of Python. Usage: compare_with_python.py PATH/TO/qrvn-expand [--scale N]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

PROVINCES = ("全国 北京 上海 天津 广东 福建 安徽 贵州 甘肃 广西 河北 河南 黑龙江 湖北 湖南 吉林 江苏 "
             "海南 江西 辽宁 内蒙古 宁夏 青海 山东 山西 陕西 四川 西藏 新疆 云南 浙江 重庆 香港 台湾 澳门").split()

PYTHON_EXPAND = r'''
import sys
keywords_path, out_path, provinces = sys.argv[1], sys.argv[2], sys.argv[3].split(",")
templates = sys.argv[4:]
text = open(keywords_path, "rb").read().decode("gbk").strip()
keywords = [k.strip() for k in text.split("\r\n") if k.strip()]
out = []
for k in keywords:
    out.append(k)
    for t in templates:
        s = t.replace("+", "").replace(" ", "").replace("主词", k)
        if "地域" in s:
            for p in provinces:
                out.append(s.replace("地域", p))
        else:
            out.append(s)
with open(out_path, "wb") as f:
    f.write(("\r\n".join(out) + "\r\n").encode("gbk", errors="replace"))
'''


def best_of(runs, command):
    """Best wall time over the runs, and the largest peak RSS (MiB) of the command itself."""
    best, peak = None, 0.0
    for _ in range(runs):
        start = time.perf_counter()
        child = subprocess.Popen(command)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"failed: {command[0]}")
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, usage.ru_maxrss / 1024)
    return best, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        keywords = os.path.join(folder, "keywords.txt")
        with open(keywords, "wb") as f:
            f.write("".join(f"关键词{i}\r\n" for i in range(500 * args.scale)).encode("gbk"))
        templates = [f"地域+主词+模板{i}" for i in range(20)]
        ours_out = os.path.join(folder, "ours.txt")
        python_out = os.path.join(folder, "python.txt")
        script = os.path.join(folder, "expand.py")
        with open(script, "w", encoding="utf-8") as f:
            f.write(PYTHON_EXPAND)

        ours_cmd = [args.tool, "--keywords", keywords, "--output", ours_out]
        for t in templates:
            ours_cmd += ["--template", t]
        python_cmd = [sys.executable, script, keywords, python_out, ",".join(PROVINCES)] + templates

        ours, ours_peak = best_of(args.runs, ours_cmd)
        python, python_peak = best_of(args.runs, python_cmd)
        same = open(ours_out, "rb").read() == open(python_out, "rb").read()
        results = 500 * args.scale * (1 + 20 * 35)
        size_mb = os.path.getsize(ours_out) / (1024 * 1024)

        print(f"job: {500 * args.scale} keywords x 20 region templates x 全国 = {results} results, "
              f"{size_mb:.1f} MB GBK")
        print(f"qrvn-expand   {ours * 1000:8.1f} ms  ({results / ours:,.0f} results/s)  "
              f"peak RSS {ours_peak:.1f} MiB")
        print(f"python3       {python * 1000:8.1f} ms  ({results / python:,.0f} results/s)  "
              f"peak RSS {python_peak:.1f} MiB")
        print(f"speed-up      {python / ours:8.1f}x   outputs identical: {same}")


if __name__ == "__main__":
    main()
