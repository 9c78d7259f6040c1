#!/usr/bin/env python3
"""Seeds fuzz/corpus/ from the end-to-end cases and the cut-input sessions.

Each case becomes one fuzz input: articles.txt, client.txt and mdp.txt of its donnee/ folder
and its typed input, separated by NUL bytes (an absent file is an empty part). Existing corpus
files are kept; a seed is named after its case.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SOURCES = [os.path.join(ROOT, "tests", "e2e", "cases"),
           os.path.join(ROOT, "tests", "coupures", "sessions")]


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def main():
    corpus = os.path.join(HERE, "corpus")
    os.makedirs(corpus, exist_ok=True)
    count = 0
    for source in SOURCES:
        for name in sorted(os.listdir(source)):
            case = os.path.join(source, name)
            parts = [read(os.path.join(case, "donnee", f))
                     for f in ("articles.txt", "client.txt", "mdp.txt")]
            parts.append(read(os.path.join(case, "input")))
            with open(os.path.join(corpus, f"seed_{name}"), "wb") as f:
                f.write(b"\0".join(parts))
            count += 1
    print(f"{count} seeds in {corpus}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
