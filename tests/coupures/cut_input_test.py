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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import outils_essai  # noqa: E402

MARQUES_SANITIZER = (b"ERROR: AddressSanitizer", b"ERROR: LeakSanitizer", b"runtime error:")


def fichiers(dossier):
    return {n: open(os.path.join(dossier, n), "rb").read() for n in sorted(os.listdir(dossier))}


def lancer(programme, debut, tape):
    with tempfile.TemporaryDirectory(prefix="boutique-cut-") as travail:
        shutil.copytree(debut, os.path.join(travail, "donnee"))
        try:
            resultat = outils_essai.lancer(programme, travail, tape)
        except subprocess.TimeoutExpired:
            return None, b"", fichiers(os.path.join(travail, "donnee"))
        return resultat.returncode, resultat.stderr, fichiers(os.path.join(travail, "donnee"))


def verifier_session(programme, dossier):
    debut = os.path.join(dossier, "donnee")
    tape = open(os.path.join(dossier, "input"), "rb").read()
    initial = fichiers(debut)
    statut, erreurs, complete = lancer(programme, debut, tape)
    problemes = []
    if statut != 0 or any(marque in erreurs for marque in MARQUES_SANITIZER):
        return [f"the complete session fails (status {statut}):\n{erreurs.decode(errors='remplacer')}"]
    if complete == initial:
        problemes.append("the complete session saves nothing: the cuts would prove nothing")

    def une(coupe):
        statut, erreurs, final = lancer(programme, debut, tape[:coupe])
        trouve = []
        if statut is None:
            trouve.append(f"cut at {coupe}: no end after {DELAI_SECONDES} s")
        elif statut != 0:
            trouve.append(f"cut at {coupe}: status {statut}")
        if any(marque in erreurs for marque in MARQUES_SANITIZER):
            trouve.append(f"cut at {coupe}: sanitizer report\n{erreurs.decode(errors='remplacer')}")
        if set(final) != set(initial):
            trouve.append(f"cut at {coupe}: files {sorted(final)}, expected {sorted(initial)}")
        else:
            for nom, octets in final.items():
                if octets != initial[nom] and octets != complete.get(nom):
                    trouve.append(f"cut at {coupe}: donnee/{nom} is neither its start nor the save")
        return trouve

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as groupe:
        for trouve in groupe.map(une, range(len(tape))):
            problemes += trouve
    return problemes


def main():
    analyseur = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    analyseur.add_argument("--program", required=True)
    analyseur.add_argument("--sessions",
                        default=os.path.join(os.path.dirname(__file__), "sessions"))
    arguments = analyseur.parse_args()
    programme = os.path.abspath(arguments.program)
    noms = sorted(os.listdir(arguments.sessions))
    problemes = [] if noms else ["no session to cut"]
    for nom in noms:
        trouves = verifier_session(programme, os.path.join(arguments.sessions, nom))
        problemes += [f"{nom}: {probleme}" for probleme in trouves[:20]]
        if not trouves:
            taille = os.path.getsize(os.path.join(arguments.sessions, nom, "input"))
            print(f"ok {nom}: {taille} cuts")
    return outils_essai.conclure("cuts", problemes)


if __name__ == "__main__":
    sys.exit(main())
