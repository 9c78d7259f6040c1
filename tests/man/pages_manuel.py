#!/usr/bin/env python3
"""Renders each manual page with groff and fails on any warning or error.

Every page must render with status 0 and nothing at all on standard error (groff -ww turns on
every warning), and its rendering must hold the sections a reader looks for.

Usage: pages_manuel.py --groff PATH PAGE...
"""

import argparse
import os
import re
import subprocess
import sys

SECTIONS = {
    "boutique.1": [
        "NOM", "SYNOPSIS", "DESCRIPTION", "INTERFACE DU RESPONSABLE", "INTERFACE CLIENT",
        "FIN DE L'ENTRÉE", "FICHIERS", "MESSAGES", "CODE DE RETOUR", "SÉCURITÉ", "EXEMPLE",
        "DÉTAILS TECHNIQUES", "VOIR AUSSI",
    ],
    "boutique-init.1": [
        "NOM", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "MOT DE PASSE", "REFUS", "FIN DE L'ENTRÉE",
        "FICHIERS", "SÉCURITÉ", "CODE DE RETOUR", "EXEMPLE", "DÉTAILS TECHNIQUES", "VOIR AUSSI",
    ],
    "boutique-verif.1": [
        "NOM", "SYNOPSIS", "DESCRIPTION", "RAPPORT", "OPTIONS", "CODE DE RETOUR", "EXEMPLE",
        "DÉTAILS TECHNIQUES", "VOIR AUSSI",
    ],
}

# Phrases each page must carry whole (on one rendered line or across lines).
PHRASES = {
    "boutique.1": ["cache le mot de passe d'un coup d'œil, il ne le protège pas",
                   "n'enregistre rien", "donnee/articles.txt", "donnee/client.txt",
                   "donnee/mdp.txt", "/usr/share/doc/boutique/guide.md.gz",
                   "/usr/share/doc/boutique/examples/donnee/"],
    "boutique-init.1": ["cache le mot de passe d'un coup d'œil, il ne le protège pas",
                        "n'écrase jamais", "entre 1 et 25"],
    "boutique-verif.1": ["sans rien y changer", "Tout est en ordre.", "ne change rien"],
}


def rendre(groff, page):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    return subprocess.run([groff, "-k", "-man", "-ww", "-Tutf8", page], capture_output=True,
                          env=env, timeout=60)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--groff", default="")
    parser.add_argument("pages", nargs="+")
    arguments = parser.parse_args()
    if not arguments.groff or not os.path.exists(arguments.groff):
        print("SKIP pages_manuel: groff not found (apt-get install groff-base; .ci/run does)")
        return 77
    problemes = []
    for page in arguments.pages:
        nom = os.path.basename(page)
        rendu = rendre(arguments.groff, page)
        if rendu.returncode != 0:
            problemes.append(f"{nom}: groff status {rendu.returncode}")
        if rendu.stderr:
            problemes.append(f"{nom}: groff said {rendu.stderr.decode(errors='replace')!r}")
        # Bold and underline are overstruck characters: keep the characters only.
        texte = re.sub(r".\x08", "", rendu.stdout.decode(errors="replace"))
        titres = [ligne for ligne in texte.split("\n") if re.match(r"^\S", ligne)]
        for section in SECTIONS.get(nom, []):
            if section not in titres:
                problemes.append(f"{nom}: no section {section!r}")
        suivi = " ".join(texte.split())
        for phrase in PHRASES.get(nom, []):
            if phrase not in suivi:
                problemes.append(f"{nom}: missing {phrase!r}")
        if nom not in SECTIONS:
            problemes.append(f"{nom}: no sections listed for this page in the test")
    for probleme in problemes:
        print(f"FAIL {probleme}")
    print(f"pages_manuel: {len(arguments.pages)} page(s), {len(problemes)} problem(s)")
    return 1 if problemes else 0


if __name__ == "__main__":
    sys.exit(main())
