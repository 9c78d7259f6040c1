#!/usr/bin/env python3
"""Prints, in one line, the tests that a CTest run skipped and why, read from its log
(Testing/Temporary/LastTest.log): a script's check says "SKIP name: why", a unit test's
GTEST_SKIP says its reason after "Skipped".

Usage: ignores.py PRESET LOG
"""

import re
import sys


def ignores(journal):
    """(test, reason) of each test of the log that says it was skipped, in the log's order."""
    trouves = []
    for bloc in re.split(r"^\d+/\d+ Testing: ", journal, flags=re.M)[1:]:
        nom, _, reste = bloc.partition("\n")
        lignes = reste.split("\n")
        raisons = [ligne[len("SKIP "):].split(": ", 1)[-1] for ligne in lignes
                   if ligne.startswith("SKIP ")]
        if any("[  SKIPPED ]" in ligne for ligne in lignes):
            suites = [lignes[i + 1] for i, ligne in enumerate(lignes[:-1])
                      if ligne.rstrip().endswith("Skipped")]
            raisons += [suite.strip() for suite in suites] or ["GTEST_SKIP"]
        if raisons:
            trouves.append((nom.strip(), "; ".join(raisons)))
    return trouves


def main():
    preset, chemin = sys.argv[1], sys.argv[2]
    with open(chemin, encoding="utf-8", errors="replace") as f:
        trouves = ignores(f.read())
    liste = "; ".join(f"{nom} ({raison})" for nom, raison in trouves)
    print(f"skipped in preset {preset}: {liste or 'nothing'}")


if __name__ == "__main__":
    main()
