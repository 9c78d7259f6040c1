#!/usr/bin/env python3
"""One session at a time on a shop, checked with two runs of boutique at once.

- While one run works on donnee/ (waiting at a prompt), a second run on the same folder is
  refused at once: one error line on standard error, nothing on standard output, status 0,
  nothing read from its input and nothing saved; the first run then saves as it would have.
- A run killed with SIGKILL leaves no lock behind: the next run opens the shop.
- The folder's descriptor that holds the lock is closed on exec: nothing a run starts keeps the
  shop locked after the run.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

import outils_essai

WAIT_SECONDS = 10
ARTICLES = "\t 11\t  1.25\t 2.00\t 3.50\n"
CLIENTS = "1 5.00 0\n"
REFUS = ("ERREUR : une autre session utilise déjà le dossier donnee ; réessayez lorsqu'elle "
         "sera terminée.\n")
MENU = "+" + "-" * 64 + "+\nVous choisissez: "


def second_run(program, work, typed):
    """A run with `typed` in a file as its input; returns (status, stdout, stderr, bytes read)."""
    with tempfile.TemporaryFile() as entree:
        entree.write(typed)
        entree.seek(0)
        result = subprocess.run([program], cwd=work, stdin=entree, capture_output=True,
                                timeout=WAIT_SECONDS)
        return result.returncode, result.stdout, result.stderr, entree.tell()


def two_at_once(program):
    work = outils_essai.creer({"articles.txt": ARTICLES, "client.txt": CLIENTS,
                               "mdp.txt": "erxwltxh 3"}, "boutique-session-")
    problems = []
    first = outils_essai.Dialogue(program, work, WAIT_SECONDS)
    try:
        first.taper("2\n1\n0\n5\n5\n")
        first.attendre(MENU)
        before = outils_essai.contenus(work)
        status, out, err, read = second_run(program, work, b"1\nboutique\n8\n7\n12\n")
        if (status, out, err, read) != (0, b"", REFUS.encode(), 0):
            problems.append(f"second run: status {status}, stdout {out[:80]!r}, stderr {err!r}, "
                            f"{read} bytes read")
        if outils_essai.contenus(work) != before:
            problems.append("second run: donnee/ changed")
        first.taper("3\n11\n2\n9\n0\n")
        status, out, err = first.finir()
        if status != 0 or not out.endswith(b"Au revoir !\n") or err:
            problems.append(f"first run: status {status}, stdout ends {out[-80:]!r}, {err!r}")
        saved = outils_essai.contenus(work)["client.txt"]
        if saved != "1 5.70 0\n":
            problems.append(f"first run: client.txt is {saved!r}, expected the credit of 0.70")
    finally:
        first.arreter()
    # Once the first has ended, the shop is free.
    status, out, err, _ = second_run(program, work, b"1\nboutique\n12\n")
    if err or not out.endswith(b"Au revoir !\n"):
        problems.append(f"after the first run: stderr {err!r}, stdout ends {out[-60:]!r}")
    return problems


def killed_run(program):
    work = outils_essai.creer({"articles.txt": ARTICLES, "client.txt": CLIENTS},
                              "boutique-session-")
    first = outils_essai.Dialogue(program, work, WAIT_SECONDS)
    try:
        first.taper("2\n")
        first.attendre("Veuillez saisir votre numéro de client : ")
        first.processus.send_signal(signal.SIGKILL)
        first.processus.wait(WAIT_SECONDS)
    finally:
        first.arreter()
    status, out, err, _ = second_run(program, work, b"2\n1\n0\n5\n5\n9\n0\n")
    if err or not out.endswith(b"Au revoir !\n"):
        return [f"after a killed run: stderr {err!r}, stdout ends {out[-60:]!r}"]
    return []


def not_inherited(program):
    """The run holds one descriptor on donnee/, marked close-on-exec."""
    work = outils_essai.creer({"articles.txt": ARTICLES, "client.txt": CLIENTS},
                              "boutique-session-")
    first = outils_essai.Dialogue(program, work, WAIT_SECONDS)
    try:
        first.taper("2\n")
        first.attendre("Veuillez saisir votre numéro de client : ")
        pid = first.processus.pid
        descripteurs = os.listdir(f"/proc/{pid}/fd")
        donnee = os.path.realpath(os.path.join(work, "donnee"))
        tenus = [d for d in descripteurs
                 if os.path.realpath(os.readlink(f"/proc/{pid}/fd/{d}")) == donnee]
        problems = []
        if len(tenus) != 1:
            problems.append(f"the run holds {len(tenus)} descriptors on donnee/, expected one")
        for d in tenus:
            with open(f"/proc/{pid}/fdinfo/{d}") as f:
                flags = next(int(l.split()[1], 8) for l in f if l.startswith("flags:"))
            if not flags & os.O_CLOEXEC:
                problems.append("the lock's descriptor is not closed on exec")
    finally:
        first.arreter()
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    program = os.path.abspath(parser.parse_args().program)
    problems = []
    for check in (two_at_once, killed_run, not_inherited):
        problems += check(program)
    for work in outils_essai.crees:
        shutil.rmtree(work, ignore_errors=True)
    return outils_essai.conclure("une_session", problems)


if __name__ == "__main__":
    sys.exit(main())
