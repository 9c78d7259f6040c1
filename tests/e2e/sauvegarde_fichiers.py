#!/usr/bin/env python3
"""Saves of boutique on the files and file systems users have, which the case folders cannot hold.

- A client file that is a link to a regular file is saved through the link: the file it leads
  to is replaced, the link stays, and nothing is written beside the link.
- A client file that is not a regular file nor a link to one (a folder, a link to a folder, a
  link that leads nowhere, a link to a socket or to a device made in the test's folder) is never
  replaced: the save fails with the system's reason and the manager's quit announces only the
  articles, and asks to try again only when trying again can help.
- A temporary file left by an earlier save is taken back by the next one; saves killed at their
  rename leave one stray file, not one each (strace, where it can trace).
- Under a file-size limit the save fails with "File too large" instead of the program being
  killed, and the files stay as they were.
- The folder is put on disk after the rename, the temporary file before it (strace).
- As root, a saved file keeps its owner, group and permissions; as a user in the file's group,
  it keeps its group (setpriv, where the tests run as root).
- A link to a file that does not exist yet makes that file where it leads.
- A failing fsync of the folder after the rename is no failed save (strace).
- A reader that goes away at the last prompt, or a size limit on the output crossed after it,
  ends the program at its next write, after the save: the kitty is saved.
- The rest of a table is saved as the file stood at the load, whatever another program did to
  the file meanwhile that left the bytes of a large rest in the loaded file; once they are gone,
  every save of that table is refused, without a question.
- On a real full disk (a small tmpfs, as root), the quit's question waits while space is freed,
  and the try again saves.
- A folder in a table file's place reads as an empty table; the manager's quit asks again while
  it is there, and saves once it is moved away.
- A sparse file far larger than its small file system is loaded without a byte written.
"""

import os
import re
import resource
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile

import outils_essai

DELAI_SECONDES = 20

ARTICLES = "\t 11\t  1.25\t 2.00\t 3.50\n"
CLIENTS = "1 5 0\n2   3.5 1\n"
CLIENTS_SAUVES = "1 5.00 0\n2 3.50 1\n"
MDP = "erxwltxh 3"

# The suspended client 2 shops nothing and quits: the client file is saved, nothing else.
SESSION_CLIENT = b"2\n2\n0\n0\n0\n9\n"
AU_REVOIR = "Au revoir !\n"
# The manager logs in and quits: both tables are saved.
SESSION_RESPONSABLE = b"1\nboutique\n12\n"
ARTICLES_SAUVES = "Sauvegarde des articles effectuée.\n"
CLIENTS_SAUVES_TEXTE = "Sauvegarde des clients effectuée.\n"
# After a failed save, the answer that leaves.
QUITTER_CLIENT = b"0\n"
QUITTER_RESPONSABLE = b"1\n"


def creer_dossier(fichiers):
    return outils_essai.creer(fichiers, "boutique-sauvegarde-")


def lien_suivi(programme):
    """The client file is a link, relative or absolute, to a file in another folder."""
    problemes = []
    for etiquette in ("relative", "absolute"):
        travail = creer_dossier({"articles.txt": ARTICLES})
        try:
            reel = os.path.join(travail, "reel")
            os.mkdir(reel)
            with open(os.path.join(reel, "clients.txt"), "w") as f:
                f.write(CLIENTS)
            os.chmod(os.path.join(reel, "clients.txt"), 0o604)
            cible = os.path.join(reel, "clients.txt")
            if etiquette == "relative":
                cible = "../reel/clients.txt"
            os.symlink(cible, os.path.join(travail, "donnee", "client.txt"))
            resultat = outils_essai.lancer(programme, travail, SESSION_CLIENT)
            donnee = outils_essai.instantane(os.path.join(travail, "donnee"))
            contenu_reel = outils_essai.instantane(reel)
            mode = os.stat(os.path.join(reel, "clients.txt")).st_mode & 0o7777
        finally:
            shutil.rmtree(travail)
        voulu = {"articles.txt": ("file", ARTICLES), "client.txt": ("link", cible)}
        if donnee != voulu:
            problemes.append(f"{etiquette} link: donnee/ is {donnee!r}, expected {voulu!r}")
        if contenu_reel != {"clients.txt": ("file", CLIENTS_SAUVES)}:
            problemes.append(f"{etiquette} link: the real folder is {contenu_reel!r}")
        if mode != 0o604:
            problemes.append(f"{etiquette} link: the real file's mode is {mode:o}")
        if resultat.stderr or resultat.returncode != 0 or not resultat.stdout.decode().endswith(AU_REVOIR):
            problemes.append(f"{etiquette} link: status {resultat.returncode}, stderr {resultat.stderr!r}")
    return problemes


def sauver_par_dessus(programme, etiquette, fait, erreurs, redemande):
    """A manager's session whose client file is made as `fait` says (a folder, or the text of a
    link); returns the problems found: the save must fail with `erreurs` on standard error,
    the quit ask again when `redemande`, and no folder change."""
    travail = creer_dossier({"articles.txt": ARTICLES, "mdp.txt": MDP})
    try:
        ailleurs = os.path.join(travail, "ailleurs")
        os.makedirs(os.path.join(ailleurs, "dossier"))
        client = os.path.join(travail, "donnee", "client.txt")
        if fait == "folder":
            os.mkdir(client)
            with open(os.path.join(client, "dedans"), "w") as f:
                f.write("x")
        else:
            os.symlink(fait, client)
        if fait.endswith("socket"):
            prise = socket.socket(socket.AF_UNIX)
            prise.bind(os.path.join(ailleurs, "socket"))
            prise.close()
        if fait.endswith("peripherique"):
            # A node that reads as /dev/null does: the machine's own is never a save target.
            os.mknod(os.path.join(ailleurs, "peripherique"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        dossiers = ("donnee", "ailleurs", os.path.join("ailleurs", "dossier"))
        avant = [outils_essai.instantane(os.path.join(travail, dossier)) for dossier in dossiers]
        resultat = outils_essai.lancer(programme, travail, SESSION_RESPONSABLE + QUITTER_RESPONSABLE)
        apres = [outils_essai.instantane(os.path.join(travail, dossier)) for dossier in dossiers]
        dedans = fait == "folder" and os.listdir(client)
    finally:
        shutil.rmtree(travail)
    problemes = []
    if resultat.stderr.decode() != erreurs:
        problemes.append(f"{etiquette}: stderr {resultat.stderr!r}, expected {erreurs!r}")
    fin = ARTICLES_SAUVES + (outils_essai.QUESTION_RESPONSABLE if redemande else "") + AU_REVOIR
    if not resultat.stdout.decode().endswith("Vous choisissez: " + fin):
        problemes.append(f"{etiquette}: stdout ends {resultat.stdout[-120:]!r}")
    if apres != avant:
        problemes.append(f"{etiquette}: the folders are {apres!r}, expected {avant!r}")
    if fait == "folder" and dedans != ["dedans"]:
        problemes.append(f"{etiquette}: the folder holds {dedans!r}")
    return problemes


def pas_un_fichier(programme):
    """What is neither a regular file nor a link to one is never replaced. A folder reads as an
    empty file, and what the load could read (nothing there) may be mended while the question
    waits, so the quit asks again; a file the load could not open (a socket) is refused at every
    save, so the quit does not ask. Every node is made in the test's own folder: nothing of the
    machine is ever a save target."""
    cas = [
        # label, how the client file is made, stderr of the run, the quit asks again
        ("folder", "folder", "fopen: Is a directory\n", True),  # read empty, never replaced
        ("link to a folder", "../ailleurs/dossier", "fopen: Is a directory\n", True),
        ("link into a missing folder", "../manquant/client.txt",
         "fopen: No such file or directory\n" * 2, True),  # at the load, then at the save
        ("link to a socket", "../ailleurs/socket", "fopen: No such device or address\n" * 2,
         False),
    ]
    problemes = []
    for c in cas:
        problemes += sauver_par_dessus(programme, *c)
    return problemes


def lien_vers_un_peripherique(programme):
    """A client file that is a link to a device (made in the test's own folder, as root) reads as
    empty, and its save is refused; the quit asks again, as the link may be mended."""
    essai = tempfile.mkdtemp(prefix="boutique-noeud-")
    try:
        os.mknod(os.path.join(essai, "n"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    except OSError as erreur:
        outils_essai.ignorer(f"link to a device: mknod refused ({erreur})")
    finally:
        shutil.rmtree(essai)
    return sauver_par_dessus(programme, "link to a device", "../ailleurs/peripherique",
                             "fopen: Invalid argument\n", True)


def temporaire_perime(programme):
    """A temporary file left by a killed save is taken back by the next save."""
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS, "client.txt.tmp": "1 9"})
    try:
        resultat = outils_essai.lancer(programme, travail, SESSION_CLIENT)
        donnee = outils_essai.instantane(os.path.join(travail, "donnee"))
    finally:
        shutil.rmtree(travail)
    voulu = {"articles.txt": ("file", ARTICLES), "client.txt": ("file", CLIENTS_SAUVES)}
    if donnee != voulu or resultat.stderr:
        return [f"stale temporary file: donnee/ is {donnee!r}, stderr {resultat.stderr!r}"]
    return []


def traceur():
    """strace's command line prefix and the environment it needs, or None."""
    strace = shutil.which("strace")
    if strace is None:
        return None
    env = dict(os.environ)
    # The leak checker cannot run under a tracer.
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    return [strace, "-f", "-qq", "-e", "signal=none"], env


def sauvegardes_tuees(programme):
    """Three saves killed at their rename leave one stray file; the next save takes it back. Each
    killed run has shown its whole dialogue before its save."""
    trace_prete = traceur()
    if trace_prete is None:
        outils_essai.ignorer("killed saves: strace not found")
    prefixe, env = trace_prete
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    temoin = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    # Everything the session says before its save: standard output is written out first, so a
    # run killed at the rename has shown it all.
    dialogue_entier = outils_essai.lancer(programme, temoin, SESSION_CLIENT).stdout
    dialogue_avant_sauvegarde = dialogue_entier[:-len(AU_REVOIR)]
    problemes = []
    try:
        for _ in range(3):
            resultat = subprocess.run(
                prefixe
                + ["-o", "/dev/null", "-e", "inject=/^rename(at2?)?$:signal=SIGKILL", programme],
                cwd=travail,
                input=SESSION_CLIENT,
                capture_output=True,
                env=env,
                timeout=DELAI_SECONDES,
            )
            if resultat.returncode != -9 and resultat.returncode != 137:
                outils_essai.ignorer(f"killed saves: strace did not kill the save ({resultat.stderr[-200:]!r})")
            if resultat.stdout != dialogue_avant_sauvegarde:
                problemes.append(f"killed saves: stdout ends {resultat.stdout[-80:]!r}, expected "
                                 f"{dialogue_avant_sauvegarde[-80:]!r}")
        tues = outils_essai.instantane(os.path.join(travail, "donnee"))
        resultat = outils_essai.lancer(programme, travail, SESSION_CLIENT)
        sauve = outils_essai.instantane(os.path.join(travail, "donnee"))
    finally:
        shutil.rmtree(travail)
    voulu = {
        "articles.txt": ("file", ARTICLES),
        "client.txt": ("file", CLIENTS),
        "client.txt.tmp": ("file", CLIENTS_SAUVES),
    }
    if tues != voulu:
        problemes.append(f"killed saves: donnee/ is {tues!r}, expected {voulu!r}")
    voulu = {"articles.txt": ("file", ARTICLES), "client.txt": ("file", CLIENTS_SAUVES)}
    if sauve != voulu or resultat.returncode != 0:
        problemes.append(f"save after the killed ones: donnee/ is {sauve!r}")
    return problemes


def durable(programme):
    """The temporary file is put on disk before the rename, the folder after it."""
    trace_prete = traceur()
    if trace_prete is None:
        outils_essai.ignorer("durable save: strace not found")
    prefixe, env = trace_prete
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        trace = os.path.join(travail, "trace")
        resultat = subprocess.run(
            prefixe + ["-o", trace, "-e", "trace=%file,fsync,close,flock", programme],
            cwd=travail,
            input=SESSION_CLIENT,
            capture_output=True,
            env=env,
            timeout=DELAI_SECONDES,
        )
        if resultat.returncode != 0 or not os.path.exists(trace):
            outils_essai.ignorer(f"durable save: strace could not trace ({resultat.stderr[-200:]!r})")
        with open(trace) as f:
            lignes = f.read().splitlines()
    finally:
        shutil.rmtree(travail)
    # Each call as (name, subject): a descriptor is named after the path it was opened with. The
    # folder's descriptor that holds the session's lock is no part of a save.
    ouverts = {}
    evenements = []
    for ligne in lignes:
        ligne = re.sub(r"^\d+ +", "", ligne)
        trouve = re.match(r"flock\((\d+), LOCK_EX\|LOCK_NB\) += 0$", ligne)
        if trouve:
            ouverts.pop(trouve.group(1), None)
            continue
        trouve = re.match(r'open(?:at)?\((?:AT_FDCWD, )?"([^"]*)".* = (\d+)$', ligne)
        if trouve:
            ouverts[trouve.group(2)] = trouve.group(1)
            continue
        trouve = re.match(r"(fsync|close)\((\d+)\) += 0$", ligne)
        if trouve and trouve.group(2) in ouverts:
            appel, fd = trouve.groups()
            evenements.append((appel, ouverts.pop(fd) if appel == "close" else ouverts[fd]))
            continue
        trouve = re.match(
            r'rename(?:at2?)?\((?:AT_FDCWD, )?"([^"]*)", (?:AT_FDCWD, )?"([^"]*)".* = 0$', ligne
        )
        if trouve:
            evenements.append(("rename", trouve.group(1) + " -> " + trouve.group(2)))
    # The loads open and close the data files too; only the save's calls count here.
    evenements = [e for e in evenements if e[0] == "rename" or e[1] in ("donnee", "donnee/client.txt.tmp")]
    voulu = [
        ("fsync", "donnee/client.txt.tmp"),
        ("close", "donnee/client.txt.tmp"),
        ("rename", "donnee/client.txt.tmp -> donnee/client.txt"),
        ("fsync", "donnee"),
        ("close", "donnee"),
    ]
    if evenements != voulu:
        return [f"durable save: the calls were {evenements!r}, expected {voulu!r}"]
    return []


def limite_de_taille(programme):
    """No file may grow past 0 bytes and SIGXFSZ has its default action: the save fails cleanly."""

    def aucun_fichier_ne_grandit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))

    fichiers = {"articles.txt": ARTICLES, "client.txt": CLIENTS}
    travail = creer_dossier(fichiers)
    try:
        # subprocess gives the child the default action for SIGXFSZ.
        resultat = outils_essai.lancer(programme, travail, SESSION_CLIENT + QUITTER_CLIENT, preexec_fn=aucun_fichier_ne_grandit)
        donnee = outils_essai.instantane(os.path.join(travail, "donnee"))
    finally:
        shutil.rmtree(travail)
    problemes = []
    if resultat.returncode != 0:
        problemes.append(f"size limit: exit status {resultat.returncode}")
    if resultat.stderr.decode() != f"fopen: {os.strerror(27)}\n":  # EFBIG
        problemes.append(f"size limit: stderr {resultat.stderr!r}")
    if not resultat.stdout.decode().endswith(outils_essai.QUESTION_CLIENT + AU_REVOIR):
        problemes.append(f"size limit: stdout ends {resultat.stdout[-120:]!r}")
    if donnee != {nom: ("file", texte) for nom, texte in fichiers.items()}:
        problemes.append(f"size limit: donnee/ is {donnee!r}")
    return problemes


def proprietaires(programme):
    """As root the files keep owner, group and mode; as a member of its group, a file keeps it."""
    setpriv = shutil.which("setpriv")
    if os.geteuid() != 0 or setpriv is None:
        outils_essai.ignorer("owner and group: needs root and setpriv to run as another user")
    problemes = []

    # Root changes the password of a shop whose files belong to the shop's account.
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": MDP})
    try:
        for nom, mode in (("mdp.txt", 0o600), ("client.txt", 0o640), ("articles.txt", 0o644)):
            os.chown(os.path.join(travail, "donnee", nom), 65534, 65534)
            os.chmod(os.path.join(travail, "donnee", nom), mode)
        outils_essai.lancer(programme, travail, b"1\nboutique\n11\n0\nNeuf\nNeuf\n0\n12\n")
        trouve = {}
        for nom in ("mdp.txt", "client.txt", "articles.txt"):
            etat = os.stat(os.path.join(travail, "donnee", nom))
            trouve[nom] = (etat.st_uid, etat.st_gid, etat.st_mode & 0o7777)
        with open(os.path.join(travail, "donnee", "mdp.txt")) as f:
            mot = f.read()
    finally:
        shutil.rmtree(travail)
    voulu = {
        "mdp.txt": (65534, 65534, 0o600),
        "client.txt": (65534, 65534, 0o640),
        "articles.txt": (65534, 65534, 0o644),
    }
    if trouve != voulu or mot != "Neuf 0":
        problemes.append(f"saved as root: {trouve!r} holding {mot!r}, expected {voulu!r}")

    # An unprivileged user of the group 4242 saves a client file of that group.
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        copie = os.path.join(travail, "boutique")
        shutil.copy(programme, copie)  # the build folder may not be open to other users
        for chemin in (travail, os.path.join(travail, "donnee"), copie):
            os.chown(chemin, 65534, 65534)
        os.chown(os.path.join(travail, "donnee", "articles.txt"), 65534, 65534)
        client = os.path.join(travail, "donnee", "client.txt")
        os.chown(client, 0, 4242)
        os.chmod(client, 0o660)
        resultat = subprocess.run(
            [setpriv, "--reuid=65534", "--regid=65534", "--groups=4242", copie],
            cwd=travail,
            input=SESSION_CLIENT,
            capture_output=True,
            timeout=DELAI_SECONDES,
        )
        etat = os.stat(client)
        with open(client) as f:
            texte = f.read()
    finally:
        shutil.rmtree(travail)
    trouve = (etat.st_gid, etat.st_mode & 0o7777, texte)
    if trouve != (4242, 0o660, CLIENTS_SAUVES) or resultat.stderr:
        problemes.append(
            f"saved by a member of the group: group {trouve[0]}, mode {trouve[1]:o}, {texte!r},"
            f" stderr {resultat.stderr!r}"
        )
    return problemes


def lien_vers_fichier_absent(programme):
    """The catalogue is a link to a file of a folder that exists, not made yet: the quit makes it."""
    travail = creer_dossier({"client.txt": CLIENTS, "mdp.txt": MDP})
    try:
        os.mkdir(os.path.join(travail, "stock"))
        os.symlink("../stock/articles.txt", os.path.join(travail, "donnee", "articles.txt"))
        resultat = outils_essai.lancer(programme, travail, b"1\nboutique\n5\n7\n1\n1\n1\n12\n")
        donnee = outils_essai.instantane(os.path.join(travail, "donnee"))
        stock = outils_essai.instantane(os.path.join(travail, "stock"))
    finally:
        shutil.rmtree(travail)
    problemes = []
    if resultat.stderr.decode() != "fopen: No such file or directory\n":
        problemes.append(f"link to a missing file: stderr {resultat.stderr!r}")
    if not resultat.stdout.decode().endswith(ARTICLES_SAUVES + CLIENTS_SAUVES_TEXTE + AU_REVOIR):
        problemes.append(f"link to a missing file: stdout ends {resultat.stdout[-100:]!r}")
    if donnee["articles.txt"] != ("link", "../stock/articles.txt"):
        problemes.append(f"link to a missing file: the link is now {donnee['articles.txt']!r}")
    if stock != {"articles.txt": ("file", "\t 7\t  1.00\t 1.00\t 1.00\n")}:
        problemes.append(f"link to a missing file: stock/ holds {stock!r}")
    return problemes


def synchro_dossier_echoue(programme):
    """The save's second fsync, the folder's after the rename, fails: the save is made."""
    trace_prete = traceur()
    if trace_prete is None:
        outils_essai.ignorer("failing folder sync: strace not found")
    prefixe, env = trace_prete
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        resultat = subprocess.run(
            prefixe + ["-o", "/dev/null", "-e", "inject=fsync:error=EIO:when=2", programme],
            cwd=travail, input=SESSION_CLIENT, capture_output=True, env=env, timeout=DELAI_SECONDES)
        donnee = outils_essai.instantane(os.path.join(travail, "donnee"))
    finally:
        shutil.rmtree(travail)
    if resultat.returncode != 0 or resultat.stderr or not resultat.stdout.decode().endswith(
            "suspendu.\n" + AU_REVOIR):
        return [f"failing folder sync: status {resultat.returncode}, stderr {resultat.stderr!r}, "
                f"stdout ends {resultat.stdout[-80:]!r}"]
    if donnee["client.txt"] != ("file", CLIENTS_SAUVES):
        return [f"failing folder sync: client.txt is {donnee['client.txt']!r}"]
    return []


# Client 1 buys two units of article 11 (a credit of 0.70), then pays 1.00 from the kitty: the
# deduction's amount is the last thing read before the save.
ACHAT = b"2\n1\n0\n5\n5\n3\n11\n2\n9\n1\n"
MONTANT = "Entrez le montant à déduire de votre cagnotte : "
ACHAT_SAUVE = "1 4.70 0\n2 3.50 1\n"


def sortie_rompue(programme):
    """The reader of standard output goes away at the last prompt; the program saves, then meets
    SIGPIPE at its next write. The same with a file-size limit reached by the output there. A save
    refused with the reader gone still writes its reason on standard error."""
    problemes = []
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        dialogue = outils_essai.Dialogue(programme, travail, DELAI_SECONDES)
        try:
            dialogue.taper(ACHAT)
            dialogue.attendre(MONTANT)
            dialogue.processus.stdout.close()
            dialogue.taper(b"1\n")
            dialogue.processus.stdin.close()
            dialogue.processus.wait(DELAI_SECONDES)
        finally:
            dialogue.arreter()
        if dialogue.processus.returncode != -signal.SIGPIPE:
            problemes.append(f"reader gone: status {dialogue.processus.returncode}")
        if outils_essai.instantane(os.path.join(travail, "donnee"))["client.txt"] != ("file", ACHAT_SAUVE):
            problemes.append(f"reader gone: donnee/ is {outils_essai.instantane(os.path.join(travail, 'donnee'))!r}")

        # The same session into a file that may hold no more than the output up to the prompt.
        with open(os.path.join(travail, "donnee", "client.txt"), "w") as f:
            f.write(CLIENTS)
        complete = outils_essai.lancer(programme, travail, ACHAT + b"1\n").stdout
        limite = complete.index(MONTANT.encode()) + len(MONTANT.encode())
        with open(os.path.join(travail, "donnee", "client.txt"), "w") as f:
            f.write(CLIENTS)

        def limite_de_sortie():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limite, limite))

        with tempfile.TemporaryFile() as sortie:
            resultat = subprocess.run([programme], cwd=travail, input=ACHAT + b"1\n", stdout=sortie,
                                    stderr=subprocess.PIPE, preexec_fn=limite_de_sortie,
                                    timeout=DELAI_SECONDES)
            sortie.seek(0)
            ecrit = sortie.read()
        if resultat.returncode != -signal.SIGXFSZ or ecrit != complete[:limite]:
            problemes.append(f"output size limit: status {resultat.returncode}, "
                            f"{len(ecrit)} bytes written of {limite}")
        if outils_essai.instantane(os.path.join(travail, "donnee"))["client.txt"] != ("file", ACHAT_SAUVE):
            problemes.append(f"output size limit: donnee/ is {outils_essai.instantane(os.path.join(travail, 'donnee'))!r}")

        # A save refused from the start (what follows the records of a client file that is a
        # FIFO cannot be kept) with the reader gone: its reason is on standard error all the same.
        client = os.path.join(travail, "donnee", "client.txt")
        os.remove(client)
        os.mkfifo(client)
        dialogue = outils_essai.Dialogue(programme, travail, DELAI_SECONDES)
        try:
            dialogue.taper(ACHAT)
            outils_essai.ecrire_quand_ouvert(client, (CLIENTS + "x\n").encode())
            dialogue.attendre(MONTANT)
            dialogue.processus.stdout.close()
            dialogue.taper(b"1\n")
            dialogue.processus.stdin.close()
            dialogue.processus.wait(DELAI_SECONDES)
            erreurs = dialogue.processus.stderr.read()
        finally:
            dialogue.arreter()
        if dialogue.processus.returncode != -signal.SIGPIPE or erreurs != b"fopen: Invalid argument\n":
            problemes.append(f"refused save, reader gone: status {dialogue.processus.returncode}, "
                             f"stderr {erreurs!r}")
    finally:
        shutil.rmtree(travail)
    return problemes


def reste_fige_au_chargement(programme):
    """Table files that hold more than the session loads (a line that does not read, then more
    lines) are changed by another program while a session runs: touched, written again in place,
    appended to, cut short, edited in place as editors save, replaced by a rename, removed. Where
    the bytes the load left stay in the loaded file, or the rest is small enough to be held by the
    program, the quit saves, and each file is the table then the rest exactly as it stood at the
    load. A large rest whose bytes are gone (cut short, edited in place) refuses the save for good:
    the error texts, no question, the files as the other program left them."""
    def toucher(chemin):
        subprocess.run(["touch", chemin], check=True)

    def reecrire(chemin):
        with open(chemin, "rb") as f:
            octets = f.read()
        with open(chemin, "r+b") as f:
            f.write(octets)

    def ajouter(chemin):
        with open(chemin, "a") as f:
            f.write("3 1 0\n")

    def tronquer(chemin):
        os.truncate(chemin, 4)

    def editer(chemin):
        with open(chemin, "r+") as f:
            texte = f.read().replace("x", "7 7 7 7", 1)
            f.seek(0)
            f.truncate()
            f.write(texte)

    def remplacer(chemin):
        with open(chemin + ".autre", "w") as f:
            f.write("9 9 9\n0 0\n")
        os.rename(chemin + ".autre", chemin)

    # label, the change, whether it takes from the loaded file the bytes of its rest
    changements = [("touched", toucher, False), ("the same bytes written again", reecrire, False),
                   ("a line appended", ajouter, False), ("cut short", tronquer, True),
                   ("edited in place", editer, True), ("replaced by a rename", remplacer, False),
                   ("removed", os.remove, False)]
    tailles = [("small rest", 1), ("large rest", 6000)]  # 6000 lines: past 64 KiB
    sessions = [
        # label, typed before the change, after it, the tables' text as the quit saves them, the
        # end of standard output, its end when every save is refused, its error texts then
        ("manager", b"1\nboutique\n", b"5\n55\n1\n1\n1\n8\n7\n12\n",
         {"articles.txt": ARTICLES + "\t 55\t  1.00\t 1.00\t 1.00\n",
          "client.txt": CLIENTS_SAUVES + "7 0.00 0\n"},
         ARTICLES_SAUVES + CLIENTS_SAUVES_TEXTE + AU_REVOIR, "Vous choisissez: " + AU_REVOIR,
         "\n Problème ouverture ficher\nfopen: Stale file handle\n"),
        ("customer", b"2\n1\n0\n0\n0\n", b"3\n11\n2\n9\n0\n",
         {"client.txt": "1 5.70 0\n2 3.50 1\n"}, AU_REVOIR,
         "(1 pour Oui, 0 pour Non) : " + AU_REVOIR, "fopen: Stale file handle\n"),
    ]
    problemes = []
    for (taille, lignes), (etiquette, changer, prend), (session, avant, apres, tables, fin,
                                                        fin_refus, erreurs_refus) in (
            (t, c, s) for t in tailles for c in changements for s in sessions):
        restes = {nom: f"x {nom}\n" + "# une ligne gardée telle quelle\n" * lignes
                  for nom in ("articles.txt", "client.txt")}
        travail = creer_dossier({"articles.txt": ARTICLES + restes["articles.txt"],
                                 "client.txt": CLIENTS + restes["client.txt"], "mdp.txt": MDP})
        nom = f"{session}, {taille}, {etiquette}"
        refuse = prend and lignes > 1
        try:
            dialogue = outils_essai.Dialogue(programme, travail, DELAI_SECONDES)
            try:
                dialogue.taper(avant)
                dialogue.attendre("+\nVous choisissez: ")
                for fichier in tables:
                    changer(os.path.join(travail, "donnee", fichier))
                changes = outils_essai.contenus(travail)
                dialogue.taper(apres)
                statut, sortie, erreurs = dialogue.finir()
            finally:
                dialogue.arreter()
            donnee = outils_essai.contenus(travail)
        finally:
            shutil.rmtree(travail)
        for fichier, table in tables.items():
            voulu = changes[fichier] if refuse else table + restes[fichier]
            if donnee.get(fichier) != voulu:
                problemes.append(f"{nom}: {fichier} is {donnee.get(fichier, '')[:200]!r}..., "
                                 f"expected {voulu[:200]!r}...")
        if sorted(donnee) != ["articles.txt", "client.txt", "mdp.txt"]:
            problemes.append(f"{nom}: donnee/ holds {sorted(donnee)}")
        attendues = erreurs_refus.encode() if refuse else b""
        if erreurs != attendues or statut != 0 or not sortie.decode().endswith(
                fin_refus if refuse else fin):
            problemes.append(f"{nom}: status {statut}, stderr {erreurs!r}, stdout ends {sortie[-100:]!r}")
    return problemes


def monter_tmpfs(taille, prefixe, quoi):
    """A new folder holding donnee/, a tmpfs of `taille` mounted there (as root); returns both.
    The check is skipped, said as `quoi`, where no tmpfs can be mounted."""
    if os.geteuid() != 0 or shutil.which("mount") is None:
        outils_essai.ignorer(f"{quoi}: needs root to mount a tmpfs")
    travail = tempfile.mkdtemp(prefix=prefixe)
    donnee = os.path.join(travail, "donnee")
    os.mkdir(donnee)
    monte = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={taille}", "tmpfs", donnee],
                           capture_output=True)
    if monte.returncode != 0:
        shutil.rmtree(travail)
        outils_essai.ignorer(f"{quoi}: mount refused ({monte.stderr[-100:]!r})")
    return travail, donnee


def disque_plein(programme):
    """donnee/ on a tmpfs filled to the last byte: the quit fails and asks; space is freed while
    it waits, and the try again saves both tables."""
    travail, donnee = monter_tmpfs("256k", "boutique-plein-", "full disk")
    problemes = []
    try:
        for nom, texte in {"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": MDP}.items():
            with open(os.path.join(donnee, nom), "w") as f:
                f.write(texte)
        remplissage = os.path.join(travail, "donnee", "remplissage")
        descripteur = os.open(remplissage, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(descripteur, b"x" * 4096) > 0:
                pass
        except OSError:
            pass
        os.close(descripteur)
        dialogue = outils_essai.Dialogue(programme, travail, DELAI_SECONDES)
        try:
            dialogue.taper(b"1\nboutique\n8\n7\n12\n")
            dialogue.attendre(outils_essai.QUESTION_RESPONSABLE)
            os.remove(remplissage)
            dialogue.taper(b"0\n")
            statut, sortie, erreurs = dialogue.finir()
        finally:
            dialogue.arreter()
        trouve = outils_essai.instantane(donnee)
        espace = os.strerror(28)  # ENOSPC
        if erreurs.decode() != f"\n Problème ouverture ficher\nfopen: {espace}\n":
            problemes.append(f"full disk: stderr {erreurs!r}")
        if statut != 0 or not sortie.decode().endswith(
                outils_essai.QUESTION_RESPONSABLE + ARTICLES_SAUVES + CLIENTS_SAUVES_TEXTE + AU_REVOIR):
            problemes.append(f"full disk: status {statut}, stdout ends {sortie[-160:]!r}")
        if trouve.get("client.txt") != ("file", CLIENTS_SAUVES + "7 0.00 0\n"):
            problemes.append(f"full disk: donnee/ is {trouve!r}")
    finally:
        subprocess.run(["umount", donnee], capture_output=True)
        shutil.rmtree(travail)
    return problemes


def dossier_a_la_place(programme):
    """A folder in a table file's place reads as an empty table. At the manager's quit its save
    fails and the question is asked; a try while the folder is there fails again and asks again,
    and once the folder is moved away the try saves the table, the work of the session with it.
    (The customer's session does not open on an empty client table.)"""
    problemes = []
    for fichier in ("articles.txt", "client.txt"):
        donnees = {"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": MDP}
        del donnees[fichier]
        travail = creer_dossier(donnees)
        nom = f"a folder as {fichier}"
        dossier = os.path.join(travail, "donnee", fichier)
        os.mkdir(dossier)
        with open(os.path.join(dossier, "dedans"), "w") as f:
            f.write("1 2 0\n")
        try:
            dialogue = outils_essai.Dialogue(programme, travail, DELAI_SECONDES)
            try:
                # An article and a client added, then the quit.
                dialogue.taper(b"1\nboutique\n5\n55\n1\n1\n1\n8\n7\n12\n")
                dialogue.attendre(outils_essai.QUESTION_RESPONSABLE)
                dialogue.taper(b"0\n")
                dialogue.attendre(outils_essai.QUESTION_RESPONSABLE * 2)
                os.rename(dossier, os.path.join(travail, "ailleurs"))
                dialogue.taper(b"0\n")
                statut, sortie, erreurs = dialogue.finir()
            finally:
                dialogue.arreter()
            donnee = outils_essai.contenus(travail)
            deplace = os.listdir(os.path.join(travail, "ailleurs"))
        except AssertionError as erreur:
            problemes.append(f"{nom}: {erreur}")
            continue
        finally:
            shutil.rmtree(travail)
        article = "\t 55\t  1.00\t 1.00\t 1.00\n"
        if fichier == "articles.txt":
            attendus = {"articles.txt": article, "client.txt": CLIENTS_SAUVES + "7 0.00 0\n"}
            erreur = "\n Problème ouverture ficher\n"
            fin = (CLIENTS_SAUVES_TEXTE + outils_essai.QUESTION_RESPONSABLE * 2 + ARTICLES_SAUVES +
                   AU_REVOIR)
        else:
            attendus = {"articles.txt": ARTICLES + article, "client.txt": "7 0.00 0\n"}
            erreur = "fopen: Is a directory\n"
            fin = (ARTICLES_SAUVES + outils_essai.QUESTION_RESPONSABLE * 2 + CLIENTS_SAUVES_TEXTE +
                   AU_REVOIR)
        for nom_fichier, texte in attendus.items():
            if donnee.get(nom_fichier) != texte:
                problemes.append(f"{nom}: {nom_fichier} is {donnee.get(nom_fichier)!r}, "
                                 f"expected {texte!r}")
        if erreurs.decode() != erreur * 2 or statut != 0 or not sortie.decode().endswith(
                "Vous choisissez: " + fin):
            problemes.append(f"{nom}: status {statut}, stderr {erreurs!r}, "
                             f"stdout ends {sortie[-300:]!r}")
        if deplace != ["dedans"]:
            problemes.append(f"{nom}: the folder moved away holds {deplace!r}")
    return problemes


def fichier_creux_disque_petit(programme):
    """A client file of 64 MB, its rest all NUL bytes and held by no block (a sparse file), on a
    file system of 96 MB (a tmpfs, as root): the session starts and runs without a block of the
    file system used, where a copy of the rest would take 64 MB of it; the save then writes the
    table and the rest as they were."""
    travail, donnee = monter_tmpfs("96m", "boutique-creux-", "sparse file")
    taille = 64 << 20
    problemes = []
    try:
        for nom, texte in {"articles.txt": ARTICLES, "mdp.txt": MDP}.items():
            with open(os.path.join(donnee, nom), "w") as f:
                f.write(texte)
        client = os.path.join(donnee, "client.txt")
        with open(client, "w") as f:
            f.write(CLIENTS)
        os.truncate(client, taille)
        libre = os.statvfs(donnee).f_bfree
        dialogue = outils_essai.Dialogue(programme, travail, DELAI_SECONDES)
        try:
            dialogue.taper(b"2\n2\n0\n0\n0\n")
            dialogue.attendre("Vous choisissez: ")
            pendant = os.statvfs(donnee).f_bfree
            dialogue.taper(b"9\n")
            statut, sortie, erreurs = dialogue.finir()
        finally:
            dialogue.arreter()
        if pendant != libre:
            problemes.append(f"sparse file: {libre - pendant} blocks used during the session")
        if sorted(os.listdir(donnee)) != ["articles.txt", "client.txt", "mdp.txt"]:
            problemes.append(f"sparse file: donnee/ holds {sorted(os.listdir(donnee))}")
        with open(client, "rb") as f:
            sauve = f.read()
        voulu = CLIENTS_SAUVES.encode() + b"\0" * (taille - len(CLIENTS))
        if sauve != voulu:
            problemes.append(f"sparse file: client.txt is {sauve[:40]!r}... of {len(sauve)} bytes")
        if erreurs or statut != 0 or not sortie.decode().endswith(AU_REVOIR):
            problemes.append(f"sparse file: status {statut}, stderr {erreurs!r}, "
                             f"stdout ends {sortie[-160:]!r}")
    except AssertionError as erreur:
        problemes.append(f"sparse file: {erreur}")
    finally:
        subprocess.run(["umount", donnee], capture_output=True)
        shutil.rmtree(travail)
    return problemes


def main():
    return outils_essai.verifier("sauvegarde_fichiers", __doc__.splitlines()[0], (
        lien_suivi, pas_un_fichier, lien_vers_un_peripherique, temporaire_perime, sauvegardes_tuees, durable, limite_de_taille,
        proprietaires, lien_vers_fichier_absent, synchro_dossier_echoue, sortie_rompue,
        reste_fige_au_chargement, disque_plein, dossier_a_la_place, fichier_creux_disque_petit,
    ))


if __name__ == "__main__":
    sys.exit(main())
