#!/usr/bin/env python3
"""Whatever it is fed, boutique says and saves what it says for a short equivalent, in bounded memory.

Each case runs the program twice in fresh folders: once on a huge input (a line of tens of MB
of blanks, letters or digits, read from a file and through a pipe; a huge word at the password
prompt; a number with a million leading zeros; a data file padded to tens of MB, or with a rest
of tens of MB, or of 100 MB, that its save keeps; data files that are links to a device that never ends, made in
the test's own folder), once on a short input that must behave the same. Standard output,
standard error, the exit status and the data files left must be identical, byte for byte.

On a build without sanitizers the huge runs also get an address-space limit of 48 MiB (a
program that held the line would die) and their peak resident memory must stay within 4 MiB.
"""

import argparse
import os
import resource
import shutil
import stat
import subprocess
import sys
import tempfile
import threading

import outils_essai

if not os.path.exists("/usr/bin/time"):
    sys.exit("GNU time is needed (apt-get install time)")

LIMITE_ADRESSES = 48 << 20
LIMITE_RESIDENTE_KIB = 4096
MO = 1 << 20

ARTICLES = "\t 11\t  1.25\t 2.00\t 3.50\n\t 12\t  2.00\t 1.00\t 10.00\n"
CLIENTS = "1 5.00 0\n2 3.50 1\n"
MDP = "erxwltxh 3"  # boutique

# A customer session: client 1, no budget, volume, load, one article, checkout, no deduction.
SESSION = "1\n0\n100\n100\n3\n11\n2\n9\n0\n"


def dossier(fichiers):
    travail = tempfile.mkdtemp(prefix="boutique-bornes-")
    os.mkdir(os.path.join(travail, "donnee"))
    for nom, contenu in fichiers.items():
        chemin = os.path.join(travail, "donnee", nom)
        if isinstance(contenu, Peripherique):
            os.makedirs(os.path.join(travail, "noeuds"), exist_ok=True)
            os.mknod(os.path.join(travail, "donnee", contenu.cible), 0o666 | stat.S_IFCHR,
                     os.makedev(1, contenu.mineur))
        if isinstance(contenu, Lien):
            os.symlink(contenu.cible, chemin)
        else:
            with open(chemin, "wb") as f:
                f.write(contenu.encode() if isinstance(contenu, str) else contenu)
    return travail


class Lien:
    def __init__(self, cible):
        self.cible = cible


class Peripherique(Lien):
    """A link to a device node of the test's own folder that reads as the machine's /dev/null
    (mineur 3) or /dev/zero (mineur 5) does: the machine's devices are never a save target."""

    def __init__(self, nom, mineur):
        super().__init__(f"../noeuds/{nom}")
        self.mineur = mineur


def noeuds_possibles():
    """Whether device nodes can be made here (as root, on a file system that allows them)."""
    essai = tempfile.mkdtemp(prefix="boutique-bornes-noeud-")
    try:
        os.mknod(os.path.join(essai, "zero"), 0o666 | stat.S_IFCHR, os.makedev(1, 5))
        with open(os.path.join(essai, "zero"), "rb") as f:
            return f.read(1) == b"\0"
    except OSError:
        return False
    finally:
        shutil.rmtree(essai)


def contenu_donnee(travail, fichiers):
    """The files of donnee/; one that is as it started (a link included) is said to be so."""
    resultat = {}
    racine = os.path.join(travail, "donnee")
    for nom in sorted(os.listdir(racine)):
        chemin = os.path.join(racine, nom)
        depart = fichiers.get(nom)
        if os.path.islink(chemin) and isinstance(depart, Lien) and os.readlink(chemin) == depart.cible:
            resultat[nom] = "(as it was)"
            continue
        with open(chemin, "rb") as f:
            contenu = f.read()
        initial = depart.encode() if isinstance(depart, str) else depart
        resultat[nom] = "(as it was)" if contenu == initial else contenu
    return resultat


def lancer(programme, fichiers, saisie, par_tube, borne):
    """Runs once; returns (stdout, stderr, status, files, peak KiB)."""
    travail = dossier(fichiers)
    try:
        chemin_saisie = os.path.join(travail, "saisie")
        with open(chemin_saisie, "wb") as f:
            f.write(saisie)

        def limites():
            if borne:
                resource.setrlimit(resource.RLIMIT_AS, (LIMITE_ADRESSES, LIMITE_ADRESSES))

        sortie = open(os.path.join(travail, "sortie"), "wb")
        erreurs = open(os.path.join(travail, "erreurs"), "wb")
        if par_tube:
            entree = subprocess.PIPE
        else:
            entree = open(chemin_saisie, "rb")
        # GNU time measures the program alone, from its exec on.
        mesure = os.path.join(travail, "mesure")
        processus = subprocess.Popen(
            ["/usr/bin/time", "-f", "%M", "-o", mesure, programme], cwd=travail, stdin=entree,
            stdout=sortie, stderr=erreurs, preexec_fn=limites)
        if par_tube:
            def nourrir():
                try:
                    with open(chemin_saisie, "rb") as f:
                        while True:
                            bloc = f.read(MO)
                            if not bloc:
                                break
                            processus.stdin.write(bloc)
                except BrokenPipeError:
                    pass
                finally:
                    try:
                        processus.stdin.close()
                    except BrokenPipeError:
                        pass
            fil = threading.Thread(target=nourrir)
            fil.start()
        processus.wait()
        with open(mesure) as f:
            pic = int(f.read().split()[-1])
        if par_tube:
            fil.join()
        else:
            entree.close()
        sortie.close()
        erreurs.close()
        with open(os.path.join(travail, "sortie"), "rb") as f:
            texte = f.read()
        with open(os.path.join(travail, "erreurs"), "rb") as f:
            texte_erreurs = f.read()
        return texte, texte_erreurs, processus.returncode, contenu_donnee(travail, fichiers), pic
    finally:
        shutil.rmtree(travail)


def apercu(octets):
    return repr(octets[:200]) + (f"... ({len(octets)} bytes)" if len(octets) > 200 else "")


def comparer(programme, nom, fichiers, saisie, fichiers_courts, saisie_courte):
    """The huge run says and saves what the short equivalent does, from a file and a pipe."""
    problemes = []
    attendu = lancer(programme, fichiers_courts, saisie_courte, False, False)
    for par_tube in (False, True):
        obtenu = lancer(programme, fichiers, saisie, par_tube, False)
        mode = "pipe" if par_tube else "file"
        for i, quoi in enumerate(("stdout", "stderr", "status", "donnee/")):
            if obtenu[i] != attendu[i]:
                problemes.append(f"{nom} ({mode}): {quoi} {apercu(obtenu[i]) if i < 2 else obtenu[i]!r}"
                                 f", expected {apercu(attendu[i]) if i < 2 else attendu[i]!r}")
    return problemes


def borner(programme, nom, fichiers, saisie):
    """The huge run, under an address-space limit, ends as a run that held nothing of what it
    was fed, within LIMITE_RESIDENTE_KIB of resident memory."""
    problemes = []
    for par_tube in (False, True):
        obtenu = lancer(programme, fichiers, saisie, par_tube, True)
        mode = "pipe" if par_tube else "file"
        if obtenu[2] != 0:
            problemes.append(f"{nom} ({mode}): status {obtenu[2]} under the address-space limit")
        if obtenu[4] > LIMITE_RESIDENTE_KIB:
            problemes.append(f"{nom} ({mode}): peak resident memory {obtenu[4]} KiB")
        print(f"{nom} ({mode}): peak {obtenu[4]} KiB")
    return problemes


def cas_ordinaires():
    """The huge inputs and files, each with its short equivalent."""
    donnees = {"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": MDP}
    taille = 24 * MO
    return [
        ("a line of blanks at the interface choice",
         donnees, b" " * taille + b"\n2\n" + SESSION.encode(),
         donnees, b" \n2\n" + SESSION.encode()),
        ("a line of letters at the interface choice",
         donnees, b"x" * taille + b"\n2\n" + SESSION.encode(),
         donnees, b"x\n2\n" + SESSION.encode()),
        ("a line of digits at the interface choice",
         donnees, b"7" * taille + b"\n2\n" + SESSION.encode(),
         donnees, b"77777777777\n2\n" + SESSION.encode()),
        ("a number with a million leading zeros",
         donnees, b"0" * MO + b"2\n" + SESSION.encode() .replace(b"100\n", b"0" * MO + b"100\n", 1),
         donnees, b"2\n" + SESSION.encode()),
        ("a long mantissa at the vehicle volume",
         donnees, b"2\n1\n0\n1." + b"0" * taille + b"1\n" + SESSION.encode()[8:],
         donnees, b"2\n1\n0\n1.0000000000001\n" + SESSION.encode()[8:]),
        ("a huge word at the password prompt",
         donnees, b"1\n" + b"b" * taille + b"\n",
         donnees, b"1\n" + b"b" * 21 + b"\n"),
        ("a word at the password prompt as long as a password can be, and one byte more",
         donnees, b"1\nboutiqueboutiquebout" + b"x" * taille + b"\n",
         donnees, b"1\nboutiqueboutiqueboutx\n"),
        ("a client file padded with blanks",
         dict(donnees, **{"client.txt": "1 5.00 0" + " " * taille + "\n2 3.50 1\n"}), b"2\n" + SESSION.encode(),
         donnees, b"2\n" + SESSION.encode()),
        ("a catalogue with a huge unreadable record",
         dict(donnees, **{"articles.txt": ARTICLES + "9" * taille}), b"1\nboutique\n1\n",
         dict(donnees, **{"articles.txt": ARTICLES + "99999999999"}), b"1\nboutique\n1\n"),
        ("a catalogue whose rest of tens of MB its save keeps",
         dict(donnees, **{"articles.txt": ARTICLES + "x\n" + "# gardé\n" * (taille // 9)}),
         b"1\nboutique\n12\n",
         dict(donnees, **{"articles.txt": ARTICLES + "x\n"}), b"1\nboutique\n12\n"),
        ("a client file whose rest of 100 MB the customer's save keeps",
         dict(donnees, **{"client.txt": CLIENTS + "x\n" + "# gardé\n" * (100 * MO // 9)}),
         b"2\n1\n0\n100\n100\n9\n0\n",
         dict(donnees, **{"client.txt": CLIENTS + "x\n"}), b"2\n1\n0\n100\n100\n9\n0\n"),
    ]


def cas_peripheriques():
    """Data files that are links to a device that never ends, made in the test's own folder."""
    donnees = {"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": MDP}
    if not noeuds_possibles():
        outils_essai.ignorer("no device node can be made here (not root, or nodev)")
    return [
        ("data files that are links to a device that never ends",
         dict(donnees, **{"articles.txt": Peripherique("zero", 5)}), b"2\n1\n0\n1\n1\n2\n9\n0\n",
         dict(donnees, **{"articles.txt": Peripherique("null", 3)}), b"2\n1\n0\n1\n1\n2\n9\n0\n"),
        ("a password file that is a link to a device that never ends",
         dict(donnees, **{"mdp.txt": Peripherique("zero", 5)}), b"1\nboutique\n",
         dict(donnees, **{"mdp.txt": "\0" * 21}), b"1\nboutique\n"),
    ]


def memes_reponses(programme, _sanitizer):
    """Each huge input or file says and saves what its short equivalent does."""
    return [p for c in cas_ordinaires() for p in comparer(programme, *c)]


def memoire_bornee(programme, sanitizer):
    """Each huge input or file is taken in bounded memory (a sanitizer build has no bound)."""
    if sanitizer:
        outils_essai.ignorer("a sanitizer build: no memory bound can be set or checked")
    return [p for nom, fichiers, saisie, _, _ in cas_ordinaires()
            for p in borner(programme, nom, fichiers, saisie)]


def peripheriques(programme, sanitizer):
    """A device that never ends in a data file's place: the same as its short equivalent, in
    bounded memory."""
    problemes = []
    for c in cas_peripheriques():
        problemes += comparer(programme, *c)
        if not sanitizer:
            problemes += borner(programme, *c[:3])
    return problemes


VERIFICATIONS = [memes_reponses, memoire_bornee, peripheriques]


def main():
    return outils_essai.verifier("ressources_bornees", __doc__.splitlines()[0], VERIFICATIONS,
                                 sanitizer=True)

if __name__ == "__main__":
    sys.exit(main())
