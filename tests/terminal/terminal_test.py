#!/usr/bin/env python3
"""Runs boutique in a real terminal (tmux), types sessions and reads the screen.

For every step the expected prompt must be on screen, at the cursor's line, before the answer
is typed: a prompt that stayed in a buffer would never show. Accented texts must show as the
letters they are. Ctrl-D at a prompt must end the program at once, the shell's prompt then
starting on a new line. A password typed at the login or at the change screen never shows, and
the terminal's echo is on again once it is read, after Ctrl-D and Ctrl-C at its prompt, while
the program is stopped by Ctrl-Z, and after any signal that ends it (on a pseudo-terminal the test
holds). Continued after a stop, by SIGTSTP even right as the echo goes off or by SIGSTOP with the
echo turned on meanwhile, the login hides the password again. What was typed ahead of the login is
kept; what was typed with boutique-init's confirmation, hidden, is dropped before the shell reads
the terminal again. Every program a check started ends with it.

Usage: terminal_test.py --program PATH --init PATH --data DIR   (DIR holds the demo donnee/ files)
"""

import argparse
import contextlib
import fcntl
import os
import pty
import resource
import select
import signal
import shutil
import struct
import subprocess
import sys
import termios
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import outils_essai  # noqa: E402

INVITE_SHELL = "PRET$ "
# How long a check waits for what it expects: a screen, a state. Each wait polls, so a passing
# check takes what the program takes, and a failing one fails within this.
DELAI_SECONDES = 5


def descendants(pid):
    """The processes under `pid`, children first, from /proc."""
    enfants = {}
    for entree in os.listdir("/proc"):
        if entree.isdigit():
            try:
                with open(f"/proc/{entree}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            enfants.setdefault(parent, []).append(int(entree))
    trouves, a_voir = [], [pid]
    while a_voir:
        for enfant in enfants.get(a_voir.pop(), []):
            trouves.append(enfant)
            a_voir.append(enfant)
    return trouves


class Terminal:
    """A shell in a terminal of a tmux server of its own, which fermer ends with every program
    started in it, even one that ignores the SIGHUP of a closing terminal."""

    compteur = 0

    def __init__(self, dossier_de_travail):
        Terminal.compteur += 1
        self.nom = f"boutique-{os.getpid()}-{Terminal.compteur}"
        self.env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TERM="xterm-256color")
        self.shell = None
        self.tmux("new-session", "-d", "-s", self.nom, "-x", "160", "-y", "50", "-c", dossier_de_travail,
                  f"env PS1='{INVITE_SHELL}' bash --norc --noprofile")
        self.shell = int(self.tmux("display-message", "-p", "-t", self.nom, "#{pane_pid}"))
        self.tty = self.tmux("display-message", "-p", "-t", self.nom, "#{pane_tty}").strip()
        self.attendre(lambda ecran: ecran.rstrip().endswith(INVITE_SHELL.rstrip()),
                      "the shell prompt")

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-L", self.nom, "-u", *arguments], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def echo_du_terminal(self):
        """Whether the terminal echoes now, read from its device as the program set it."""
        descripteur = os.open(self.tty, os.O_RDONLY | os.O_NOCTTY)
        try:
            return bool(termios.tcgetattr(descripteur)[3] & termios.ECHO)
        finally:
            os.close(descripteur)

    def ecran(self):
        return self.tmux("capture-pane", "-p", "-J", "-t", self.nom)

    def historique(self):
        """Everything the terminal showed, the lines scrolled off included."""
        return self.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", self.nom)

    def ligne_du_curseur(self):
        rangee = int(self.tmux("display-message", "-p", "-t", self.nom, "#{cursor_y}"))
        return self.tmux("capture-pane", "-p", "-t", self.nom).split("\n")[rangee]

    def attendre(self, condition, quoi):
        echeance = time.monotonic() + DELAI_SECONDES
        while time.monotonic() < echeance:
            if condition(self.ecran()):
                return
            time.sleep(0.05)
        raise AssertionError(f"never on screen: {quoi}\n--- screen ---\n{self.ecran()}")

    def attendre_invite(self, invite):
        echeance = time.monotonic() + DELAI_SECONDES
        while time.monotonic() < echeance:
            if self.ligne_du_curseur().rstrip().endswith(invite.rstrip()):
                return
            time.sleep(0.05)
        raise AssertionError(f"prompt not at the cursor: {invite!r}\n--- screen ---\n"
                             f"{self.ecran()}")

    def taper(self, texte):
        self.tmux("send-keys", "-t", self.nom, "-l", texte)
        self.tmux("send-keys", "-t", self.nom, "Enter")

    def ctrl_d(self):
        self.tmux("send-keys", "-t", self.nom, "C-d")

    def touche(self, touche):
        self.tmux("send-keys", "-t", self.nom, touche)

    def echo_actif(self):
        """Asks the shell whether the terminal echoes (stty), once the shell has the prompt."""
        self.attendre_invite(INVITE_SHELL)
        self.tmux("send-keys", "-t", self.nom,
                  "clear; stty -a | tr ' ' '\\n' | grep -x -- '-*echo'", "Enter")

        def reponse(ecran):
            lignes = [ligne.strip() for ligne in ecran.strip().split("\n")]
            return lignes[0] if len(lignes) == 2 and lignes[1] == INVITE_SHELL.strip() else None

        self.attendre(lambda ecran: reponse(ecran) in ("echo", "-echo"), "the stty answer")
        return reponse(self.ecran()) == "echo"

    def fermer(self):
        if self.shell is not None:
            for pid in descendants(self.shell) + [self.shell]:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)
        subprocess.run(["tmux", "-L", self.nom, "kill-server"], env=self.env, capture_output=True)


def session(programme, donnees, etapes, nom):
    """Types each answer once its prompt is at the cursor; None as answer means Ctrl-D."""
    with tempfile.TemporaryDirectory(prefix="boutique-tty-") as travail:
        shutil.copytree(donnees, os.path.join(travail, "donnee"))
        avant = {n: open(os.path.join(travail, "donnee", n), "rb").read()
                  for n in os.listdir(os.path.join(travail, "donnee"))}
        terminal = Terminal(travail)
        try:
            terminal.taper(programme)
            for invite, reponse, montres in etapes:
                terminal.attendre_invite(invite)
                for texte in montres:
                    if texte not in terminal.ecran():
                        raise AssertionError(f"{nom}: not on screen: {texte!r}\n{terminal.ecran()}")
                if reponse is None:
                    terminal.ctrl_d()
                else:
                    terminal.taper(reponse)
            # After Ctrl-D the program has ended: the shell's prompt is alone on a fresh line,
            # right under the line of the prompt that was answered with Ctrl-D.
            terminal.attendre_invite(INVITE_SHELL)
            lignes = terminal.ecran().rstrip("\n").split("\n")
            derniere_invite = etapes[-1][0].rstrip()
            if lignes[-1] != INVITE_SHELL.rstrip() and lignes[-1] != INVITE_SHELL:
                raise AssertionError(f"{nom}: shell prompt not on its own line: {lignes[-1]!r}")
            if not lignes[-2].rstrip().endswith(derniere_invite):
                raise AssertionError(f"{nom}: the line before the shell prompt is {lignes[-2]!r}")
        finally:
            terminal.fermer()
        apres = {n: open(os.path.join(travail, "donnee", n), "rb").read()
                 for n in os.listdir(os.path.join(travail, "donnee"))}
        if avant != apres:
            raise AssertionError(f"{nom}: the data files changed after Ctrl-D")


SESSION_CLIENT = [
    ("Vous choisissez l'interface n°: ", "2",
     ["1. Interface 'responsable': Pour les responsables"]),
    ("Veuillez saisir votre numéro de client : ", "1", ["Vous avez choisi l'interface client."]),
    ("(1 pour Oui, 0 pour Non) : ", "1", []),
    ("Entrez le budget à ne pas dépasser : ", "50", []),
    ("Veuillez saisir la taille disponible du véhicule (en litres) : ", "100", []),
    ("Veuillez saisir la charge maximale autorisée (en kg) : ", "30", []),
    ("Vous choisissez: ", "3", ["5 : Modifier la quantité d'un article du panier.",
                                "6 : Réinitialiser le panier."]),
    ("Entrez la référence de l'article : ", "101", []),
    ("Entrez la quantité : ", "2", []),
    ("Vous choisissez: ", "1", ["Réf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot",
                                "Cagnotte totale : 13.00 euros"]),
    ("Vous choisissez: ", None, ["Charge Actuelle: 2.40 kg"]),
]

SESSION_RESPONSABLE = [
    ("Vous choisissez l'interface n°: ", "1", []),
    ("Entrer le mot de passe responsable : ", "boutique", ["Vous avez choisi l'interface responsable."]),
    ("Vous choisissez: ", "4", ["|| Mot de passe correct, bienvenue patron ! ||",
                                "9 : Modifier le statut du client"]),
    ("Vous choisissez: ", "9", ["Fin de la liste !"]),
    ("Entrez le numéro du client : ", None, []),
]


# The demo's password file holds "boutique", which the command line shows: this one holds
# "Secret42", enciphered with a shift of 3.
SECRET = "Secret42"
FICHIER_SECRET = "Vhfuhw42 3"
NOUVEAU_SECRET = "Nouveau7"
CONNEXION = "Entrer le mot de passe responsable : "
BANDEAU = "|| Mot de passe correct, bienvenue patron ! ||"


@contextlib.contextmanager
def a_la_connexion(programme, donnees):
    """A shop whose password is SECRET, in a new folder, and the program in a terminal there,
    at the login's prompt; yields the folder and the terminal, closed afterwards."""
    with tempfile.TemporaryDirectory(prefix="boutique-tty-") as travail:
        shutil.copytree(donnees, os.path.join(travail, "donnee"))
        with open(os.path.join(travail, "donnee", "mdp.txt"), "w") as f:
            f.write(FICHIER_SECRET)
        terminal = Terminal(travail)
        try:
            terminal.taper(programme)
            terminal.attendre_invite("Vous choisissez l'interface n°: ")
            terminal.taper("1")
            terminal.attendre_invite(CONNEXION)
            yield travail, terminal
        finally:
            terminal.fermer()


def mots_de_passe_caches(programme, donnees):
    """The passwords of the login and of the change never show; the echo is back for the menu,
    for the shift, and after the program."""
    with a_la_connexion(programme, donnees) as (travail, terminal):
        terminal.taper(SECRET)
        terminal.attendre_invite("Vous choisissez: ")
        terminal.taper("11")
        terminal.attendre(lambda ecran: "Si oui, entrez 0 et sinon entrez 1" in ecran,
                          "the confirmation question")
        terminal.taper("0")
        terminal.attendre(lambda ecran: "SEULEMENT DES LETTRES" in ecran, "the new password prompt")
        terminal.taper(NOUVEAU_SECRET)
        terminal.attendre(lambda ecran: "Veuillez entrer à nouveau le mot de passe." in ecran,
                          "the repetition prompt")
        terminal.taper(NOUVEAU_SECRET)
        terminal.attendre(lambda ecran: "Veuillez entrer le nouveau décalage" in ecran,
                          "the shift question")
        terminal.taper("4")
        terminal.attendre(lambda ecran: "Mot de passe modifié !" in ecran, "the change")
        terminal.attendre_invite("Vous choisissez: ")
        terminal.ctrl_d()
        terminal.attendre_invite(INVITE_SHELL)
        ecran = terminal.historique()
        for secret in (SECRET, NOUVEAU_SECRET):
            if secret in ecran:
                raise AssertionError(f"the password {secret!r} shows:\n{ecran}")
        lignes = ecran.split("\n")
        connexion = next(i for i, ligne in enumerate(lignes) if ligne.rstrip().endswith(CONNEXION.rstrip()))
        if lignes[connexion + 1].rstrip() != "+" + "-" * 44 + "+":
            raise AssertionError(f"the newline after the password does not show:\n{ecran}")
        for montres in ("Vous choisissez: 11", "Si oui, entrez 0 et sinon entrez 1", "\n4\n"):
            if montres not in ecran:
                raise AssertionError(f"not on screen: {montres!r}\n{ecran}")
        if not terminal.echo_actif():
            raise AssertionError("the echo is off after the program")
        with open(os.path.join(travail, "donnee", "mdp.txt")) as f:
            if f.read() != "Rsyziey7 4":
                raise AssertionError("the new password was not stored")


def connexion_quittee(programme, donnees, touche, nom):
    """`key` at the login's prompt: the program ends (Ctrl-D, Ctrl-C) or stops (Ctrl-Z) with the
    echo back; a stopped one, brought back, hides the password again."""
    with a_la_connexion(programme, donnees) as (_, terminal):
        terminal.touche(touche)
        if not terminal.echo_actif():
            raise AssertionError(f"{nom}: the echo is off once the program has left")
        if touche == "C-z":
            (lance,) = descendants(terminal.shell)
            terminal.taper("fg")
            # Going on, then masking again: before the stop ends, the shell's line editing has the
            # echo off too.
            attendre_que(lambda: not arrete(lance) and not terminal.echo_du_terminal(),
                         "the echo off again after fg")
            terminal.taper(SECRET)
            terminal.attendre(lambda ecran: BANDEAU in ecran, "the login after fg")
            if SECRET in terminal.ecran():
                raise AssertionError(f"{nom}: the password shows after fg")
            terminal.attendre_invite("Vous choisissez: ")
            terminal.ctrl_d()
            if not terminal.echo_actif():
                raise AssertionError(f"{nom}: the echo is off after the program")


def drapeaux_echo(fd):
    lflag = termios.tcgetattr(fd)[3]
    return bool(lflag & termios.ECHO), bool(lflag & termios.ECHONL)


def attendre_que(condition, quoi):
    echeance = time.monotonic() + DELAI_SECONDES
    while not condition():
        if time.monotonic() > echeance:
            raise AssertionError(f"never: {quoi}")
        time.sleep(0.02)


def lire_jusqua(maitre, vu, texte):
    echeance = time.monotonic() + DELAI_SECONDES
    while texte.encode() not in vu:
        prets, _, _ = select.select([maitre], [], [], max(echeance - time.monotonic(), 0))
        if not prets:
            raise AssertionError(f"never shown: {texte!r}; got {vu[-200:]!r}")
        try:
            morceau = os.read(maitre, 65536)
        except OSError:
            morceau = b""
        if not morceau:
            raise AssertionError(f"output ended before {texte!r}; got {vu[-200:]!r}")
        vu += morceau
    return vu


def arrete(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def dispositions(pid):
    """The signals the process catches and those it ignores, as /proc tells them."""
    with open(f"/proc/{pid}/status") as f:
        champs = dict(ligne.split(":\t", 1) for ligne in f.read().splitlines() if ":\t" in ligne)
    return int(champs["SigCgt"], 16), int(champs["SigIgn"], 16)


def bit(numero):
    return 1 << (numero - 1)


@contextlib.contextmanager
def sur_un_pty(programme, donnees, ignore=None, devant=(), descripteurs=(), env=None):
    """The program on a pseudo-terminal the test holds (no shell to mend it), in a shop whose
    password is SECRET, started with `ignore` ignored and no core file, after the command line
    `devant` (a tracer, given `descripteurs` and `env`); yields the folder, the process, the master
    side and the slave side. Ends the program and what it started, and checks the data folder."""
    with tempfile.TemporaryDirectory(prefix="boutique-pty-") as travail:
        shutil.copytree(donnees, os.path.join(travail, "donnee"))
        with open(os.path.join(travail, "donnee", "mdp.txt"), "w") as f:
            f.write(FICHIER_SECRET)
        avant = sorted(os.listdir(os.path.join(travail, "donnee")))

        def preparer():
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            if ignore is not None:
                signal.signal(ignore, signal.SIG_IGN)

        maitre, esclave = pty.openpty()
        processus = subprocess.Popen([*devant, programme], cwd=travail, stdin=esclave,
                                     stdout=esclave, stderr=esclave, process_group=0,
                                     preexec_fn=preparer, pass_fds=descripteurs, env=env)
        try:
            yield travail, processus, maitre, esclave
        finally:
            # The traced program first: once its tracer is gone, a stopped one would stay stopped.
            for pid in descendants(processus.pid):
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)
            if processus.poll() is None:
                processus.kill()
                processus.wait()
            os.close(maitre)
            os.close(esclave)
        if sorted(os.listdir(os.path.join(travail, "donnee"))) != avant:
            raise AssertionError("the data folder changed")


def jusqua_la_connexion(processus, maitre, esclave):
    """Answers 1 at the interface choice; returns what was shown once the echo is off at the
    login, and the dispositions the program had before it."""
    vu = lire_jusqua(maitre, b"", "Vous choisissez l'interface n°: ")
    if drapeaux_echo(esclave) != (True, False):
        raise AssertionError(f"echo before the login: {drapeaux_echo(esclave)}")
    avant = dispositions(processus.pid)
    os.write(maitre, b"1\n")
    vu = lire_jusqua(maitre, vu, CONNEXION)
    attendre_que(lambda: drapeaux_echo(esclave) == (False, True), "the echo off at the login")
    return vu, avant


def connexion_masquee_apres_reprise(processus, maitre, esclave, vu):
    """Once the program is continued at the login: the echo goes off again, the password typed
    then does not show and is accepted, and the echo is back after the program, which ends with
    status 0 at Ctrl-D."""
    attendre_que(lambda: drapeaux_echo(esclave) == (False, True), "the echo off after SIGCONT")
    os.write(maitre, SECRET.encode() + b"\n")
    vu = lire_jusqua(maitre, vu, BANDEAU)
    if SECRET.encode() in vu:
        raise AssertionError("the password shows after SIGCONT")
    os.write(maitre, b"\x04")  # Ctrl-D at the menu
    processus.wait(DELAI_SECONDES)
    if processus.returncode != 0:
        raise AssertionError(f"status {processus.returncode} after the program")
    if drapeaux_echo(esclave) != (True, False):
        raise AssertionError(f"echo after the program: {drapeaux_echo(esclave)}")


def signal_a_la_connexion(programme, donnees, envoye):
    """A signal at the login's prompt: the echo is back before the program ends, by that very
    signal, or stops; after a stop and SIGCONT it is off again and the password still does not
    show."""
    with sur_un_pty(programme, donnees) as (_, processus, maitre, esclave):
        vu, _ = jusqua_la_connexion(processus, maitre, esclave)
        processus.send_signal(envoye)
        if envoye != signal.SIGTSTP:
            processus.wait(DELAI_SECONDES)
            if processus.returncode != -envoye:
                raise AssertionError(f"status {processus.returncode}, expected {-envoye}")
            if drapeaux_echo(esclave) != (True, False):
                raise AssertionError(f"echo after the signal: {drapeaux_echo(esclave)}")
            return
        attendre_que(lambda: arrete(processus.pid), "the stop")
        if drapeaux_echo(esclave) != (True, False):
            raise AssertionError(f"echo while stopped: {drapeaux_echo(esclave)}")
        processus.send_signal(signal.SIGCONT)
        connexion_masquee_apres_reprise(processus, maitre, esclave, vu)


def sigstop_a_la_connexion(programme, donnees):
    """SIGSTOP at the login's prompt, which no program can catch, stops it with the echo off;
    while it is stopped something else (a shell, a user) turns the echo on again. On SIGCONT, the
    read still waiting, the echo goes off again."""
    with sur_un_pty(programme, donnees) as (_, processus, maitre, esclave):
        vu, _ = jusqua_la_connexion(processus, maitre, esclave)
        processus.send_signal(signal.SIGSTOP)
        attendre_que(lambda: arrete(processus.pid), "the stop")
        modes = termios.tcgetattr(esclave)
        modes[3] = (modes[3] | termios.ECHO) & ~termios.ECHONL  # as a shell sets its terminal
        termios.tcsetattr(esclave, termios.TCSANOW, modes)
        processus.send_signal(signal.SIGCONT)
        connexion_masquee_apres_reprise(processus, maitre, esclave, vu)


def traceur():
    """strace's command line and the environment the program needs under it; the check is
    skipped where strace is missing or cannot trace."""
    strace = shutil.which("strace")
    if strace is None:
        outils_essai.ignorer("strace not found (.ci/run installs it)")
    env = dict(os.environ)
    # The leak checker of a sanitizer build cannot run under a tracer.
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    essai = subprocess.run([strace, "-qq", "-o", os.devnull, "-e", "trace=none", "true"],
                           capture_output=True, env=env, timeout=DELAI_SECONDES)
    if essai.returncode != 0:
        outils_essai.ignorer(f"strace cannot trace here: {essai.stderr[-200:]!r}")
    return strace, env


@contextlib.contextmanager
def sous_strace(programme, donnees, strace, env, *options):
    """The program on a pseudo-terminal as sur_un_pty runs it, under strace with `options`, which
    writes its trace to a pipe; yields the process (strace), the master side, the slave side and
    the pipe's reading end. A session's trace is a few kB: the pipe never fills."""
    lecture, ecriture = os.pipe()
    try:
        devant = [strace, "-qq", "-o", f"/dev/fd/{ecriture}", *options]
        with sur_un_pty(programme, donnees, devant=devant, descripteurs=(ecriture,), env=env) as (
                _, processus, maitre, esclave):
            os.close(ecriture)
            ecriture = None
            yield processus, maitre, esclave, lecture
    finally:
        os.close(lecture)
        if ecriture is not None:
            os.close(ecriture)


def sigtstp_au_masquage(programme, donnees):
    """A SIGTSTP that arrives right as the login turns the echo off, on the return of that very
    call (strace raises it there): the program stops with the echo back, and once continued the
    echo is off while the login waits."""
    strace, env = traceur()
    # The login's masking is the first call that sets the terminal: its rank among the ioctls.
    with sous_strace(programme, donnees, strace, env, "-e", "trace=ioctl") as (
            processus, maitre, esclave, trace):
        jusqua_la_connexion(processus, maitre, esclave)
        appels = lire_jusqua(trace, b"", "TCSETS")
        rang = appels[:appels.index(b"TCSETS")].count(b"ioctl(")
    with sous_strace(programme, donnees, strace, env, "-e", "trace=ioctl", "-e", "signal=SIGTSTP",
                     "-e", f"inject=ioctl:signal=SIGTSTP:when={rang}") as (
                         processus, maitre, esclave, trace):
        vu = lire_jusqua(maitre, b"", "Vous choisissez l'interface n°: ")
        os.write(maitre, b"1\n")
        lire_jusqua(trace, b"", "--- stopped by SIGTSTP ---")
        if drapeaux_echo(esclave) != (True, False):
            raise AssertionError(f"echo while stopped at the masking: {drapeaux_echo(esclave)}")
        (lance,) = descendants(processus.pid)
        os.kill(lance, signal.SIGCONT)
        connexion_masquee_apres_reprise(processus, maitre, esclave, vu)


def init_frappe_apres_confirmation(init, _):
    """boutique-init puts the terminal back dropping what was typed ahead: a line typed at once
    with the confirmation, while the echo was off, is not left for the shell that reads the
    terminal next (it would run it, unseen)."""
    with tempfile.TemporaryDirectory(prefix="boutique-init-pty-") as travail:
        maitre, esclave = pty.openpty()
        processus = subprocess.Popen([init, "b"], cwd=travail, stdin=esclave, stdout=esclave,
                                     stderr=esclave, process_group=0)
        try:
            vu = lire_jusqua(maitre, b"", "Nouveau mot de passe du responsable : ")
            os.write(maitre, SECRET.encode() + b"\n")
            lire_jusqua(maitre, vu, "Confirmez le mot de passe : ")
            os.write(maitre, SECRET.encode() + b"\nls\n")
            processus.wait(DELAI_SECONDES)
            if processus.returncode != 0:
                raise AssertionError(f"status {processus.returncode}")
            restant = struct.unpack("i", fcntl.ioctl(esclave, termios.FIONREAD, b"\0" * 4))[0]
            if restant != 0:
                raise AssertionError(f"{restant} bytes typed with the confirmation are left to read")
        finally:
            if processus.poll() is None:
                processus.kill()
                processus.wait()
            os.close(maitre)
            os.close(esclave)


def dispositions_rendues(programme, donnees):
    """The login catches every signal that ends the program, and once the word is read each
    signal has back the disposition it had: the program's default action."""
    with sur_un_pty(programme, donnees) as (_, processus, maitre, esclave):
        vu, avant = jusqua_la_connexion(processus, maitre, esclave)
        pendant, _ = dispositions(processus.pid)
        for envoye in SIGNAUX_FATALS + [signal.SIGTSTP, signal.SIGCONT]:
            if not pendant & bit(envoye):
                raise AssertionError(f"{signal.Signals(envoye).name} is not caught at the login")
        os.write(maitre, SECRET.encode() + b"\n")
        lire_jusqua(maitre, vu, "Vous choisissez: ")
        if dispositions(processus.pid) != avant:
            raise AssertionError(f"dispositions {dispositions(processus.pid)} after the login, "
                                 f"{avant} before it")


def signal_ignore_a_la_connexion(programme, donnees):
    """A signal the program was started with ignored (as under nohup) stays ignored at the login:
    the program goes on, and the login still hides the password."""
    with sur_un_pty(programme, donnees, ignore=signal.SIGUSR1) as (_, processus, maitre, esclave):
        vu, _ = jusqua_la_connexion(processus, maitre, esclave)
        attrapes, ignores = dispositions(processus.pid)
        if attrapes & bit(signal.SIGUSR1) or not ignores & bit(signal.SIGUSR1):
            raise AssertionError("the login took over the ignored SIGUSR1")
        processus.send_signal(signal.SIGUSR1)
        os.write(maitre, SECRET.encode() + b"\n")
        vu = lire_jusqua(maitre, vu, "Vous choisissez: ")
        if SECRET.encode() in vu or BANDEAU.encode() not in vu:
            raise AssertionError(f"the login after an ignored SIGUSR1: {vu[-300:]!r}")
        if not dispositions(processus.pid)[1] & bit(signal.SIGUSR1):
            raise AssertionError("SIGUSR1 is no longer ignored")
        os.write(maitre, b"\x04")
        processus.wait(DELAI_SECONDES)
        if processus.returncode != 0 or drapeaux_echo(esclave) != (True, False):
            raise AssertionError(f"status {processus.returncode}, echo {drapeaux_echo(esclave)}")


def session_tapee_d_avance(programme, donnees):
    """A whole manager session typed before its first prompt: the login keeps what was typed
    ahead of it (it masks without dropping input), so the session runs to its quit."""
    with sur_un_pty(programme, donnees) as (travail, processus, maitre, _):
        os.write(maitre, SECRET.encode().join([b"1\n", b"\n8\n7\n12\n"]))
        lire_jusqua(maitre, b"", "Au revoir !")
        processus.wait(DELAI_SECONDES)
        if processus.returncode != 0:
            raise AssertionError(f"status {processus.returncode}")
        with open(os.path.join(travail, "donnee", "client.txt")) as f:
            if not f.read().endswith("7 0.00 0\n"):
                raise AssertionError("the client added was not saved")


# Every signal whose default action ends the program, but SIGKILL and the faults.
SIGNAUX_FATALS = [
    signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2,
    signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGPIPE, signal.SIGXCPU,
    signal.SIGXFSZ, signal.SIGIO, signal.SIGPWR, signal.SIGSYS, signal.SIGTRAP, signal.SIGABRT,
    signal.SIGRTMIN, signal.SIGRTMIN + 5, signal.SIGRTMAX,
]


def verification(nom, fonction, *parametres, lance="program"):
    """A check named `nom`: `fonction` run on the program it runs (`lance`: "program" for
    boutique, "init" for boutique-init) and the demo data, then `parametres`; it raises
    AssertionError on a problem, which becomes the check's problem."""
    def verifier(programme, init, donnees):
        try:
            fonction(init if lance == "init" else programme, donnees, *parametres)
        except (AssertionError, StopIteration) as erreur:
            return [f"{nom}: {erreur}"]
        return []
    verifier.__name__ = nom
    return verifier


def avec_tmux(fonction):
    """`fonction`, which needs tmux: without it, the check cannot run here."""
    def avec(*arguments):
        if shutil.which("tmux") is None:
            outils_essai.ignorer("tmux not found (.ci/run installs it)")
        fonction(*arguments)
    return avec


def nom_de(envoye):
    return signal.Signals(envoye).name if envoye in signal.Signals._value2member_map_ else f"SIG{envoye}"


VERIFICATIONS = [
    verification("session_client", avec_tmux(session), SESSION_CLIENT, "customer"),
    verification("session_responsable", avec_tmux(session), SESSION_RESPONSABLE, "manager"),
    verification("mots_de_passe_caches", avec_tmux(mots_de_passe_caches)),
    verification("ctrl_d_a_la_connexion", avec_tmux(connexion_quittee), "C-d", "Ctrl-D"),
    verification("ctrl_c_a_la_connexion", avec_tmux(connexion_quittee), "C-c", "Ctrl-C"),
    verification("ctrl_z_a_la_connexion", avec_tmux(connexion_quittee), "C-z", "Ctrl-Z"),
] + [
    verification(f"{nom_de(envoye)}_a_la_connexion", signal_a_la_connexion, envoye)
    for envoye in SIGNAUX_FATALS + [signal.SIGTSTP]
] + [
    verification("dispositions_rendues", dispositions_rendues),
    verification("signal_ignore_a_la_connexion", signal_ignore_a_la_connexion),
    verification("session_tapee_d_avance", session_tapee_d_avance),
    verification("sigstop_a_la_connexion", sigstop_a_la_connexion),
    verification("sigtstp_au_masquage", sigtstp_au_masquage),
    verification("init_frappe_apres_confirmation", init_frappe_apres_confirmation, lance="init"),
]


def main():
    return outils_essai.verifier("terminal", __doc__.splitlines()[0], VERIFICATIONS, (
        ("program", "the boutique program"), ("init", "the boutique-init program"),
        ("data", "the folder of the demo's donnee/ files")))

if __name__ == "__main__":
    sys.exit(main())
