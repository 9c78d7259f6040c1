"""What the test scripts share: a fresh folder holding a donnee/ with the given files, the texts
of its files, and the report of the problems found."""

import os
import tempfile


def creer(fichiers, prefixe):
    """A new temporary folder named after `prefixe`, with donnee/ holding `fichiers` (name to
    text); returns its path."""
    travail = tempfile.mkdtemp(prefix=prefixe)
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
