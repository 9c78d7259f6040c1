#!/usr/bin/env python3
"""The documents are true of the tree.

- Each row of the table "Where each rule lives" of docs/architecture.md names files of src/ that
  hold the names it gives them.
- The headers alone that docs/architecture.md lists are exactly those of src/app, and as many as
  it says.
- Every path of the tree that README.md, CONTRIBUTING.md, NEWS and the documents of docs/ name,
  in backquotes or as a link, is in the tree.
- Every command that README.md, CONTRIBUTING.md and docs/benchmark.md give a contributor works
  as written, where it can be tried here without changing anything: the end-to-end cases run
  (on the build given), ctest's lines list the tests they would run (at least one), a script's
  help is shown, a preset named exists, and a script named is there and executable. The
  commands that install, build or write (apt-get, cmake --install, --record) are not run.

Usage: documents.py --source SOURCE_DIR [--construction BUILD_DIR]
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import tempfile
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


def commandes_donnees(texte):
    """The commands of a document's code blocks (indented by four blanks), a comment after
    "  #" left out."""
    lignes = re.findall(r"^    (\S.*)$", texte, flags=re.M)
    return [re.split(r"\s{2,}#", ligne)[0].strip() for ligne in lignes]


def lister_tests(commande, mots, source):
    """A ctest line of the documents, tried without running a test: its preset must exist, and
    its options must select at least one test of that preset's build. ctest lists the tests on a
    copy of the build's test files, so that the build's own log of its last run stays as it is."""
    preset = mots[mots.index("--preset") + 1] if "--preset" in mots else None
    presets = subprocess.run(["ctest", "--list-presets"], cwd=source, capture_output=True,
                             text=True).stdout
    if preset is not None and f'"{preset}"' not in presets:
        return f"{commande!r}: no test preset {preset}"
    construction = os.path.join(source, "build", preset or "tests")
    if not os.path.exists(os.path.join(construction, "CTestTestfile.cmake")):
        return None  # the preset is not configured here
    with tempfile.TemporaryDirectory(prefix="boutique-documents-") as copie:
        for dossier, _, noms in os.walk(construction):
            if "_deps" in dossier or "CMakeFiles" in dossier:
                continue
            for nom in noms:
                if nom == "CTestTestfile.cmake" or nom.endswith("_include.cmake"):
                    relatif = os.path.relpath(os.path.join(dossier, nom), construction)
                    os.makedirs(os.path.join(copie, os.path.dirname(relatif)), exist_ok=True)
                    shutil.copy(os.path.join(dossier, nom), os.path.join(copie, relatif))
        options = mots[1:]
        if preset is not None:
            i = options.index("--preset")
            del options[i:i + 2]
        resultat = subprocess.run(["ctest", "--test-dir", copie, "-N", *options], cwd=source,
                                  capture_output=True, text=True)
    nombre = re.search(r"Total Tests: (\d+)", resultat.stdout)
    if resultat.returncode != 0 or nombre is None or int(nombre.group(1)) == 0:
        return f"{commande!r} lists no test: {resultat.stdout[-200:]}{resultat.stderr[-200:]}"
    return None


def essayer(commande, source, construction):
    """Tries one command of the documents without changing anything; returns the problem found,
    or None. Nothing is run of what installs, builds or writes."""
    mots = shlex.split(commande.split("&&")[0])
    premier = mots[0]
    if premier in ("sudo", "apt-get", "apt", "cd", "boutique", "boutique-init", "boutique-verif"):
        return None  # the machine's or a shop's, not the tree's
    if premier.startswith(("./", "tests/", "bench/", "scripts/")):
        chemin = os.path.join(source, premier)
        if not (os.path.isfile(chemin) and os.access(chemin, os.X_OK)):
            return f"{premier} is not an executable file of the tree"
    if "--record" in mots or premier in ("./scripts/test", "./scripts/demo", "./scripts/paquet",
                                          "./scripts/analyse", "./scripts/fuzz"):
        return None  # it writes, or builds: its being there is what can be checked
    if premier == "tests/e2e/run_cases.py":
        ligne = commande
        if construction is not None:
            ligne = commande.replace("build/tests/", construction.rstrip("/") + "/")
        programme = shlex.split(ligne)[shlex.split(ligne).index("--program") + 1]
        if not os.path.exists(os.path.join(source, programme)):
            return None  # a build that is not made here (another preset)
        resultat = subprocess.run(ligne, shell=True, cwd=source, capture_output=True, text=True)
        if resultat.returncode != 0:
            return f"{commande!r} ends with {resultat.returncode}: {resultat.stdout[-300:]}"
        return None
    if premier == "ctest":
        return lister_tests(commande, mots, source)
    if premier == "cmake" and "--preset" in mots:
        preset = mots[mots.index("--preset") + 1]
        presets = subprocess.run(["cmake", "--list-presets"], cwd=source, capture_output=True,
                                 text=True).stdout
        if f'"{preset}"' not in presets:
            return f"{commande!r}: no configure preset {preset}"
        return None
    if premier.startswith("bench/"):
        aide = subprocess.run([os.path.join(source, premier), "--help"], cwd=source,
                              capture_output=True, text=True)
        if aide.returncode != 0:
            return f"{premier} --help ends with {aide.returncode}"
    return None


def commandes(source, construction):
    problemes = []
    for document in ("README.md", "CONTRIBUTING.md", os.path.join("docs", "benchmark.md")):
        for commande in commandes_donnees(lire(os.path.join(source, document))):
            probleme = essayer(commande, source, construction)
            if probleme:
                problemes.append(f"{document}: {probleme}")
    return problemes


def main():
    analyseur = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    analyseur.add_argument("--source", required=True)
    analyseur.add_argument("--construction", help="the build whose programs the commands run")
    arguments = analyseur.parse_args()
    source = os.path.abspath(arguments.source)
    construction = os.path.abspath(arguments.construction) if arguments.construction else None
    problemes = (regles(source) + entetes_seuls(source) + chemins(source) +
                 commandes(source, construction))
    return outils_essai.conclure("documents", problemes)


if __name__ == "__main__":
    sys.exit(main())
