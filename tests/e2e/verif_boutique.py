#!/usr/bin/env python3
"""boutique-verif against boutique itself, and where the case folders cannot go.

- For damaged table files, the number of records boutique-verif says boutique loads is the
  number the manager's listing of the real boutique shows, and the line from which it says the
  file is kept as it stands is the line the next save keeps as it stood.
- On a data folder that may not be written, and as another user than the shop's owner (run as
  "nobody" where the tests run as root), it says which saves will be refused, and changes
  nothing (but, reading another user's files, their access times, which only an owner may keep).
- A table file of 100 MB with a bad line at its end is checked in bounded memory.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import outils_essai
import run_cases

ARTICLES = "\t 101\t  1.20\t 1.50\t 2.50\n\t 102\t  0.50\t 0.80\t 1.00\n"
CLIENTS = "1 12.50 0\n2 0.00 0\n"
MDP = "erxwltxh 3"
DELAI_SECONDES = 30
PIC_MAX_KIB = 6144


def boutique(fichiers):
    """A shop in a new folder, holding `fichiers`; its password file readable by its owner."""
    travail = outils_essai.creer(fichiers, "boutique-verif-")
    if "mdp.txt" in fichiers:
        os.chmod(os.path.join(travail, "donnee", "mdp.txt"), 0o600)
    return travail


def verifier(verif, travail, commande=None):
    """boutique-verif run in `travail`: status and standard output."""
    resultat = subprocess.run((commande or []) + [verif], cwd=travail, capture_output=True,
                              timeout=DELAI_SECONDES)
    return resultat.returncode, resultat.stdout.decode()


def charges_et_ligne(rapport, fichier):
    """What the report says of `fichier`: the records loaded, and the line from which the file
    is kept as it stands (None when it loads whole)."""
    note = re.search(rf"^donnee/{re.escape(fichier)}: .*boutique en charge (\w+) ", rapport, re.M)
    if note is None:
        return None, None
    charges = 0 if note.group(1) == "aucun" else int(note.group(1))
    suite = re.search(rf"^donnee/{re.escape(fichier)}:\d+:\d+: erreur : .*de la ligne (\d+) à la fin",
                      rapport, re.M)
    return charges, int(suite.group(1)) if suite else None


def lignes_listees(sortie, titre):
    """The records a listing of the manager shows, after its heading `titre`."""
    bloc = sortie.split(titre, 1)[1].split("Vous choisissez", 1)[0]
    return len(re.findall(r"^\t -?\d+\t", bloc, re.M))


def memes_comptes(verif, programme, _sanitizer):
    """For each damaged table file: the records the report says load are those the manager's
    listing shows, and the line it says is kept is the first line the next save keeps."""
    cas = [
        ("articles.txt", "a comma in a weight",
         ARTICLES + "\t 103\t  2,00\t 0.80\t 1.00\n\t 104\t  1.00\t 1.00\t 1.00\n"),
        ("articles.txt", "a record across two lines, then letters",
         ARTICLES + "\t 103\t  2.00\n\t 0.80\t 1.00\n\t 104 x 1 1\n"),
        ("articles.txt", "a record that fails on the line after its start",
         ARTICLES + "\t 103\t  1.00\n\t x\t 1.00\n"),
        ("articles.txt", "two records on one line, then a bad one on it",
         "1 1 1 1 2 2 2 2 3 x 3 3\n4 4 4 4\n"),
        ("articles.txt", "a byte-order mark, then blank lines, then a bad field",
         "\ufeff\n\n" + ARTICLES + "\n\n\t 105\t  -\t 1\t 1\n"),
        ("articles.txt", "101 articles", "".join(f"{i} 1 1 1\n" for i in range(1, 102))),
        ("client.txt", "letters in the middle", CLIENTS + "3 x 0\n4 1.00 0\n"),
        ("client.txt", "a record cut short at the end", CLIENTS + "3 1.00"),
        ("client.txt", "101 clients", "".join(f"{i} 1.00 0\n" for i in range(1, 102))),
        ("client.txt", "an integer past the range of int", CLIENTS + "2147483648 1.00 0\n"),
    ]
    problemes = []
    for fichier, etiquette, contenu in cas:
        fichiers = {"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": MDP}
        fichiers[fichier] = contenu
        travail = boutique(fichiers)
        _, rapport = verifier(verif, travail)
        charges, ligne = charges_et_ligne(rapport, fichier)
        session = outils_essai.lancer(programme, travail, b"1\nboutique\n1\n4\n12\n")
        sortie = session.stdout.decode()
        titre = "Liste des articles" if fichier == "articles.txt" else "Liste des clients"
        listes = lignes_listees(sortie, titre)
        with open(os.path.join(travail, "donnee", fichier), encoding="utf-8") as f:
            sauve = f.read().split("\n")
        originales = contenu.split("\n")
        if charges != listes:
            problemes.append(f"{etiquette}: the report says {charges} loaded, the listing shows {listes}")
        if ligne is None or charges is None or len(sauve) <= charges:
            problemes.append(f"{etiquette}: no line kept in the report {rapport!r}")
            continue
        # The save writes the loaded records, a line each, then the file from the record kept.
        if not originales[ligne - 1].endswith(sauve[charges]) or not sauve[charges]:
            problemes.append(f"{etiquette}: the report keeps line {ligne} "
                             f"({originales[ligne - 1]!r}); the save kept {sauve[charges]!r} first")
    return problemes


def comme_autre_utilisateur(verif, travail):
    """The command prefix that runs boutique-verif as "nobody", with a copy of it that user may
    run; None when the tests may not change users. As root, every file is writable."""
    if os.geteuid() != 0:
        return [], verif
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        return None, None
    copie = os.path.join(tempfile.mkdtemp(prefix="boutique-verif-programme-"), "boutique-verif")
    outils_essai.crees.append(os.path.dirname(copie))
    shutil.copy(verif, copie)
    os.chmod(os.path.dirname(copie), 0o755)
    os.chmod(travail, 0o755)
    return [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"], copie


def sans_droit_d_ecrire(verif, _programme, _sanitizer):
    """A shop that the user running the check may read but not write: a data folder made
    read-only, then files of another user (the shop's owner) that the user may only read. Each
    save the report says will be refused, and nothing changes, times included."""
    cas = [
        # label, mode of donnee, of the tables, of mdp.txt, the files' owner is root
        ("a read-only data folder", 0o555, 0o444, 0o400, False),
        ("files of another user", 0o755, 0o644, 0o644, True),
    ]
    problemes = []
    for etiquette, mode_dossier, mode_tables, mode_mdp, autre in cas:
        travail = boutique({"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": MDP})
        prefixe, programme_verif = comme_autre_utilisateur(verif, travail)
        if prefixe is None:
            outils_essai.ignorer("needs setpriv to run as another user")
        donnee = os.path.join(travail, "donnee")
        if os.geteuid() == 0 and not autre:
            for racine, _, noms in os.walk(travail):
                for nom in [""] + noms:
                    os.chown(os.path.join(racine, nom), 65534, 65534)
        for nom in ("articles.txt", "client.txt"):
            os.chmod(os.path.join(donnee, nom), mode_tables)
        os.chmod(os.path.join(donnee, "mdp.txt"), mode_mdp)
        os.chmod(donnee, mode_dossier)
        avant = run_cases.instantane(donnee)
        statut, rapport = verifier(programme_verif, travail, prefixe)
        apres = run_cases.instantane(donnee)
        os.chmod(donnee, 0o755)
        refus = "erreur : boutique ne pourra pas l'enregistrer : Permission denied."
        for fichier in ("articles.txt", "client.txt"):
            if f"donnee/{fichier}: {refus}" not in rapport:
                problemes.append(f"{etiquette}: no refused save of {fichier} in {rapport!r}")
            if f"donnee/{fichier}: un fichier ; boutique en charge 2 " not in rapport:
                problemes.append(f"{etiquette}: {fichier} not loaded in {rapport!r}")
        if "ne pourra pas l'enregistrer" not in rapport.split("donnee/mdp.txt", 1)[-1]:
            problemes.append(f"{etiquette}: the password change's refusal is not said: {rapport!r}")
        if statut != 1 or not rapport.endswith("problèmes, " + rapport.rsplit("problèmes, ", 1)[-1]):
            problemes.append(f"{etiquette}: status {statut}, report ends {rapport[-80:]!r}")
        if autre:
            # Only a file's owner may read it without moving its access time (O_NOATIME).
            avant, apres = ({n: e[:2] + e[3:] for n, e in v.items()} for v in (avant, apres))
        if apres != avant:
            problemes.append(f"{etiquette}: the data folder changed")
    return problemes


def verifier_grand_fichier(verif):
    """boutique-verif on a client table of 100 MB, blanks after its first record and a bad line
    at the end: its status, its report and its peak resident memory in KiB."""
    travail = boutique({"articles.txt": ARTICLES, "mdp.txt": MDP})
    with open(os.path.join(travail, "donnee", "client.txt"), "w") as f:
        f.write("1 12.50 0\n")
        for _ in range(100):
            f.write(" " * (1 << 20))
        f.write("\nx 1.00 0\n")
    mesure = os.path.join(travail, "mesure")
    debut = time.monotonic()
    resultat = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", mesure, verif], cwd=travail,
                              capture_output=True, timeout=DELAI_SECONDES)
    duree = time.monotonic() - debut
    with open(mesure) as f:
        pic = int(f.read().split()[-1])
    print(f"100 MB checked in {duree:.2f} s, peak {pic} KiB")
    return resultat.returncode, resultat.stdout.decode(), pic


def grand_fichier(verif, _programme, _sanitizer):
    """A client table of 100 MB with a bad line at its end: the report names the last line."""
    statut, rapport, _ = verifier_grand_fichier(verif)
    attendu = ("donnee/client.txt:3:1: erreur : le numéro de client ne se lit pas comme un nombre "
               "entier (« x 1.00 0 »). boutique garde telle quelle la suite du fichier, de la ligne "
               "3 à la fin (1 ligne), à son prochain enregistrement.\n")
    if attendu not in rapport or statut != 1:
        return [f"100 MB: status {statut}, report {rapport!r}"]
    return []


def grand_fichier_en_memoire_bornee(verif, _programme, sanitizer):
    """The same file checked in a few MB of resident memory (a sanitizer build has no bound)."""
    if sanitizer:
        outils_essai.ignorer("a sanitizer build: no memory bound can be checked")
    _, _, pic = verifier_grand_fichier(verif)
    return [f"100 MB: peak resident memory {pic} KiB"] if pic > PIC_MAX_KIB else []


def main():
    verifications = [memes_comptes, sans_droit_d_ecrire, grand_fichier,
                     grand_fichier_en_memoire_bornee]
    return outils_essai.verifier("verif_boutique", __doc__.splitlines()[0], verifications, (
        ("verif", "the boutique-verif program"), ("program", "the boutique program")),
        sanitizer=True)

if __name__ == "__main__":
    sys.exit(main())
