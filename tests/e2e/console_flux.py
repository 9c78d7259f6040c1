#!/usr/bin/env python3
"""Checks of boutique that the case folders cannot express.

- Every prompt is on the terminal before the program waits for the answer: the dialogue types
  each answer only once its prompt has arrived. What the program said before a session's load
  is out before it opens the data files (a FIFO there waits for a writer).
- Standard output and standard error, sent into one pipe, come out in the order in which their
  texts were produced.
- Standard output going to a file is written in large blocks, not one block per few texts
  (checked with strace where it is available).
- A save that the system refuses (here: a file size limit of 0 bytes) leaves the client file as
  it was, leaves no temporary file, and reports "fopen: " with the system's reason.
- Two runs that share one input file, `{ boutique; boutique; } < file`, each take their own
  session: the first gives back what it read ahead and did not use.
- A non-blocking standard input with nothing to read yet is waited on, not taken for its end,
  and without using the processor; a non-blocking standard output that is full is waited on
  until every byte is written.
- A read of standard input interrupted by a stop and a continue (a socket with a receive
  timeout, whose reads Linux does not restart) is read again, not taken for the end.
- Table files that exist but may not be read are never replaced by the manager's quit.
- A client file made read-only is not replaced for a user who may not write it (run as the
  unprivileged user "nobody" where the tests run as root).
"""

import fcntl
import os
import resource
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

import outils_essai

DELAI_SECONDES = 10

CHOIX = (
    "Choix de l'interface: \n1. Interface 'responsable': Pour les responsables\n"
    "2. Interface 'Client'     : Pour les clients\nVous choisissez l'interface n°: "
)
CLIENT = "Vous avez choisi l'interface client.\n"
NUMERO = "Veuillez saisir votre numéro de client : "
ERREUR_NUMERO = "ERREUR : Veuillez entrer un numéro de client valide : "
ERREUR_ENTIER = "Erreur de saisie, veuillez recommencer : "
QUESTION_BUDGET = "Voulez-vous définir un budget à ne pas dépasser ? (1 pour Oui, 0 pour Non) : "
BUDGET = "Entrez le budget à ne pas dépasser : "
VOLUME = "Veuillez saisir la taille disponible du véhicule (en litres) : "
CHARGE = "Veuillez saisir la charge maximale autorisée (en kg) : "
ERREUR_REEL = "ERREUR : Veuillez entrer une valeur valide (entier positif) : "
FIN_MENU = "+" + "-" * 64 + "+\nVous choisissez: "
ERREUR_MENU = "ERREUR : Veuillez entrer un choix valide : "
SUSPENDU = (
    "Prix total à payer: 0.00 euros\n"
    "Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n"
)
AU_REVOIR = "Au revoir !\n"

ARTICLES = "\t 11\t  1.25\t 2.00\t 3.50\n"
CLIENTS = "1 5 0\n2   3.5 1\n"  # a save would rewrite it


def creer_dossier(fichiers):
    return outils_essai.creer(fichiers, "boutique-flux-")


def dialogue(programme):
    """Types each answer only after the text ending with its prompt has arrived."""
    etapes = [
        (CHOIX, "2\n"),
        (CLIENT + NUMERO, "9\n"),
        (ERREUR_NUMERO, "2\n"),
        (QUESTION_BUDGET, "1\n"),
        (BUDGET, "12.5\n"),
        (VOLUME, "3\n"),
        (CHARGE, "4\n"),
        (FIN_MENU, "7\n"),
        (ERREUR_MENU, "9\n"),
    ]
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    problemes = []
    processus = subprocess.Popen(
        [programme], cwd=travail, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE
    )
    try:
        sortie = b""
        for invite, reponse in etapes:
            voulu = invite.encode()
            echeance = time.monotonic() + DELAI_SECONDES
            while not sortie.endswith(voulu):
                restant = echeance - time.monotonic()
                prets, _, _ = select.select([processus.stdout], [], [], max(restant, 0))
                if not prets:
                    problemes.append(f"prompt not shown before the wait: {invite!r}; got {sortie[-120:]!r}")
                    return problemes
                morceau = os.read(processus.stdout.fileno(), 65536)
                if not morceau:
                    problemes.append(f"output ended before the prompt {invite!r}")
                    return problemes
                sortie += morceau
            processus.stdin.write(reponse.encode())
            processus.stdin.flush()
        processus.stdin.close()
        reste = processus.stdout.read()
        processus.wait(DELAI_SECONDES)
        queue = (
            "Prix total à payer: 0.00 euros\nBudget : 12.50 euros\n"
            "Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n" + AU_REVOIR
        )
        if reste.decode() != queue:
            problemes.append(f"checkout: {reste.decode()!r}, expected {queue!r}")
        if processus.returncode != 0:
            problemes.append(f"dialogue: exit status {processus.returncode}")
    finally:
        if processus.poll() is None:
            processus.kill()
            processus.wait()
        shutil.rmtree(travail)
    return problemes


def ordre_melange(programme):
    """Both streams into one pipe: each error text sits between the prompts around it."""
    problemes = []
    runs = [
        (
            "the readers' error texts",
            {"articles.txt": ARTICLES, "client.txt": CLIENTS},
            "2\nabc\n-4\n2\n0\n-1\nnan\n3\n4\n9\n",
            CHOIX + CLIENT + NUMERO + ERREUR_ENTIER * 2 + QUESTION_BUDGET + VOLUME + ERREUR_REEL * 2 + CHARGE,
        ),
        (
            "the loaders' reports",
            {"client.txt": CLIENTS},
            "x\n2\n",
            CHOIX
            + "ERREUR : Veuillez entrer un choix valide (1 ou 2) : Vous choisissez l'interface n°: "
            + CLIENT
            + "fopen: No such file or directory\n"
            + NUMERO
            + "\n",
        ),
    ]
    for etiquette, fichiers, tape, debut in runs:
        travail = creer_dossier(fichiers)
        try:
            resultat = subprocess.run(
                [programme],
                cwd=travail,
                input=tape.encode(),
                stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT,
                timeout=DELAI_SECONDES,
            )
        finally:
            shutil.rmtree(travail)
        texte = resultat.stdout.decode()
        if not texte.startswith(debut):
            problemes.append(f"order of {etiquette}: {texte[: len(debut) + 40]!r}, expected {debut!r}")
    return problemes


def sauvegarde_refusee(programme):
    """No file may grow beyond 0 bytes: the save's write fails with EFBIG."""

    def aucun_fichier_ne_grandit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

    fichiers = {"articles.txt": ARTICLES, "client.txt": CLIENTS}
    travail = creer_dossier(fichiers)
    try:
        resultat = subprocess.run(
            [programme],
            cwd=travail,
            input=b"2\n2\n0\n0\n0\n9\n0\n",
            capture_output=True,
            timeout=DELAI_SECONDES,
            preexec_fn=aucun_fichier_ne_grandit,
        )
        final = outils_essai.contenus(travail)
    finally:
        shutil.rmtree(travail)
    problemes = []
    raison = os.strerror(27)  # EFBIG
    if resultat.stderr.decode() != f"fopen: {raison}\n":
        problemes.append(f"refused save: stderr {resultat.stderr!r}")
    if not resultat.stdout.decode().endswith(FIN_MENU + SUSPENDU + outils_essai.QUESTION_CLIENT + AU_REVOIR):
        problemes.append(f"refused save: stdout ends {resultat.stdout[-200:]!r}")
    if final != fichiers:
        problemes.append(f"refused save: donnee/ is {final!r}, expected {fichiers!r}")
    if resultat.returncode != 0:
        problemes.append(f"refused save: exit status {resultat.returncode}")
    return problemes


def comme_autre_utilisateur(programme, travail):
    """The command that runs the program as "nobody" in `work`, which is given to that user;
    None when the tests may not change users. As root, every file is readable."""
    setpriv = shutil.which("setpriv")
    if os.geteuid() != 0:
        return [programme]
    if setpriv is None:
        return None
    copie = os.path.join(travail, "boutique")
    shutil.copy(programme, copie)  # the build folder may not be open to other users
    for racine, dossiers, noms in os.walk(travail):
        for nom in dossiers + noms:
            os.chown(os.path.join(racine, nom), 65534, 65534)
    os.chown(travail, 65534, 65534)
    return [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", copie]


def fichier_lecture_seule(programme):
    """A read-only client file is refused as opening it for writing would be (run as "nobody"
    when the tests run as root, who may write any file)."""
    fichiers = {"articles.txt": ARTICLES, "client.txt": CLIENTS}
    travail = creer_dossier(fichiers)
    try:
        os.chmod(os.path.join(travail, "donnee", "client.txt"), 0o444)
        commande = comme_autre_utilisateur(programme, travail)
        if commande is None:
            outils_essai.ignorer("read-only file: needs setpriv to run as another user")
        resultat = subprocess.run(
            commande,
            cwd=travail,
            input=b"2\n2\n0\n0\n0\n9\n0\n",
            capture_output=True,
            timeout=DELAI_SECONDES,
        )
        final = outils_essai.contenus(travail)
    finally:
        shutil.rmtree(travail)
    problemes = []
    if resultat.stderr.decode() != f"fopen: {os.strerror(13)}\n":  # EACCES
        problemes.append(f"read-only file: stderr {resultat.stderr!r}")
    if final != fichiers:
        problemes.append(f"read-only file: donnee/ is {final!r}, expected {fichiers!r}")
    return problemes


def blocs_de_sortie(programme):
    """A long session with its input and output in files: few, large writes to the output."""
    strace = shutil.which("strace")
    if strace is None:
        outils_essai.ignorer("output blocks: strace not found")
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        with open(os.path.join(travail, "input"), "w") as f:
            f.write("2\n2\n0\n0\n0\n" + "2\n0\n" * 3000 + "9\n")
        trace = os.path.join(travail, "trace")
        # The leak checker cannot run under a tracer; the other runs keep it.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        with open(os.path.join(travail, "input"), "rb") as tape, open(
            os.path.join(travail, "output"), "wb"
        ) as sortie:
            resultat = subprocess.run(
                [strace, "-e", "trace=write", "-e", "signal=none", "-o", trace, programme],
                cwd=travail,
                stdin=tape,
                stdout=sortie,
                stderr=subprocess.PIPE,
                env=env,
                timeout=60,
            )
        if resultat.returncode != 0 or not os.path.exists(trace):
            outils_essai.ignorer(f"output blocks: strace could not trace ({resultat.stderr[-200:]!r})")
        taille = os.path.getsize(os.path.join(travail, "output"))
        with open(trace) as f:
            ecritures = sum(1 for ligne in f if ligne.startswith("write(1,"))
    finally:
        shutil.rmtree(travail)
    # Blocks of 32 KiB or more on average; the session reads more than 6000 values.
    if ecritures > taille // 32768 + 2:
        return [f"output blocks: {ecritures} writes for {taille} bytes"]
    return []


def tables_illisibles(programme):
    """Tables that exist but may not be read: the session works on empty tables, and the
    manager's quit replaces neither file. Such a table is refused at every save, so its error is
    written once and the quit asks to try again only for a table whose save may still succeed,
    and then tries that one alone."""
    raison = os.strerror(13)  # EACCES
    ouverture = f"fopen: {raison}\n"
    ficher = "\n Problème ouverture ficher\n"
    question = outils_essai.QUESTION_RESPONSABLE
    cas = [
        # label, mode of articles.txt, of client.txt, typed, stderr, end of stdout
        ("both unreadable", 0o200, 0o200, b"1\nboutique\n4\n12\n",
         ouverture * 2 + ficher + ouverture, FIN_MENU + "Au revoir !\n"),
        ("the catalogue unreadable, the clients saved", 0o200, 0o600, b"1\nboutique\n12\n",
         ouverture + ficher, FIN_MENU + "Sauvegarde des clients effectuée.\nAu revoir !\n"),
        ("the catalogue unreadable, the clients' save refused", 0o200, 0o400,
         b"1\nboutique\n12\n0\n1\n", ouverture + ficher + ouverture * 2,
         FIN_MENU + question * 2 + "Au revoir !\n"),
    ]
    problemes = []
    for etiquette, mode_articles, mode_clients, tape, erreurs, fin in cas:
        fichiers = {"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": "erxwltxh 3"}
        travail = creer_dossier(fichiers)
        try:
            commande = comme_autre_utilisateur(programme, travail)
            if commande is None:
                outils_essai.ignorer("unreadable tables: needs setpriv to run as another user")
            os.chmod(os.path.join(travail, "donnee", "articles.txt"), mode_articles)
            os.chmod(os.path.join(travail, "donnee", "client.txt"), mode_clients)
            resultat = subprocess.run(commande, cwd=travail, input=tape, capture_output=True,
                                      timeout=DELAI_SECONDES)
            for nom in ("articles.txt", "client.txt"):
                os.chmod(os.path.join(travail, "donnee", nom), 0o600)
            final = outils_essai.contenus(travail)
        finally:
            shutil.rmtree(travail)
        sortie = resultat.stdout.decode()
        if resultat.stderr.decode() != erreurs:
            problemes.append(f"{etiquette}: stderr {resultat.stderr!r}, expected {erreurs!r}")
        if not sortie.endswith(fin) or sortie.endswith(question + fin):
            problemes.append(f"{etiquette}: stdout ends {resultat.stdout[-300:]!r}")
        if mode_articles == mode_clients and "\t Liste des clients\n\t NumClient\t Cagnotte\t Etat\n\t Fin de la liste !\n" not in sortie:
            problemes.append(f"{etiquette}: the client table is not empty: {sortie[-600:]!r}")
        sauves = dict(fichiers)
        if mode_clients == 0o600:
            sauves["client.txt"] = "1 5.00 0\n2 3.50 1\n"
        if final != sauves:
            problemes.append(f"{etiquette}: donnee/ is {final!r}, expected {sauves!r}")
    return problemes


def sortie_avant_ouverture(programme):
    """A FIFO in a data file's place: opening it waits for a writer. What the program said
    before it opens the file is on standard output while it waits (the choice of interface and
    the login's prompt before the password file, the login's banner before the catalogue), and
    the session goes on once the FIFO is written."""
    banniere = "|| Mot de passe correct, bienvenue patron ! ||\n" + "+" + "-" * 44 + "+\n"
    cas = [
        # label, the file in a FIFO, its content, typed before, shown, typed after, then shown
        ("customer", "articles.txt", ARTICLES, b"2\n", "Vous avez choisi l'interface client.\n",
         b"1\n0\n0\n0\n2\n9\n0\n", "\t 11\t  1.25\t  2.00\t  3.50\n"),
        ("manager", "articles.txt", ARTICLES, b"1\nboutique\n", banniere, b"1\n",
         "\t 11\t  1.25\t  2.00\t  3.50\n"),
        ("login", "mdp.txt", "erxwltxh 3", b"1\nboutique\n",
         "Vous avez choisi l'interface responsable.\nEntrer le mot de passe responsable : ", b"4\n",
         banniere),
    ]
    problemes = []
    for etiquette, nom, contenu, avant, montre, apres, liste in cas:
        fichiers = {"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": "erxwltxh 3"}
        del fichiers[nom]
        travail = creer_dossier(fichiers)
        try:
            tube = os.path.join(travail, "donnee", nom)
            os.mkfifo(tube)
            dialogue = outils_essai.Dialogue(programme, travail, DELAI_SECONDES)
            try:
                dialogue.taper(avant)
                dialogue.attendre(montre)
                outils_essai.ecrire_quand_ouvert(tube, contenu.encode())
                dialogue.taper(apres)
                statut, sortie, erreurs = dialogue.finir()
            except AssertionError as erreur:
                problemes.append(f"FIFO, {etiquette}: {erreur}")
                continue
            finally:
                dialogue.arreter()
        finally:
            shutil.rmtree(travail)
        if statut != 0 or erreurs or liste not in sortie.decode():
            problemes.append(f"FIFO, {etiquette}: status {statut}, stderr {erreurs!r}, "
                             f"stdout ends {sortie[-200:]!r}")
    return problemes


def lancer_seul(programme, travail, tape):
    resultat = outils_essai.lancer(programme, travail, tape)
    return resultat.stdout, resultat.stderr


def entree_partagee(programme):
    """Two sessions in one file, run one after the other on the same descriptor."""
    premiere = b"2\n1\n0\n5\n5\n3\n11\n2\n9\n0\n"
    seconde = b"2\n1\n0\n5\n5\n9\n1\n0.5\n0\n"
    fichiers = {"articles.txt": ARTICLES, "client.txt": CLIENTS}
    seul = creer_dossier(fichiers)
    ensemble = creer_dossier(fichiers)
    try:
        sortie1, erreurs1 = lancer_seul(programme, seul, premiere)
        sortie2, erreurs2 = lancer_seul(programme, seul, seconde)
        with open(os.path.join(ensemble, "input"), "wb") as f:
            f.write(premiere + seconde)
        with open(os.path.join(ensemble, "input"), "rb") as tape:
            resultat = subprocess.run(["sh", "-c", '"$0"; "$0"', programme], cwd=ensemble,
                                    stdin=tape, capture_output=True, timeout=DELAI_SECONDES)
        problemes = []
        if resultat.stdout != sortie1 + sortie2 or resultat.stderr != erreurs1 + erreurs2:
            problemes.append(f"shared input: {resultat.stdout[-300:]!r}, expected {(sortie1 + sortie2)[-300:]!r}")
        if outils_essai.contenus(ensemble) != outils_essai.contenus(seul):
            problemes.append(f"shared input: donnee/ is {outils_essai.contenus(ensemble)!r}, expected {outils_essai.contenus(seul)!r}")
    finally:
        shutil.rmtree(seul)
        shutil.rmtree(ensemble)
    return problemes


def session_apres_une_pause(programme, travail, tape, non_bloquante):
    """The session `tape` typed after a pause of a second into a pipe, non-blocking or not;
    returns what it printed and the processor time it took."""
    lecture, ecriture = os.pipe()
    if non_bloquante:
        fcntl.fcntl(lecture, fcntl.F_SETFL, fcntl.fcntl(lecture, fcntl.F_GETFL) | os.O_NONBLOCK)
    processus = subprocess.Popen([programme], cwd=travail, stdin=lecture, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
    os.close(lecture)
    time.sleep(1.0)
    try:
        os.write(ecriture, tape)
    except BrokenPipeError:
        pass  # the program did not wait: what it printed says so
    os.close(ecriture)
    sortie = processus.stdout.read()
    processus.stderr.read()
    _, _, usage = os.wait4(processus.pid, 0)
    processus.returncode = 0
    return sortie, usage.ru_utime + usage.ru_stime


def entree_non_bloquante(programme):
    """Standard input set to O_NONBLOCK, its answers arriving after a pause, which the program
    spends waiting, not spinning: it takes no more processor than the same session on a blocking
    input, run beside it (a ratio, which a loaded machine leaves as it is)."""
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    tape = b"2\n2\n0\n0\n0\n9\n"
    try:
        attendu, _ = lancer_seul(programme, travail, tape)
        _, reference = session_apres_une_pause(programme, travail, tape, False)
        sortie, temps = session_apres_une_pause(programme, travail, tape, True)
    finally:
        shutil.rmtree(travail)
    problemes = []
    if sortie != attendu:
        problemes.append(f"non-blocking input: {sortie[-200:]!r}, expected {attendu[-200:]!r}")
    # A program spinning through the pause takes the whole second; waiting, a few milliseconds,
    # as the blocking run does. A clock tick either way is no spin.
    if temps > 5 * reference + 0.05:
        problemes.append(f"non-blocking input: {temps:.3f} s of processor for a second of waiting, "
                         f"{reference:.3f} s on a blocking input")
    return problemes


def sortie_non_bloquante(programme):
    """Standard output set to O_NONBLOCK, a pipe read only after a pause: the listings that fill
    it are written whole once the reader comes."""
    articles = "".join(f"\t {r}\t  1.00\t 2.00\t 3.00\n" for r in range(1, 101))
    travail = creer_dossier({"articles.txt": articles, "client.txt": CLIENTS})
    tape = b"2\n2\n0\n0\n0\n" + b"2\n" * 80 + b"9\n"
    try:
        attendu, _ = lancer_seul(programme, travail, tape)
        lecture, ecriture = os.pipe()
        fcntl.fcntl(ecriture, fcntl.F_SETFL, fcntl.fcntl(ecriture, fcntl.F_GETFL) | os.O_NONBLOCK)
        processus = subprocess.Popen([programme], cwd=travail, stdin=subprocess.PIPE, stdout=ecriture,
                                   stderr=subprocess.PIPE)
        os.close(ecriture)
        processus.stdin.write(tape)
        processus.stdin.close()
        time.sleep(0.5)
        sortie = b""
        while True:
            morceau = os.read(lecture, 65536)
            if not morceau:
                break
            sortie += morceau
        os.close(lecture)
        processus.wait(DELAI_SECONDES)
    finally:
        shutil.rmtree(travail)
    if len(attendu) < 200000 or sortie != attendu:
        return [f"non-blocking output: {len(sortie)} bytes, expected {len(attendu)}"]
    return []


def lecture_interrompue(programme):
    """Standard input is a socket with a receive timeout; the program is stopped and continued
    while it waits for its first answer, which comes later."""
    travail = creer_dossier({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    tape = b"2\n2\n0\n0\n0\n9\n"
    try:
        attendu, _ = lancer_seul(programme, travail, tape)
        notre, leur = socket.socketpair()
        leur.setsockopt(socket.SOL_SOCKET, socket.SO_RCVTIMEO, struct.pack("ll", 2, 0))
        processus = subprocess.Popen([programme], cwd=travail, stdin=leur, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        leur.close()
        sortie = b""
        while not sortie.endswith(CHOIX.encode()):
            sortie += os.read(processus.stdout.fileno(), 65536)
        time.sleep(0.2)
        processus.send_signal(signal.SIGSTOP)
        time.sleep(0.2)
        processus.send_signal(signal.SIGCONT)
        time.sleep(0.3)
        try:
            notre.sendall(tape)
            notre.shutdown(socket.SHUT_WR)
        except BrokenPipeError:
            pass  # the program took the interruption for the end: what it printed says so
        sortie += processus.stdout.read()
        processus.wait(DELAI_SECONDES)
        notre.close()
    finally:
        shutil.rmtree(travail)
    if sortie != attendu:
        return [f"interrupted read: {sortie[-200:]!r}, expected {attendu[-200:]!r}"]
    return []


def main():
    return outils_essai.verifier("console_flux", __doc__.splitlines()[0], (
        dialogue, ordre_melange, blocs_de_sortie, sauvegarde_refusee, fichier_lecture_seule,
        entree_partagee, tables_illisibles, entree_non_bloquante, sortie_non_bloquante,
        lecture_interrompue, sortie_avant_ouverture,
    ))


if __name__ == "__main__":
    sys.exit(main())
