"""What the test scripts share: a fresh folder holding a donnee/ with the given files, the texts
of its files, and the report of the problems found."""

import os
import tempfile


# Every folder creer made, for a script that removes them all at its end.
crees = []


def creer(fichiers, prefixe):
    """A new temporary folder named after `prefixe`, with donnee/ holding `fichiers` (name to
    text); returns its path."""
    travail = tempfile.mkdtemp(prefix=prefixe)
    crees.append(travail)
    os.mkdir(os.path.join(travail, "donnee"))
    for nom, contenu in fichiers.items():
        with open(os.path.join(travail, "donnee", nom), "w", encoding="utf-8") as f:
            f.write(contenu)
    return travail


def contenus(travail):
    """The text of each file of travail/donnee/, by name."""
    dossier = os.path.join(travail, "donnee")
    resultat = {}
    for nom in sorted(os.listdir(dossier)):
        with open(os.path.join(dossier, nom), encoding="utf-8") as f:
            resultat[nom] = f.read()
    return resultat


def conclure(nom, problemes):
    """Prints each problem and the count under the script's name; returns the exit status."""
    for probleme in problemes:
        print(f"FAIL {probleme}")
    print(f"{nom}: {len(problemes)} problem(s)")
    return 1 if problemes else 0


class Dialogue:
    """The program run in `travail` with its standard input and output in pipes, answered as
    its prompts arrive. Standard error goes to a pipe of its own, read at the end."""

    def __init__(self, programme, travail, delai=10, **options):
        import subprocess

        self.delai = delai
        self.lu = b""
        self.processus = subprocess.Popen(
            [programme], cwd=travail, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, **options)

    def attendre(self, texte):
        """Reads standard output until it ends with `texte` (str or bytes); returns all of it.
        Raises AssertionError when the text never comes."""
        import select
        import time

        voulu = texte.encode() if isinstance(texte, str) else texte
        echeance = time.monotonic() + self.delai
        while not self.lu.endswith(voulu):
            prets, _, _ = select.select([self.processus.stdout], [], [],
                                        max(echeance - time.monotonic(), 0))
            if not prets:
                raise AssertionError(f"never shown: {voulu!r}; got {self.lu[-160:]!r}")
            morceau = os.read(self.processus.stdout.fileno(), 65536)
            if not morceau:
                raise AssertionError(f"output ended before {voulu!r}; got {self.lu[-160:]!r}")
            self.lu += morceau
        return self.lu

    def taper(self, texte):
        self.processus.stdin.write(texte.encode() if isinstance(texte, str) else texte)
        self.processus.stdin.flush()

    def finir(self):
        """Closes standard input and waits for the end; returns (status, stdout, stderr)."""
        try:
            sortie, erreur = self.processus.communicate(timeout=self.delai)
        finally:
            self.arreter()
        return self.processus.returncode, self.lu + sortie, erreur

    def arreter(self):
        if self.processus.poll() is None:
            self.processus.kill()
            self.processus.wait()
