#!/usr/bin/env python3
"""Runs the end-to-end cases of boutique and compares everything byte for byte.

A case is a folder:
  input              what is typed on standard input (absent: nothing)
  donnee/            the data files at the start (absent: no donnee folder)
  expected/stdout    the exact standard output
  expected/stderr    the exact standard error (absent: empty)
  expected/status    the exit status (absent: 0)
  expected/donnee/   the data folder at the end, every file (absent: as at the start)

The case is copied into a fresh temporary folder, the program runs there with the input on
standard input, and any difference is printed as a readable diff (tabs shown as \\t).
With --record, the actual results are written into expected/ instead: read them against the
texts they must show before committing them.
"""

import argparse
import concurrent.futures
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 20


def read_bytes(path, default=b""):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def tree(folder):
    """Maps each file's path relative to folder to its bytes; None if the folder is absent."""
    if not os.path.isdir(folder):
        return None
    files = {}
    for root, _dirs, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            files[os.path.relpath(path, folder)] = read_bytes(path)
    return files


def visible(data):
    text = data.decode("utf-8", errors="backslashreplace")
    return [line.replace("\t", "\\t") + "\n" for line in text.split("\n")]


def diff(label, expected, actual):
    lines = difflib.unified_diff(
        visible(expected), visible(actual), f"expected {label}", f"actual {label}", n=3
    )
    return "".join(lines)


def compare_trees(expected, actual):
    problems = []
    if expected is None and actual is None:
        return problems
    if expected is None or actual is None:
        state = lambda t: "absent" if t is None else "present"
        return [f"donnee/: expected {state(expected)}, found {state(actual)}"]
    for name in sorted(set(expected) | set(actual)):
        if name not in actual:
            problems.append(f"donnee/{name}: missing at the end")
        elif name not in expected:
            problems.append(f"donnee/{name}: unexpected file left behind")
        elif expected[name] != actual[name]:
            problems.append(diff(f"donnee/{name}", expected[name], actual[name]))
    return problems


def run_case(program, case_dir, record):
    with tempfile.TemporaryDirectory(prefix="boutique-e2e-") as work:
        initial = os.path.join(case_dir, "donnee")
        if os.path.isdir(initial):
            shutil.copytree(initial, os.path.join(work, "donnee"))
        typed = read_bytes(os.path.join(case_dir, "input"))
        try:
            result = subprocess.run(
                [program], cwd=work, input=typed, capture_output=True, timeout=TIMEOUT_SECONDS
            )
        except subprocess.TimeoutExpired:
            return [f"no end after {TIMEOUT_SECONDS} s"]
        final = tree(os.path.join(work, "donnee"))

    expected_dir = os.path.join(case_dir, "expected")
    if record:
        write_expected(expected_dir, result, final, tree(initial))
        return []

    problems = []
    expected_status = int(read_bytes(os.path.join(expected_dir, "status"), b"0").strip() or 0)
    if result.returncode != expected_status:
        problems.append(f"exit status {result.returncode}, expected {expected_status}")
    for stream, actual in (("stdout", result.stdout), ("stderr", result.stderr)):
        expected = read_bytes(os.path.join(expected_dir, stream))
        if expected != actual:
            problems.append(diff(stream, expected, actual))
    expected_final = os.path.join(expected_dir, "donnee")
    wanted = tree(expected_final) if os.path.isdir(expected_final) else tree(initial)
    problems += compare_trees(wanted, final)
    return problems


def write_expected(expected_dir, result, final, initial):
    os.makedirs(expected_dir, exist_ok=True)
    with open(os.path.join(expected_dir, "stdout"), "wb") as f:
        f.write(result.stdout)
    stderr_path = os.path.join(expected_dir, "stderr")
    if result.stderr:
        with open(stderr_path, "wb") as f:
            f.write(result.stderr)
    elif os.path.exists(stderr_path):
        os.remove(stderr_path)
    status_path = os.path.join(expected_dir, "status")
    if result.returncode != 0:
        with open(status_path, "w") as f:
            f.write(f"{result.returncode}\n")
    elif os.path.exists(status_path):
        os.remove(status_path)
    final_dir = os.path.join(expected_dir, "donnee")
    shutil.rmtree(final_dir, ignore_errors=True)
    if final is not None and final != initial:
        for name, data in final.items():
            path = os.path.join(final_dir, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--cases", required=True)
    parser.add_argument("--record", action="store_true", help="write the actual results")
    parser.add_argument("names", nargs="*", help="only the cases whose names contain one of these")
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    names = sorted(
        n
        for n in os.listdir(args.cases)
        if os.path.isdir(os.path.join(args.cases, n))
        and (not args.names or any(part in n for part in args.names))
    )
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        outcomes = list(
            pool.map(lambda n: (n, run_case(program, os.path.join(args.cases, n), args.record)), names)
        )

    failed = 0
    for name, problems in outcomes:
        if problems:
            failed += 1
            print(f"FAIL {name}")
            for problem in problems:
                print(problem.rstrip("\n"))
    print(f"e2e: {len(names) - failed} passed, {failed} failed")
    return 1 if failed or not names else 0


if __name__ == "__main__":
    sys.exit(main())
