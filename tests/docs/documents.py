#!/usr/bin/env python3
"""The documents are true of the tree.

- Each row of the table "Where each rule lives" of docs/architecture.md names files of src/ that
  hold the names it gives them.
- The headers alone that docs/architecture.md lists are exactly those of src/app, and as many as
  it says.
- Every path of the tree that README.md, CONTRIBUTING.md, NEWS and the documents of docs/ name,
  in backquotes or as a link, is in the tree.

Usage: documents.py --source SOURCE_DIR
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import outils_essai  # noqa: E402

# Where a path of the tree starts: anything else in backquotes is a shop's path or a command.
RACINES = ("src/", "tests/", "docs/", "bench/", "fuzz/", "man/", "paquet/", "scripts/", "demo/",
           ".ci/", "CMakeLists.txt", "CMakePresets.json", "README.md", "CONTRIBUTING.md", "NEWS",
           "LICENSE", ".clang-format", ".clang-tidy")
NOMBRES = {"one": 1, "two": 2, "three": 3, "four": 4, "five": 5, "six": 6, "seven": 7,
           "eight": 8, "nine": 9, "ten": 10}


def lire(chemin):
    with open(chemin, encoding="utf-8") as f:
        return f.read()


def fichiers_sources(source):
    """Each file of src/ by its name alone, to the paths holding that name."""
    trouves = {}
    for dossier, _, noms in os.walk(os.path.join(source, "src")):
        for nom in noms:
            trouves.setdefault(nom, []).append(os.path.join(dossier, nom))
    return trouves


def regles(source):
    problemes = []
    architecture = lire(os.path.join(source, "docs", "architecture.md"))
    tableau = architecture.split("## Where each rule lives", 1)[-1].split("\n## ", 1)[0]
    sources = fichiers_sources(source)
    lignes = [l for l in tableau.splitlines() if l.startswith("| ") and not l.startswith("| Rule")]
    if len(lignes) < 15:
        problemes.append(f"the table of rules has {len(lignes)} rows")
    for ligne in lignes:
        ou = ligne.rstrip(" |").rsplit("|", 1)[-1]
        for fichier, nom in re.findall(r"`([\w.]+\.[ch]pp)` `(\w+)`", ou):
            chemins = sources.get(fichier, [])
            if len(chemins) != 1:
                problemes.append(f"rule {ligne!r}: {fichier} is {len(chemins)} files of src/")
            elif not re.search(rf"\b{nom}\b", lire(chemins[0])):
                problemes.append(f"rule {ligne!r}: {fichier} does not hold {nom}")
        if not re.search(r"`[\w.]+\.[ch]pp` `\w+`", ou):
            problemes.append(f"rule {ligne!r}: names no file and no name")
    return problemes


def entetes_seuls(source):
    architecture = lire(os.path.join(source, "docs", "architecture.md"))
    phrase = re.search(r"but for (\w+) headers alone:(.*?)\.(?:\s|$)", architecture.replace("\n", " "))
    if phrase is None:
        return ["docs/architecture.md says nothing of the headers alone"]
    nommes = set(re.findall(r"`(\w+\.hpp)`", phrase.group(2)))
    reels = set()
    for dossier, _, noms in os.walk(os.path.join(source, "src", "app")):
        for nom in noms:
            if nom.endswith(".hpp") and nom[:-4] + ".cpp" not in noms:
                reels.add(nom)
    problemes = []
    if nommes != reels:
        problemes.append(f"headers alone: the document names {sorted(nommes)}, src/app has {sorted(reels)}")
    if NOMBRES.get(phrase.group(1)) != len(reels):
        problemes.append(f"headers alone: the document says {phrase.group(1)}, src/app has {len(reels)}")
    return problemes


def chemins(source):
    problemes = []
    documents = ["README.md", "CONTRIBUTING.md", "NEWS"] + [
        os.path.join("docs", nom) for nom in sorted(os.listdir(os.path.join(source, "docs")))
        if nom.endswith(".md")]
    for document in documents:
        texte = lire(os.path.join(source, document))
        cites = re.findall(r"`([^`\s]+)`", texte) + re.findall(r"\]\(([^)\s]+)\)", texte)
        for cite in cites:
            chemin = cite[2:] if cite.startswith("./") else cite
            if not chemin.startswith(RACINES) or any(c in chemin for c in "*$<>"):
                continue
            # A link is read from the document's folder.
            base = os.path.dirname(document) if cite in re.findall(r"\]\(([^)\s]+)\)", texte) else ""
            if not os.path.exists(os.path.join(source, base, chemin)) and not os.path.exists(
                    os.path.join(source, chemin)):
                problemes.append(f"{document} names {cite}, which is not in the tree")
    return problemes


def main():
    analyseur = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    analyseur.add_argument("--source", required=True)
    source = os.path.abspath(analyseur.parse_args().source)
    problemes = regles(source) + entetes_seuls(source) + chemins(source)
    return outils_essai.conclure("documents", problemes)


if __name__ == "__main__":
    sys.exit(main())
