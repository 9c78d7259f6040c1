#!/usr/bin/env python3
"""boutique-verif against boutique itself, and where the case folders cannot go.

- For damaged table files, the number of records boutique-verif says boutique loads is the
  number the manager's listing of the real boutique shows, and the line from which it says the
  file is kept as it stands is the line the next save keeps as it stood.
- For every shop of the cases of boutique-verif (tests/e2e/verif), and for shops that another
  user than their owner checks (its data folder closed, open but unreadable, its password file
  another's), what the report says boutique does is what boutique does there: the customer's
  start (what the load writes on standard error, whether it stops at once), the manager's
  login (accepted, or refused with which text, or waiting on a FIFO), the listings, the quit
  (which saves are made, refused once or for good, with which texts) and the files it leaves.
- On a data folder that may not be written, and as another user than the shop's owner (run as
  "nobody" where the tests run as root), it says which saves will be refused, and changes
  nothing (but, reading another user's files, their access times, which only an owner may keep).
- A table file of 100 MB with a bad line at its end is checked in bounded memory.
- A line of more than 2 GiB (a sparse file's hole) is counted in lines and columns past the
  range of an int.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import outils_essai
import run_cases

ARTICLES = "\t 101\t  1.20\t 1.50\t 2.50\n\t 102\t  0.50\t 0.80\t 1.00\n"
CLIENTS = "1 12.50 0\n2 0.00 0\n"
MDP = "erxwltxh 3"
DELAI_SECONDES = 30
PIC_MAX_KIB = 6144
CAS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "verif")
# A file of more than 2 GiB is read three times by boutique-verif, slowly under a sanitizer.
DELAI_GRAND_FICHIER = 300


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
    return resultat.returncode, resultat.stdout.decode(errors="backslashreplace")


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


def comme_autre_utilisateur(verif, travail, *autres):
    """The command prefix that runs boutique-verif (and each of `autres`) as "nobody", with a
    copy of each that user may run; None when the tests may not change users. As root, every
    file is writable."""
    if os.geteuid() != 0:
        return [], verif, *autres
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        return None, None, *(None for _ in autres)
    dossier = tempfile.mkdtemp(prefix="boutique-verif-programme-")
    outils_essai.crees.append(dossier)
    copies = []
    for programme in (verif, *autres):
        copies.append(os.path.join(dossier, os.path.basename(programme)))
        shutil.copy(programme, copies[-1])
    os.chmod(dossier, 0o755)
    os.chmod(travail, 0o755)
    return [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"], *copies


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


# A finding of a report: the file it is about, its place if any, its message.
CONSTAT = re.compile(r"^(donnee(?:/[^:]+)?)(?::\d+:\d+)?: (.*)$")


def constats(rapport):
    """The messages of a report, by the file they are about ("donnee/client.txt")."""
    par_fichier = {}
    for ligne in rapport.splitlines():
        trouve = CONSTAT.match(ligne)
        if trouve:
            par_fichier.setdefault(trouve.group(1), []).append(trouve.group(2))
    return par_fichier


def verdict_table(messages):
    """What the report's messages on a table file say boutique makes of it: the records loaded,
    what the load writes on standard error, whether a session waits for a writer (a FIFO), how
    the manager's quit saves it (None: saved; else ("jamais" or "refusee", the system's
    reason)), whether that save writes an empty table, and the line from which the file is kept
    (None when loaded whole)."""
    texte = "\n".join(messages)
    note = re.search(r"boutique en charge (aucun|\d+) ", texte)
    ouverture = re.search(r"« (fopen: [^»]*) »", texte)
    verdict = {
        "charges": int(note.group(1)) if note and note.group(1) != "aucun" else 0,
        "erreur": (ouverture.group(1) + "\n" if ouverture else "") +
                  ("Tableau plein" if "e article, au-delà des" in texte else ""),
        "attend": "boutique attend qu'un autre programme y écrive" in texte,
        "vide": "absent :" in texte and "enregistrerait" in texte,
        "sauvegarde": None,
        "ligne": None,
    }
    if "ne l'enregistre jamais" in texte:
        raison = re.search(r"« fopen: ([^»]*) »|en entier \(([^)]*)\)", texte)
        verdict["sauvegarde"] = ("jamais", raison and (raison.group(1) or raison.group(2)))
    elif refus := re.search(r"boutique ne pourra pas l'enregistrer : (.*)\.$", texte, re.M):
        verdict["sauvegarde"] = ("refusee", refus.group(1))
    if suite := re.search(r"de la ligne (\d+) à la fin", texte):
        verdict["ligne"] = int(suite.group(1))
    return verdict


def verdict_connexion(messages):
    """What the report's messages on the password file say the login does: "accepte" the
    password it hides, "attend" a writer of the FIFO, refuses with "ouverture" (« Problème
    ouverture fichier ! ») or "incorrect" (« Mot de passe incorrect »)."""
    texte = "\n".join(messages)
    if "la connexion peut accepter" in texte:
        return "accepte"
    if "boutique attend qu'un autre programme y écrive" in texte:
        return "attend"
    return "ouverture" if "« Problème ouverture fichier ! »" in texte else "incorrect"


def mot_de_passe(chemin):
    """The password the file `chemin` hides: its word deciphered, as the login enciphers what is
    typed with the shift and compares."""
    with open(chemin, "rb") as f:
        mot, decalage = f.read().split()[:2]

    def dechiffrer(octet):
        for base in (ord("a"), ord("A")):
            if base <= octet < base + 26:
                return base + (octet - base - int(decalage)) % 26
        return octet

    return bytes(dechiffrer(octet) for octet in mot)


def seance(commande, travail, tape, tubes):
    """Runs `commande` in `travail` with `tape` on standard input; each of `tubes`, a FIFO, is
    opened for writing once the program has opened it to read (so the program waited on it),
    and closed at once: it reads an empty file. Returns the status, standard output and error as
    texts; raises AssertionError when a FIFO is never opened or the run does not end."""
    manques = []

    def nourrir():
        try:
            for tube in tubes:
                outils_essai.ecrire_quand_ouvert(tube, b"")
        except AssertionError as erreur:
            manques.append(f"{os.path.basename(tube)}: {erreur}")

    processus = subprocess.Popen(commande, cwd=travail, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    fil = threading.Thread(target=nourrir)
    fil.start()
    try:
        sortie, erreurs = processus.communicate(tape, timeout=DELAI_SECONDES)
    except subprocess.TimeoutExpired:
        manques.append(f"no end after {DELAI_SECONDES} s")
        sortie = erreurs = b""
    finally:
        outils_essai.arreter(processus)
        fil.join()
    if manques:
        raise AssertionError("; ".join(manques))
    return (processus.returncode, sortie.decode(errors="backslashreplace"),
            erreurs.decode(errors="backslashreplace"))


def octets_de(chemin):
    """The bytes of the regular file `chemin` leads to, or None when it leads to none."""
    if not os.path.isfile(chemin):
        return None
    with open(chemin, "rb") as f:
        return f.read()


def comparer_a_boutique(travail, verif, programme, prefixe=(), tubes_du_cas=()):
    """What boutique-verif says of the shop of `travail` against what boutique does there: the
    customer's start, then the manager's login and, when it is accepted, the listings of both
    tables and the quit, whose answer to a failed save is to leave. Both run after `prefixe`
    (another user). `tubes_du_cas` names the shop's FIFOs ("donnee/mdp.txt"), which boutique
    must wait on where the report says it does. Returns the differences."""
    prefixe = list(prefixe)
    donnee = os.path.join(travail, "donnee")
    _, rapport = verifier(verif, travail, prefixe)
    par_fichier = constats(rapport)
    noms = ("articles.txt", "client.txt")
    absents = [n for n in noms + ("mdp.txt",) if f"donnee/{n}" not in par_fichier]
    if absents:
        return [f"the report says nothing of {absents}: {rapport!r}"]
    tables = {nom: verdict_table(par_fichier[f"donnee/{nom}"]) for nom in noms}
    connexion = verdict_connexion(par_fichier["donnee/mdp.txt"])
    chargement = "".join(tables[nom]["erreur"] for nom in noms)
    problemes = []
    for nom in noms + ("mdp.txt",):
        attend = tables[nom]["attend"] if nom in tables else connexion == "attend"
        if attend != (f"donnee/{nom}" in tubes_du_cas):
            problemes.append(f"{nom}: the report {'says' if attend else 'does not say'} that "
                             f"boutique waits on it: {par_fichier[f'donnee/{nom}']!r}")
    tubes = [os.path.join(travail, tube) for tube in tubes_du_cas if not tube.endswith("mdp.txt")]

    try:
        _, sortie, erreurs = seance(prefixe + [programme], travail, b"2\n", tubes)
    except AssertionError as erreur:
        return [f"customer's start: {erreur}; report {rapport!r}"]
    if erreurs != chargement:
        problemes.append(f"customer's start: stderr {erreurs!r}, the report says {chargement!r}")
    aucun = tables["client.txt"]["charges"] == 0
    if ("ERREUR : Aucun client n'est enregistré." in sortie) != aucun:
        problemes.append(f"customer's start: the report loads {tables['client.txt']['charges']} "
                         f"clients, the session shows {sortie[-200:]!r}")

    avant = {nom: octets_de(os.path.join(donnee, nom)) for nom in noms}
    if connexion == "accepte":
        tape = b"1\n" + mot_de_passe(os.path.join(donnee, "mdp.txt")) + b"\n1\n4\n12\n1\n"
    else:
        tape = b"1\nboutique\n"
        tubes = [os.path.join(travail, t) for t in tubes_du_cas if t.endswith("mdp.txt")]
    try:
        _, sortie, erreurs = seance(prefixe + [programme], travail, tape, tubes)
    except AssertionError as erreur:
        return problemes + [f"manager: {erreur}; report {rapport!r}"]
    if connexion != "accepte":
        texte = ("\t Problème ouverture fichier !\n" if connexion == "ouverture"
                 else "|| \tMot de passe incorrect, Au revoir ! \t||\n")
        if texte not in sortie:
            problemes.append(f"login: the report says {connexion}, the login shows {sortie[-200:]!r}")
        return problemes
    if "Mot de passe correct, bienvenue patron !" not in sortie:
        return problemes + [f"login: the report accepts it, the login shows {sortie[-200:]!r}"]

    quitte = ""
    for nom, titre, echec, fait in (
            ("articles.txt", "Liste des articles", "\n Problème ouverture ficher\n",
             "Sauvegarde des articles effectuée."),
            ("client.txt", "Liste des clients", None, "Sauvegarde des clients effectuée.")):
        verdict = tables[nom]
        listes = lignes_listees(sortie, titre)
        if listes != verdict["charges"]:
            problemes.append(f"{nom}: the report loads {verdict['charges']}, the listing shows {listes}")
        if verdict["sauvegarde"] is not None:
            quitte += echec or f"fopen: {verdict['sauvegarde'][1]}\n"
        if (fait in sortie) != (verdict["sauvegarde"] is None):
            problemes.append(f"{nom}: the report says the save {verdict['sauvegarde'] or 'succeeds'}, "
                             f"the quit shows {sortie[-300:]!r}")
        apres = octets_de(os.path.join(donnee, nom))
        if verdict["sauvegarde"] is not None and apres != avant[nom]:
            problemes.append(f"{nom}: the report refuses the save, the file changed")
        elif verdict["sauvegarde"] is None and verdict["vide"] and apres != b"":
            problemes.append(f"{nom}: the report says an empty table is saved, the file holds {apres!r}")
        elif verdict["sauvegarde"] is None and verdict["ligne"] is not None:
            originale = avant[nom].split(b"\n")[verdict["ligne"] - 1]
            gardee = (apres or b"").split(b"\n")[verdict["charges"]:][:1] or [b""]
            if not gardee[0] or not originale.endswith(gardee[0]):
                problemes.append(f"{nom}: the report keeps line {verdict['ligne']} "
                                 f"({originale!r}), the save kept {gardee[0]!r} first")
    question = any(tables[nom]["sauvegarde"] and tables[nom]["sauvegarde"][0] == "refusee"
                   for nom in noms)
    if (outils_essai.QUESTION_RESPONSABLE in sortie) != question:
        problemes.append(f"quit: the report {'refuses' if question else 'allows'} a save that "
                         f"may be tried again, the quit shows {sortie[-400:]!r}")
    if erreurs != chargement + quitte:
        problemes.append(f"manager: stderr {erreurs!r}, the report says {chargement + quitte!r}")
    return problemes


def chaque_cas(verif, programme, _sanitizer):
    """Every shop of the cases of boutique-verif, as it stands at the case's start: what the
    report says boutique does is what boutique does there."""
    problemes = []
    for nom in sorted(os.listdir(CAS)):
        if not os.path.isdir(os.path.join(CAS, nom, "donnee")):
            continue
        travail = tempfile.mkdtemp(prefix="boutique-verif-cas-")
        outils_essai.crees.append(travail)
        tubes = run_cases.preparer_cas(os.path.join(CAS, nom), travail)
        problemes += [f"{nom}: {probleme}" for probleme in
                      comparer_a_boutique(travail, verif, programme, tubes_du_cas=tubes)]
    return problemes


def autre_utilisateur(verif, programme, _sanitizer):
    """Shops that another user than their owner checks, then opens: the report's lines, its
    status, and what boutique run by that user does there."""
    if os.geteuid() != 0:
        outils_essai.ignorer("needs root, to make files of another user and to run as one")
    lisible = "erreur : boutique ne peut pas le lire : une session le montre vide, et ne " \
              "l'enregistre jamais (« fopen: Permission denied »)."
    refus = "erreur : boutique ne pourra pas l'enregistrer : Permission denied."
    verrou = ("donnee: avertissement : le dossier ne peut pas être lu : boutique ne peut pas le "
              "verrouiller, et deux sessions pourraient s'y ouvrir à la fois.")
    mdp = "toute connexion du responsable est refusée (« Problème ouverture fichier ! »)."
    cas = [
        # label, mode of donnee, the files the user's, the lines the report holds
        ("a data folder the user may not enter", 0o700, False,
         [verrou, f"donnee/articles.txt: {lisible}", f"donnee/client.txt: {lisible}",
          f"donnee/mdp.txt: erreur : illisible (Permission denied) : {mdp}"]),
        ("a data folder the user may enter, not read", 0o711, True,
         [verrou, f"donnee/articles.txt: {refus}", f"donnee/client.txt: {refus}",
          "donnee/mdp.txt: un fichier ; la connexion peut accepter le mot de passe qu'il cache."]),
        ("a data folder the user may write, not read", 0o733, True,
         [verrou, f"donnee/articles.txt: {refus}", f"donnee/client.txt: {refus}"]),
        ("a password file of another user", 0o755, False,
         [f"donnee/mdp.txt: erreur : un fichier ; illisible (Permission denied) : {mdp}"]),
    ]
    problemes = []
    for etiquette, mode_dossier, au_verificateur, lignes in cas:
        travail = boutique({"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": MDP})
        prefixe, programme_verif, programme_boutique = comme_autre_utilisateur(
            verif, travail, programme)
        if prefixe is None:
            outils_essai.ignorer("needs setpriv to run as another user")
        donnee = os.path.join(travail, "donnee")
        if au_verificateur:
            for nom in os.listdir(donnee):
                os.chown(os.path.join(donnee, nom), 65534, 65534)
        os.chmod(donnee, mode_dossier)
        statut, rapport = verifier(programme_verif, travail, prefixe)
        manquantes = [ligne for ligne in lignes if ligne not in rapport.splitlines()]
        if statut != 1 or manquantes:
            problemes.append(f"{etiquette}: status {statut}, lines missing {manquantes} in {rapport!r}")
        problemes += [f"{etiquette}: {probleme}" for probleme in
                      comparer_a_boutique(travail, programme_verif, programme_boutique, prefixe)]
        os.chmod(donnee, 0o755)
    return problemes


def ligne_de_plus_de_2_gio(verif, _programme, _sanitizer):
    """A client table whose second line, begun by a bad field, holds a hole of 2 GiB (a sparse
    file, which costs no disk) before its CR LF: the CR's column is past the range of an int."""
    travail = boutique({"articles.txt": ARTICLES, "mdp.txt": MDP})
    chemin = os.path.join(travail, "donnee", "client.txt")
    with open(chemin, "wb") as f:
        f.write(b"1 12.50 0\nx")
        f.seek(1 << 31, os.SEEK_CUR)
        f.write(b"\r\n")
    if os.stat(chemin).st_blocks * 512 > 1 << 24:
        outils_essai.ignorer("this file system has no sparse files: 2 GiB would be written")
    resultat = subprocess.run([verif], cwd=travail, capture_output=True,
                              timeout=DELAI_GRAND_FICHIER)
    rapport = resultat.stdout.decode(errors="backslashreplace")
    attendues = [
        "donnee/client.txt: un fichier ; boutique en charge 1 client, puis s'arrête à la ligne 2.",
        "donnee/client.txt:2:2147483650: avertissement : des fins de ligne Windows (CR LF) : "
        "boutique les lit, mais réécrit le fichier avec des fins de ligne Unix (LF) à son "
        "prochain enregistrement.",
        "donnee/client.txt:2:1: erreur : le numéro de client ne se lit pas comme un nombre entier "
        "(« x" + "\\x00" * 39 + " »). boutique garde telle quelle la suite du fichier, de la ligne "
        "2 à la fin (1 ligne), à son prochain enregistrement.",
    ]
    lignes = [ligne for ligne in rapport.splitlines() if ligne.startswith("donnee/client.txt")]
    if resultat.returncode != 1 or lignes != attendues:
        return [f"2 GiB line: status {resultat.returncode}, client lines {lignes!r}, "
                f"stderr {resultat.stderr[-300:]!r}"]
    return []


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
    verifications = [memes_comptes, chaque_cas, sans_droit_d_ecrire, autre_utilisateur,
                     grand_fichier, grand_fichier_en_memoire_bornee, ligne_de_plus_de_2_gio]
    return outils_essai.verifier("verif_boutique", __doc__.splitlines()[0], verifications, (
        ("verif", "the boutique-verif program"), ("program", "the boutique program")),
        sanitizer=True)

if __name__ == "__main__":
    sys.exit(main())
