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
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ left in bench/
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session_generee import ecrire_session  # noqa: E402


def run(program, actions):
    with tempfile.TemporaryDirectory(prefix="boutique-bench-") as work:
        typed_path = ecrire_session(work, actions)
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
    parser.add_argument("--program", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "default", "boutique"))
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
