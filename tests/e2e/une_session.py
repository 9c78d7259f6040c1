#!/usr/bin/env python3
"""One session at a time on a shop, checked with two runs of boutique at once.

- While one run works on donnee/ (waiting at a prompt), a second run on the same folder is
  refused at once: one error line on standard error, nothing on standard output, status 0,
  nothing read from its input and nothing saved; the first run then saves as it would have.
- A run killed with SIGKILL leaves no lock behind: the next run opens the shop.
- The folder's descriptor that holds the lock is closed on exec: nothing a run starts keeps the
  shop locked after the run.
"""

import os
import signal
import subprocess
import sys
import tempfile

import outils_essai

DELAI_SECONDES = 10
ARTICLES = "\t 11\t  1.25\t 2.00\t 3.50\n"
CLIENTS = "1 5.00 0\n"
REFUS = ("ERREUR : une autre session utilise déjà le dossier donnee ; réessayez lorsqu'elle "
         "sera terminée.\n")
MENU = "+" + "-" * 64 + "+\nVous choisissez: "


def seconde_run(programme, travail, tape):
    """A run with `typed` in a file as its input; returns (status, stdout, stderr, bytes read)."""
    with tempfile.TemporaryFile() as entree:
        entree.write(tape)
        entree.seek(0)
        resultat = subprocess.run([programme], cwd=travail, stdin=entree, capture_output=True,
                                timeout=DELAI_SECONDES)
        return resultat.returncode, resultat.stdout, resultat.stderr, entree.tell()


def deux_a_la_fois(programme):
    travail = outils_essai.creer({"articles.txt": ARTICLES, "client.txt": CLIENTS,
                               "mdp.txt": "erxwltxh 3"}, "boutique-session-")
    problemes = []
    premiere = outils_essai.Dialogue(programme, travail, DELAI_SECONDES)
    try:
        premiere.taper("2\n1\n0\n5\n5\n")
        premiere.attendre(MENU)
        avant = outils_essai.contenus(travail)
        statut, sortie, erreurs, lus = seconde_run(programme, travail, b"1\nboutique\n8\n7\n12\n")
        if (statut, sortie, erreurs, lus) != (0, b"", REFUS.encode(), 0):
            problemes.append(f"second run: status {statut}, stdout {sortie[:80]!r}, stderr {erreurs!r}, "
                            f"{lus} bytes read")
        if outils_essai.contenus(travail) != avant:
            problemes.append("second run: donnee/ changed")
        premiere.taper("3\n11\n2\n9\n0\n")
        statut, sortie, erreurs = premiere.finir()
        if statut != 0 or not sortie.endswith(b"Au revoir !\n") or erreurs:
            problemes.append(f"first run: status {statut}, stdout ends {sortie[-80:]!r}, {erreurs!r}")
        sauve = outils_essai.contenus(travail)["client.txt"]
        if sauve != "1 5.70 0\n":
            problemes.append(f"first run: client.txt is {sauve!r}, expected the credit of 0.70")
    finally:
        premiere.arreter()
    # Once the first has ended, the shop is free.
    statut, sortie, erreurs, _ = seconde_run(programme, travail, b"1\nboutique\n12\n")
    if erreurs or not sortie.endswith(b"Au revoir !\n"):
        problemes.append(f"after the first run: stderr {erreurs!r}, stdout ends {sortie[-60:]!r}")
    return problemes


def premiere_run_en_attente(programme):
    """A shop, and a first run there waiting at the customer's number (donnee/ is locked);
    returns the folder and the run."""
    travail = outils_essai.creer({"articles.txt": ARTICLES, "client.txt": CLIENTS},
                              "boutique-session-")
    premiere = outils_essai.Dialogue(programme, travail, DELAI_SECONDES)
    try:
        premiere.taper("2\n")
        premiere.attendre("Veuillez saisir votre numéro de client : ")
    except BaseException:
        premiere.arreter()
        raise
    return travail, premiere


def run_tue(programme):
    travail, premiere = premiere_run_en_attente(programme)
    try:
        premiere.processus.send_signal(signal.SIGKILL)
        premiere.processus.wait(DELAI_SECONDES)
    finally:
        premiere.arreter()
    statut, sortie, erreurs, _ = seconde_run(programme, travail, b"2\n1\n0\n5\n5\n9\n0\n")
    if erreurs or not sortie.endswith(b"Au revoir !\n"):
        return [f"after a killed run: stderr {erreurs!r}, stdout ends {sortie[-60:]!r}"]
    return []


def non_herite(programme):
    """The run holds one descriptor on donnee/, marked close-on-exec."""
    travail, premiere = premiere_run_en_attente(programme)
    try:
        pid = premiere.processus.pid
        descripteurs = os.listdir(f"/proc/{pid}/fd")
        donnee = os.path.realpath(os.path.join(travail, "donnee"))
        tenus = [d for d in descripteurs
                 if os.path.realpath(os.readlink(f"/proc/{pid}/fd/{d}")) == donnee]
        problemes = []
        if len(tenus) != 1:
            problemes.append(f"the run holds {len(tenus)} descriptors on donnee/, expected one")
        for d in tenus:
            with open(f"/proc/{pid}/fdinfo/{d}") as f:
                drapeaux = next(int(l.split()[1], 8) for l in f if l.startswith("flags:"))
            if not drapeaux & os.O_CLOEXEC:
                problemes.append("the lock's descriptor is not closed on exec")
    finally:
        premiere.arreter()
    return problemes


def main():
    return outils_essai.verifier("une_session", __doc__.splitlines()[0],
                                 (deux_a_la_fois, run_tue, non_herite))


if __name__ == "__main__":
    sys.exit(main())
