#!/usr/bin/env python3
"""Runs the end-to-end cases of boutique and compares everything byte for byte.

A case is a folder:
  about              one or two lines on what the case pins, shown when it fails (required)
  input              what is typed on standard input (absent: nothing)
  arguments          the program's command line, one argument a line (absent: none)
  tubes              paths of FIFOs made at the start, one a line (a FIFO cannot be committed)
  modes              "path octal" lines: the permissions given to those files at the start
  donnee/            the data files at the start (absent: no donnee folder); links are copied
                     as links
  expected/stdout    the exact standard output
  expected/stderr    the exact standard error (absent: empty)
  expected/status    the exit status (absent: 0)
  expected/donnee/   the data folder at the end, every file (absent: as at the start)

The case is copied into a fresh temporary folder, the program runs there with the input on
standard input, and any difference is printed as a readable diff (tabs shown as \\t).
With --record, the actual results are written into expected/ instead: read them against the
texts they must show before committing them. With --garder, each case's folder as it starts is
also kept in a temporary folder, and a line is printed that runs the program there under gdb on
the case's input. With --inchange (a program that must change
nothing, boutique-verif), the data folder's listing, every entry's bytes, permissions and times
are also compared before and after the run.
"""

import argparse
import concurrent.futures
import difflib
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

import outils_essai


def lire_octets(chemin, defaut=b""):
    try:
        with open(chemin, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return defaut


def arbre(dossier):
    """Maps each file's path relative to folder to its bytes; None if the folder is absent. A
    FIFO or a device is left out (reading one may wait for ever), and a link that cannot be
    followed maps to the system's reason."""
    if not os.path.isdir(dossier):
        return None
    fichiers = {}
    for racine, _dossiers, noms in os.walk(dossier):
        for nom in noms:
            chemin = os.path.join(racine, nom)
            try:
                if not os.path.isfile(chemin) and os.path.exists(chemin):
                    continue
                fichiers[os.path.relpath(chemin, dossier)] = lire_octets(chemin)
            except OSError as erreur:
                fichiers[os.path.relpath(chemin, dossier)] = os.strerror(erreur.errno).encode()
    return fichiers


def lisible(octets):
    texte = octets.decode("utf-8", errors="backslashreplace")
    return [ligne.replace("\t", "\\t") + "\n" for ligne in texte.split("\n")]


def difference(etiquette, attendu, obtenu):
    lignes = difflib.unified_diff(
        lisible(attendu), lisible(obtenu), f"expected {etiquette}", f"actual {etiquette}", n=3
    )
    return "".join(lignes)


def comparer_arbres(attendu, obtenu):
    problemes = []
    if attendu is None and obtenu is None:
        return problemes
    if attendu is None or obtenu is None:
        etat = lambda t: "absent" if t is None else "present"
        return [f"donnee/: expected {etat(attendu)}, found {etat(obtenu)}"]
    for nom in sorted(set(attendu) | set(obtenu)):
        if nom not in obtenu:
            problemes.append(f"donnee/{nom}: missing at the end")
        elif nom not in attendu:
            problemes.append(f"donnee/{nom}: unexpected file left behind")
        elif attendu[nom] != obtenu[nom]:
            problemes.append(difference(f"donnee/{nom}", attendu[nom], obtenu[nom]))
    return problemes


def lire_sans_dater(chemin):
    """The bytes of `chemin`, read without updating its access time (O_NOATIME: the tests own
    the files they make)."""
    descripteur = os.open(chemin, os.O_RDONLY | getattr(os, "O_NOATIME", 0))
    try:
        morceaux = []
        while morceau := os.read(descripteur, 1 << 16):
            morceaux.append(morceau)
        return b"".join(morceaux)
    finally:
        os.close(descripteur)


def instantane(dossier):
    """Each entry under `dossier` with what it is: bytes or link text, permissions, and times;
    taking it changes none of them."""
    entrees = {}
    if not os.path.lexists(dossier):
        return entrees
    for racine, dossiers, noms in os.walk(dossier):
        for nom in [""] + dossiers + noms:
            chemin = os.path.join(racine, nom)
            if nom == "" and racine != dossier:
                continue
            etat = os.lstat(chemin)
            contenu = os.readlink(chemin) if os.path.islink(chemin) else (
                lire_sans_dater(chemin) if os.path.isfile(chemin) else None)
            # A folder's access time moves whenever it is listed, by this walk too, and a link's
            # whenever it is read, which nothing can do without: both left out.
            acces = None if os.path.isdir(chemin) or os.path.islink(chemin) else etat.st_atime_ns
            entrees[os.path.relpath(chemin, dossier)] = (
                etat.st_mode, etat.st_mtime_ns, acces, etat.st_ctime_ns, contenu)
    return entrees


def preparer_cas(dossier_cas, travail):
    """Puts in `travail` what the case `dossier_cas` starts with: its donnee/ (links copied as
    links), its FIFOs, its modes. Returns the FIFOs' paths, relative to `travail`."""
    initial = os.path.join(dossier_cas, "donnee")
    if os.path.isdir(initial):
        shutil.copytree(initial, os.path.join(travail, "donnee"), symlinks=True)
    tubes = lire_octets(os.path.join(dossier_cas, "tubes")).decode().splitlines()
    for tube in tubes:
        os.mkfifo(os.path.join(travail, tube))
    for ligne in lire_octets(os.path.join(dossier_cas, "modes")).decode().splitlines():
        chemin, mode = ligne.split()
        os.chmod(os.path.join(travail, chemin), int(mode, 8))
    return tubes


def garder(programme, dossier_cas):
    """Keeps the case's starting folder, with its input, and returns the gdb line that runs the
    program there."""
    travail = tempfile.mkdtemp(prefix="boutique-e2e-garde-")
    preparer_cas(dossier_cas, travail)
    with open(os.path.join(travail, "input"), "wb") as f:
        f.write(lire_octets(os.path.join(dossier_cas, "input")))
    arguments = lire_octets(os.path.join(dossier_cas, "arguments")).decode().splitlines()
    return (f"cd {shlex.quote(travail)} && gdb -ex 'run < input' --args "
            f"{shlex.join([programme, *arguments])}")


def jouer_cas(programme, dossier_cas, enregistrer, inchange):
    with tempfile.TemporaryDirectory(prefix="boutique-e2e-") as travail:
        initial = os.path.join(dossier_cas, "donnee")
        preparer_cas(dossier_cas, travail)
        arguments = lire_octets(os.path.join(dossier_cas, "arguments")).decode().splitlines()
        tape = lire_octets(os.path.join(dossier_cas, "input"))
        avant = instantane(os.path.join(travail, "donnee"))
        try:
            resultat = outils_essai.lancer(programme, travail, tape, arguments)
        except subprocess.TimeoutExpired:
            return [f"no end after {outils_essai.DELAI_SECONDES} s"]
        apres = instantane(os.path.join(travail, "donnee"))
        final = arbre(os.path.join(travail, "donnee"))

    dossier_attendu = os.path.join(dossier_cas, "expected")
    if enregistrer:
        ecrire_attendus(dossier_attendu, resultat, final, arbre(initial))
        return []

    problemes = []
    if inchange and apres != avant:
        changes = sorted(n for n in set(avant) | set(apres) if avant.get(n) != apres.get(n))
        problemes.append(f"donnee/ changed (listing, bytes, permissions or times): {changes}")
    statut_attendu = int(lire_octets(os.path.join(dossier_attendu, "status"), b"0").strip() or 0)
    if resultat.returncode != statut_attendu:
        problemes.append(f"exit status {resultat.returncode}, expected {statut_attendu}")
    for flux, obtenu in (("stdout", resultat.stdout), ("stderr", resultat.stderr)):
        attendu = lire_octets(os.path.join(dossier_attendu, flux))
        if attendu != obtenu:
            problemes.append(difference(flux, attendu, obtenu))
    final_attendu = os.path.join(dossier_attendu, "donnee")
    voulu = arbre(final_attendu) if os.path.isdir(final_attendu) else arbre(initial)
    problemes += comparer_arbres(voulu, final)
    return problemes


def ecrire_attendus(dossier_attendu, resultat, final, initial):
    os.makedirs(dossier_attendu, exist_ok=True)
    with open(os.path.join(dossier_attendu, "stdout"), "wb") as f:
        f.write(resultat.stdout)
    chemin_erreurs = os.path.join(dossier_attendu, "stderr")
    if resultat.stderr:
        with open(chemin_erreurs, "wb") as f:
            f.write(resultat.stderr)
    elif os.path.exists(chemin_erreurs):
        os.remove(chemin_erreurs)
    chemin_statut = os.path.join(dossier_attendu, "status")
    if resultat.returncode != 0:
        with open(chemin_statut, "w") as f:
            f.write(f"{resultat.returncode}\n")
    elif os.path.exists(chemin_statut):
        os.remove(chemin_statut)
    dossier_final = os.path.join(dossier_attendu, "donnee")
    shutil.rmtree(dossier_final, ignore_errors=True)
    if final is not None and final != initial:
        for nom, octets in final.items():
            chemin = os.path.join(dossier_final, nom)
            os.makedirs(os.path.dirname(chemin), exist_ok=True)
            with open(chemin, "wb") as f:
                f.write(octets)


def main():
    analyseur = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    analyseur.add_argument("--program", required=True)
    analyseur.add_argument("--cases", required=True)
    analyseur.add_argument("--record", action="store_true", help="write the actual results")
    analyseur.add_argument("--inchange", action="store_true",
                           help="the program must change nothing of donnee/, times included")
    analyseur.add_argument("--garder", action="store_true",
                           help="keep each case's starting folder and print how to run it under gdb")
    analyseur.add_argument("names", nargs="*", help="only the cases whose names contain one of these")
    arguments = analyseur.parse_args()

    programme = os.path.abspath(arguments.program)
    noms = sorted(
        n
        for n in os.listdir(arguments.cases)
        if os.path.isdir(os.path.join(arguments.cases, n))
        and (not arguments.names or any(morceau in n for morceau in arguments.names))
    )
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as groupe:
        resultats = list(
            groupe.map(lambda n: (n, jouer_cas(programme, os.path.join(arguments.cases, n), arguments.record,
                                   arguments.inchange)), noms)
        )

    problemes = [] if noms else ["no case to run"]
    for nom, trouves in resultats:
        a_propos = lire_octets(os.path.join(arguments.cases, nom, "about")).decode().strip()
        if not a_propos:
            trouves.append("the case has no about: say in a line or two what it pins")
        if trouves:
            details = "\n".join(probleme.rstrip("\n") for probleme in trouves)
            problemes.append(f"{nom}\n  {a_propos.replace(chr(10), chr(10) + '  ')}\n{details}")
    print(f"e2e: {len(noms)} cases")
    if arguments.garder:
        for nom in noms:
            print(f"{nom}: {garder(programme, os.path.join(arguments.cases, nom))}")
    return outils_essai.conclure("e2e", problemes)


if __name__ == "__main__":
    sys.exit(main())
