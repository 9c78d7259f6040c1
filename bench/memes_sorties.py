#!/usr/bin/env python3
"""Checks that two builds of boutique say and save exactly the same on many generated sessions.

Builds "base" (--base REV) and "actuel" (the work tree, or --actuel REV) as bench/comparer.py
does, then for each seed runs both on the same shop: the mixed sessions of
bench/session_generee.py (runs of both interfaces, refused entries, decimal commas, password
changes, saves) and as many runs of keyboard noise. Each run's standard output, standard error
and status, and the donnee/ files after each run, must be identical byte for byte.

Usage: bench/memes_sorties.py --base REV [--actuel REV] [--graines N]
Exit status: 0 when every session agrees, 1 at the first difference (described), 2 when a build
fails.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
BENCH = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, BENCH)
from comparer import Echec, construire, extraire, git, resoudre  # noqa: E402
from session_generee import session_au_hasard, session_mixte  # noqa: E402


def jouer(programme, fichiers, runs, dossier):
    """Runs each typed input in turn on one shop; returns what each run said and left."""
    shutil.rmtree(dossier, ignore_errors=True)
    os.makedirs(os.path.join(dossier, "donnee"))
    for nom, texte in fichiers.items():
        with open(os.path.join(dossier, "donnee", nom), "w") as f:
            f.write(texte)
    resultats = []
    for entree in runs:
        run = subprocess.run([programme], cwd=dossier, input=entree.encode(),
                             capture_output=True, timeout=60)
        donnee = {}
        for nom in sorted(os.listdir(os.path.join(dossier, "donnee"))):
            with open(os.path.join(dossier, "donnee", nom), "rb") as f:
                donnee[nom] = f.read()
        resultats.append((run.returncode, run.stdout, run.stderr, donnee))
    return resultats


def comparer(base, actuel, nom):
    for numero, (a, b) in enumerate(zip(base, actuel)):
        for etiquette, x, y in zip(("status", "stdout", "stderr", "donnee"), a, b):
            if x != y:
                if isinstance(x, bytes):
                    i = next((k for k, (p, q) in enumerate(zip(x, y)) if p != q),
                             min(len(x), len(y)))
                    x, y = x[max(0, i - 80):i + 80], y[max(0, i - 80):i + 80]
                raise Echec(f"{nom}, run {numero + 1}: {etiquette} differs\n"
                            f"  base:   {x!r}\n  actuel: {y!r}", 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--base", required=True)
    parser.add_argument("--actuel", default=None)
    parser.add_argument("--graines", type=int, default=200)
    args = parser.parse_args()
    depot = git(BENCH, "rev-parse", "--show-toplevel")
    travail = tempfile.mkdtemp(prefix="boutique-memes-")
    try:
        base_empreinte, base_titre = resoudre(depot, args.base)
        extraire(depot, base_empreinte, os.path.join(travail, "sources-base"))
        base = construire("base", os.path.join(travail, "sources-base"),
                          os.path.join(travail, "build-base"))
        if args.actuel is None:
            sources = depot
        else:
            sources = os.path.join(travail, "sources-actuel")
            extraire(depot, resoudre(depot, args.actuel)[0], sources)
        actuel = construire("actuel", sources, os.path.join(travail, "build-actuel"))
        runs = 0
        for graine in range(1, args.graines + 1):
            for nom, (fichiers, entrees) in (
                    (f"mixed session {graine}", session_mixte(600, graine, 40)),
                    (f"keyboard noise {graine}", session_au_hasard(graine))):
                comparer(jouer(base, fichiers, entrees, os.path.join(travail, "base")),
                         jouer(actuel, fichiers, entrees, os.path.join(travail, "actuel")), nom)
                runs += len(entrees)
        print(f"identical: {runs} runs of {2 * args.graines} sessions, base {base_titre}")
    except Echec as echec:
        print(f"bench/memes_sorties.py: {echec}", file=sys.stderr)
        return echec.statut
    finally:
        shutil.rmtree(travail, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
