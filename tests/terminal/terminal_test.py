#!/usr/bin/env python3
"""Runs boutique in a real terminal (tmux), types sessions and reads the screen.

For every step the expected prompt must be on screen, at the cursor's line, before the answer
is typed: a prompt that stayed in a buffer would never show. Accented texts must show as the
letters they are. Ctrl-D at a prompt must end the program at once, the shell's prompt then
starting on a new line. A password typed at the login or at the change screen never shows, and
the terminal's echo is on again once it is read, after Ctrl-D and Ctrl-C at its prompt, and while
the program is stopped by Ctrl-Z.

Usage: terminal_test.py --program PATH --data DIR   (DIR holds the demo donnee/ files)
"""

import argparse
import contextlib
import os
import pty
import select
import signal
import shutil
import subprocess
import sys
import termios
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import outils_essai  # noqa: E402

INVITE_SHELL = "PRET$ "
DELAI_SECONDES = 10


class Terminal:
    def __init__(self, dossier_de_travail):
        self.nom = f"boutique-{os.getpid()}"
        self.env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TERM="xterm-256color")
        self.tmux("new-session", "-d", "-s", self.nom, "-x", "160", "-y", "50", "-c", dossier_de_travail,
                  f"env PS1='{INVITE_SHELL}' bash --norc --noprofile")
        self.attendre(lambda ecran: ecran.rstrip().endswith(INVITE_SHELL.rstrip()),
                      "the shell prompt")

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-u", *arguments], env=self.env, check=True,
                              capture_output=True, text=True).stdout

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
        subprocess.run(["tmux", "kill-session", "-t", self.nom], env=self.env,
                       capture_output=True)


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
            terminal.taper("fg")
            terminal.attendre(lambda ecran: ecran.rstrip().endswith("boutique"), "fg")
            time.sleep(0.3)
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
            vu += os.read(maitre, 65536)
        except OSError:
            raise AssertionError(f"output ended before {texte!r}; got {vu[-200:]!r}")
    return vu


def arrete(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def signal_a_la_connexion(programme, donnees, envoye):
    """A signal at the login's prompt, on a terminal the test holds (no shell to mend it): the
    echo is back before the program ends or stops; after a stop and SIGCONT it is off again and
    the password still does not show."""
    with tempfile.TemporaryDirectory(prefix="boutique-pty-") as travail:
        shutil.copytree(donnees, os.path.join(travail, "donnee"))
        with open(os.path.join(travail, "donnee", "mdp.txt"), "w") as f:
            f.write(FICHIER_SECRET)
        avant = sorted(os.listdir(os.path.join(travail, "donnee")))
        maitre, esclave = pty.openpty()
        processus = subprocess.Popen([programme], cwd=travail, stdin=esclave, stdout=esclave,
                                   stderr=esclave, process_group=0)
        try:
            vu = lire_jusqua(maitre, b"", "Vous choisissez l'interface n°: ")
            if drapeaux_echo(esclave) != (True, False):
                raise AssertionError(f"echo before the login: {drapeaux_echo(esclave)}")
            os.write(maitre, b"1\n")
            vu = lire_jusqua(maitre, vu, CONNEXION)
            attendre_que(lambda: drapeaux_echo(esclave) == (False, True), "the echo off at the login")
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
            attendre_que(lambda: drapeaux_echo(esclave) == (False, True), "the echo off after SIGCONT")
            os.write(maitre, SECRET.encode() + b"\n")
            vu = lire_jusqua(maitre, vu, BANDEAU)
            if SECRET.encode() in vu:
                raise AssertionError("the password shows after SIGCONT")
            os.write(maitre, b"\x04")  # Ctrl-D at the menu
            processus.wait(DELAI_SECONDES)
            if drapeaux_echo(esclave) != (True, False):
                raise AssertionError(f"echo after the program: {drapeaux_echo(esclave)}")
        finally:
            if processus.poll() is None:
                processus.kill()
                processus.wait()
            os.close(maitre)
            os.close(esclave)
        if sorted(os.listdir(os.path.join(travail, "donnee"))) != avant:
            raise AssertionError("the data folder changed")


def main():
    analyseur = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    analyseur.add_argument("--program", required=True)
    analyseur.add_argument("--data", required=True)
    arguments = analyseur.parse_args()
    if shutil.which("tmux") is None:
        print("tmux is missing", file=sys.stderr)
        return 1
    programme = os.path.abspath(arguments.program)
    donnees = os.path.abspath(arguments.data)
    sessions = [
        ("customer", lambda: session(programme, donnees, SESSION_CLIENT, "customer")),
        ("manager", lambda: session(programme, donnees, SESSION_RESPONSABLE, "manager")),
        ("hidden passwords", lambda: mots_de_passe_caches(programme, donnees)),
        ("Ctrl-D at the login", lambda: connexion_quittee(programme, donnees, "C-d", "Ctrl-D")),
        ("Ctrl-C at the login", lambda: connexion_quittee(programme, donnees, "C-c", "Ctrl-C")),
        ("Ctrl-Z at the login", lambda: connexion_quittee(programme, donnees, "C-z", "Ctrl-Z")),
    ] + [
        (f"{envoye.name} at the login", lambda envoye=envoye: signal_a_la_connexion(programme, donnees, envoye))
        for envoye in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGTSTP)
    ]
    problemes = []
    for nom, lancer in sessions:
        try:
            lancer()
            print(f"ok {nom}")
        except (AssertionError, StopIteration) as erreur:
            problemes.append(f"{nom}: {erreur}")
    return outils_essai.conclure("terminal", problemes)


if __name__ == "__main__":
    sys.exit(main())
