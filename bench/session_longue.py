#!/usr/bin/env python3
"""Benchmark of a long customer session: wall time, peak memory and write calls to stdout.

Generates a 100-article catalogue and a scripted customer session of N menu actions (adding,
re-quantifying and removing cart lines, recaps, listings, resets, then checkout), runs the
program on it with the input read from a file, and prints for each length:
  - the wall time,
  - the peak resident memory (GNU time's "Maximum resident set size"),
  - the number of read calls on standard input and of write calls to standard output (strace).
Peak memory must stay the same whatever the length; the writes must stay far below the reads
of a terminal session, that is far below the number of lines typed.

Usage: bench/session_longue.py [--program build/default/boutique] [N ...]
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import tempfile
import time


def catalogue():
    lines = []
    for i in range(100):
        ref = 1000 + i
        lines.append(f"\t {ref}\t  {1 + i % 7:.2f}\t {0.5 + i % 5:.2f}\t {2 + i * 0.37:.2f}\n")
    return "".join(lines)


def session(actions, seed=1):
    rng = random.Random(seed)
    typed = ["2", "1", "1", "5000", "800", "900"]  # client 1, budget 5000, volume, load
    cart = []
    for _ in range(actions):
        roll = rng.random()
        if len(cart) >= 90 or roll < 0.03:
            typed.append("6")
            cart.clear()
        elif roll < 0.45 or not cart:
            ref = 1000 + rng.randrange(100)
            typed += ["3", str(ref), str(rng.randrange(1, 6))]
            cart.append(ref)
        elif roll < 0.60:
            typed += ["5", str(rng.choice(cart)), str(rng.randrange(0, 9))]
        elif roll < 0.75:
            ref = rng.choice(cart)
            typed += ["4", str(ref)]
            cart.remove(ref)
        elif roll < 0.90:
            typed.append("1")
        else:
            typed.append("2")
    typed += ["9", "0"]
    return "\n".join(typed) + "\n"


def run(program, actions):
    with tempfile.TemporaryDirectory(prefix="boutique-bench-") as work:
        os.mkdir(os.path.join(work, "donnee"))
        with open(os.path.join(work, "donnee", "articles.txt"), "w") as f:
            f.write(catalogue())
        with open(os.path.join(work, "donnee", "client.txt"), "w") as f:
            f.write("1 0.00 0\n")
        typed_path = os.path.join(work, "input")
        with open(typed_path, "w") as f:
            f.write(session(actions))
        typed_lines = sum(1 for _ in open(typed_path))

        start = time.monotonic()
        with open(typed_path) as stdin:
            subprocess.run([program], cwd=work, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
        wall = time.monotonic() - start

        with open(typed_path) as stdin:
            timed = subprocess.run(
                ["/usr/bin/time", "-v", program], cwd=work, stdin=stdin,
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
        peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", timed.stderr).group(1)

        trace = os.path.join(work, "trace")
        with open(typed_path) as stdin:
            subprocess.run(["strace", "-o", trace, "-e", "trace=read,write", program], cwd=work,
                           stdin=stdin, stdout=subprocess.DEVNULL, check=True)
        calls = open(trace).read()
        writes = len(re.findall(r"^write\(1,", calls, re.M))
        reads = len(re.findall(r"^read\(0,", calls, re.M))
    return typed_lines, wall, int(peak), reads, writes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default="build/default/boutique")
    parser.add_argument("lengths", nargs="*", type=int, default=[2000, 20000])
    args = parser.parse_args()
    for tool in ("strace",):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is needed (apt-get install {tool})")
    program = os.path.abspath(args.program)
    print(f"{'actions':>8} {'lines typed':>12} {'wall s':>8} {'peak KiB':>9} "
          f"{'reads(0)':>9} {'writes(1)':>10}")
    for actions in args.lengths:
        lines, wall, peak, reads, writes = run(program, actions)
        print(f"{actions:>8} {lines:>12} {wall:>8.3f} {peak:>9} {reads:>9} {writes:>10}")


if __name__ == "__main__":
    main()
