#!/usr/bin/env python3
"""Cuts complete sessions at every byte position and checks each shortened run.

Each folder under sessions/ holds `input` (a complete session that reaches its quit entry) and
`donnee/` (the files at the start). The complete session runs first and its final files are
kept; then the program runs on every prefix of the input. Every run must end with status 0 and
no sanitizer report, and every data file must be either exactly as it started or exactly as the
complete session leaves it: nothing half-saved, nothing saved early, no temporary file left.

Usage: cut_input_test.py --program PATH [--sessions DIR]
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 20
SANITIZER_MARKS = (b"ERROR: AddressSanitizer", b"ERROR: LeakSanitizer", b"runtime error:")


def files(folder):
    return {n: open(os.path.join(folder, n), "rb").read() for n in sorted(os.listdir(folder))}


def run(program, start, typed):
    with tempfile.TemporaryDirectory(prefix="boutique-cut-") as work:
        shutil.copytree(start, os.path.join(work, "donnee"))
        try:
            result = subprocess.run([program], cwd=work, input=typed, capture_output=True,
                                    timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            return None, b"", files(os.path.join(work, "donnee"))
        return result.returncode, result.stderr, files(os.path.join(work, "donnee"))


def check_session(program, folder):
    start = os.path.join(folder, "donnee")
    typed = open(os.path.join(folder, "input"), "rb").read()
    initial = files(start)
    status, stderr, complete = run(program, start, typed)
    problems = []
    if status != 0 or any(mark in stderr for mark in SANITIZER_MARKS):
        return [f"the complete session fails (status {status}):\n{stderr.decode(errors='replace')}"]
    if complete == initial:
        problems.append("the complete session saves nothing: the cuts would prove nothing")

    def one(cut):
        status, stderr, final = run(program, start, typed[:cut])
        found = []
        if status is None:
            found.append(f"cut at {cut}: no end after {TIMEOUT_SECONDS} s")
        elif status != 0:
            found.append(f"cut at {cut}: status {status}")
        if any(mark in stderr for mark in SANITIZER_MARKS):
            found.append(f"cut at {cut}: sanitizer report\n{stderr.decode(errors='replace')}")
        if set(final) != set(initial):
            found.append(f"cut at {cut}: files {sorted(final)}, expected {sorted(initial)}")
        else:
            for name, data in final.items():
                if data != initial[name] and data != complete.get(name):
                    found.append(f"cut at {cut}: donnee/{name} is neither its start nor the save")
        return found

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for found in pool.map(one, range(len(typed))):
            problems += found
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--sessions",
                        default=os.path.join(os.path.dirname(__file__), "sessions"))
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    names = sorted(os.listdir(args.sessions))
    failed = 0
    for name in names:
        problems = check_session(program, os.path.join(args.sessions, name))
        if problems:
            failed += 1
            print(f"FAIL {name}")
            for problem in problems[:20]:
                print("  " + problem)
        else:
            size = os.path.getsize(os.path.join(args.sessions, name, "input"))
            print(f"ok {name}: {size} cuts")
    print(f"cuts: {len(names) - failed} passed, {failed} failed")
    return 1 if failed or not names else 0


if __name__ == "__main__":
    sys.exit(main())
