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

SHELL_PROMPT = "PRET$ "
WAIT_SECONDS = 10


class Terminal:
    def __init__(self, workdir):
        self.name = f"boutique-{os.getpid()}"
        self.env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TERM="xterm-256color")
        self.tmux("new-session", "-d", "-s", self.name, "-x", "160", "-y", "50", "-c", workdir,
                  f"env PS1='{SHELL_PROMPT}' bash --norc --noprofile")
        self.wait_for(lambda screen: screen.rstrip().endswith(SHELL_PROMPT.rstrip()),
                      "the shell prompt")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", *args], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-J", "-t", self.name)

    def history(self):
        """Everything the terminal showed, the lines scrolled off included."""
        return self.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", self.name)

    def cursor_line(self):
        row = int(self.tmux("display-message", "-p", "-t", self.name, "#{cursor_y}"))
        return self.tmux("capture-pane", "-p", "-t", self.name).split("\n")[row]

    def wait_for(self, condition, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if condition(self.screen()):
                return
            time.sleep(0.05)
        raise AssertionError(f"never on screen: {what}\n--- screen ---\n{self.screen()}")

    def wait_prompt(self, prompt):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if self.cursor_line().rstrip().endswith(prompt.rstrip()):
                return
            time.sleep(0.05)
        raise AssertionError(f"prompt not at the cursor: {prompt!r}\n--- screen ---\n"
                             f"{self.screen()}")

    def type(self, text):
        self.tmux("send-keys", "-t", self.name, "-l", text)
        self.tmux("send-keys", "-t", self.name, "Enter")

    def ctrl_d(self):
        self.tmux("send-keys", "-t", self.name, "C-d")

    def key(self, key):
        self.tmux("send-keys", "-t", self.name, key)

    def echo_on(self):
        """Asks the shell whether the terminal echoes (stty), once the shell has the prompt."""
        self.wait_prompt(SHELL_PROMPT)
        self.tmux("send-keys", "-t", self.name,
                  "clear; stty -a | tr ' ' '\\n' | grep -x -- '-*echo'", "Enter")

        def answer(screen):
            lines = [line.strip() for line in screen.strip().split("\n")]
            return lines[0] if len(lines) == 2 and lines[1] == SHELL_PROMPT.strip() else None

        self.wait_for(lambda screen: answer(screen) in ("echo", "-echo"), "the stty answer")
        return answer(self.screen()) == "echo"

    def close(self):
        subprocess.run(["tmux", "kill-session", "-t", self.name], env=self.env,
                       capture_output=True)


def session(program, data, steps, name):
    """Types each answer once its prompt is at the cursor; None as answer means Ctrl-D."""
    with tempfile.TemporaryDirectory(prefix="boutique-tty-") as work:
        shutil.copytree(data, os.path.join(work, "donnee"))
        before = {n: open(os.path.join(work, "donnee", n), "rb").read()
                  for n in os.listdir(os.path.join(work, "donnee"))}
        term = Terminal(work)
        try:
            term.type(program)
            for prompt, answer, shown in steps:
                term.wait_prompt(prompt)
                for text in shown:
                    if text not in term.screen():
                        raise AssertionError(f"{name}: not on screen: {text!r}\n{term.screen()}")
                if answer is None:
                    term.ctrl_d()
                else:
                    term.type(answer)
            # After Ctrl-D the program has ended: the shell's prompt is alone on a fresh line,
            # right under the line of the prompt that was answered with Ctrl-D.
            term.wait_prompt(SHELL_PROMPT)
            lines = term.screen().rstrip("\n").split("\n")
            last_prompt = steps[-1][0].rstrip()
            if lines[-1] != SHELL_PROMPT.rstrip() and lines[-1] != SHELL_PROMPT:
                raise AssertionError(f"{name}: shell prompt not on its own line: {lines[-1]!r}")
            if not lines[-2].rstrip().endswith(last_prompt):
                raise AssertionError(f"{name}: the line before the shell prompt is {lines[-2]!r}")
        finally:
            term.close()
        after = {n: open(os.path.join(work, "donnee", n), "rb").read()
                 for n in os.listdir(os.path.join(work, "donnee"))}
        if before != after:
            raise AssertionError(f"{name}: the data files changed after Ctrl-D")


CUSTOMER = [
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

MANAGER = [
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
SECRET_FILE = "Vhfuhw42 3"
NEW_SECRET = "Nouveau7"
LOGIN = "Entrer le mot de passe responsable : "
BANNER = "|| Mot de passe correct, bienvenue patron ! ||"


def hidden_passwords(program, data):
    """The passwords of the login and of the change never show; the echo is back for the menu,
    for the shift, and after the program."""
    with tempfile.TemporaryDirectory(prefix="boutique-tty-") as work:
        shutil.copytree(data, os.path.join(work, "donnee"))
        with open(os.path.join(work, "donnee", "mdp.txt"), "w") as f:
            f.write(SECRET_FILE)
        term = Terminal(work)
        try:
            term.type(program)
            term.wait_prompt("Vous choisissez l'interface n°: ")
            term.type("1")
            term.wait_prompt(LOGIN)
            term.type(SECRET)
            term.wait_prompt("Vous choisissez: ")
            term.type("11")
            term.wait_for(lambda screen: "Si oui, entrez 0 et sinon entrez 1" in screen,
                          "the confirmation question")
            term.type("0")
            term.wait_for(lambda screen: "SEULEMENT DES LETTRES" in screen, "the new password prompt")
            term.type(NEW_SECRET)
            term.wait_for(lambda screen: "Veuillez entrer à nouveau le mot de passe." in screen,
                          "the repetition prompt")
            term.type(NEW_SECRET)
            term.wait_for(lambda screen: "Veuillez entrer le nouveau décalage" in screen,
                          "the shift question")
            term.type("4")
            term.wait_for(lambda screen: "Mot de passe modifié !" in screen, "the change")
            term.wait_prompt("Vous choisissez: ")
            term.ctrl_d()
            term.wait_prompt(SHELL_PROMPT)
            screen = term.history()
            for secret in (SECRET, NEW_SECRET):
                if secret in screen:
                    raise AssertionError(f"the password {secret!r} shows:\n{screen}")
            lines = screen.split("\n")
            login = next(i for i, line in enumerate(lines) if line.rstrip().endswith(LOGIN.rstrip()))
            if lines[login + 1].rstrip() != "+" + "-" * 44 + "+":
                raise AssertionError(f"the newline after the password does not show:\n{screen}")
            for shown in ("Vous choisissez: 11", "Si oui, entrez 0 et sinon entrez 1", "\n4\n"):
                if shown not in screen:
                    raise AssertionError(f"not on screen: {shown!r}\n{screen}")
            if not term.echo_on():
                raise AssertionError("the echo is off after the program")
            with open(os.path.join(work, "donnee", "mdp.txt")) as f:
                if f.read() != "Rsyziey7 4":
                    raise AssertionError("the new password was not stored")
        finally:
            term.close()


def login_left(program, data, key, name):
    """`key` at the login's prompt: the program ends (Ctrl-D, Ctrl-C) or stops (Ctrl-Z) with the
    echo back; a stopped one, brought back, hides the password again."""
    with tempfile.TemporaryDirectory(prefix="boutique-tty-") as work:
        shutil.copytree(data, os.path.join(work, "donnee"))
        with open(os.path.join(work, "donnee", "mdp.txt"), "w") as f:
            f.write(SECRET_FILE)
        term = Terminal(work)
        try:
            term.type(program)
            term.wait_prompt("Vous choisissez l'interface n°: ")
            term.type("1")
            term.wait_prompt(LOGIN)
            term.key(key)
            if not term.echo_on():
                raise AssertionError(f"{name}: the echo is off once the program has left")
            if key == "C-z":
                term.type("fg")
                term.wait_for(lambda screen: screen.rstrip().endswith("boutique"), "fg")
                time.sleep(0.3)
                term.type(SECRET)
                term.wait_for(lambda screen: BANNER in screen, "the login after fg")
                if SECRET in term.screen():
                    raise AssertionError(f"{name}: the password shows after fg")
                term.wait_prompt("Vous choisissez: ")
                term.ctrl_d()
                if not term.echo_on():
                    raise AssertionError(f"{name}: the echo is off after the program")
        finally:
            term.close()


def echo_flags(fd):
    lflag = termios.tcgetattr(fd)[3]
    return bool(lflag & termios.ECHO), bool(lflag & termios.ECHONL)


def wait_until(condition, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"never: {what}")
        time.sleep(0.02)


def read_until(master, seen, text):
    deadline = time.monotonic() + WAIT_SECONDS
    while text.encode() not in seen:
        ready, _, _ = select.select([master], [], [], max(deadline - time.monotonic(), 0))
        if not ready:
            raise AssertionError(f"never shown: {text!r}; got {seen[-200:]!r}")
        try:
            seen += os.read(master, 65536)
        except OSError:
            raise AssertionError(f"output ended before {text!r}; got {seen[-200:]!r}")
    return seen


def stopped(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def signal_at_login(program, data, sent):
    """A signal at the login's prompt, on a terminal the test holds (no shell to mend it): the
    echo is back before the program ends or stops; after a stop and SIGCONT it is off again and
    the password still does not show."""
    with tempfile.TemporaryDirectory(prefix="boutique-pty-") as work:
        shutil.copytree(data, os.path.join(work, "donnee"))
        with open(os.path.join(work, "donnee", "mdp.txt"), "w") as f:
            f.write(SECRET_FILE)
        before = sorted(os.listdir(os.path.join(work, "donnee")))
        master, slave = pty.openpty()
        process = subprocess.Popen([program], cwd=work, stdin=slave, stdout=slave,
                                   stderr=slave, process_group=0)
        try:
            seen = read_until(master, b"", "Vous choisissez l'interface n°: ")
            if echo_flags(slave) != (True, False):
                raise AssertionError(f"echo before the login: {echo_flags(slave)}")
            os.write(master, b"1\n")
            seen = read_until(master, seen, LOGIN)
            wait_until(lambda: echo_flags(slave) == (False, True), "the echo off at the login")
            process.send_signal(sent)
            if sent != signal.SIGTSTP:
                process.wait(WAIT_SECONDS)
                if process.returncode != -sent:
                    raise AssertionError(f"status {process.returncode}, expected {-sent}")
                if echo_flags(slave) != (True, False):
                    raise AssertionError(f"echo after the signal: {echo_flags(slave)}")
                return
            wait_until(lambda: stopped(process.pid), "the stop")
            if echo_flags(slave) != (True, False):
                raise AssertionError(f"echo while stopped: {echo_flags(slave)}")
            process.send_signal(signal.SIGCONT)
            wait_until(lambda: echo_flags(slave) == (False, True), "the echo off after SIGCONT")
            os.write(master, SECRET.encode() + b"\n")
            seen = read_until(master, seen, BANNER)
            if SECRET.encode() in seen:
                raise AssertionError("the password shows after SIGCONT")
            os.write(master, b"\x04")  # Ctrl-D at the menu
            process.wait(WAIT_SECONDS)
            if echo_flags(slave) != (True, False):
                raise AssertionError(f"echo after the program: {echo_flags(slave)}")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            os.close(master)
            os.close(slave)
        if sorted(os.listdir(os.path.join(work, "donnee"))) != before:
            raise AssertionError("the data folder changed")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    if shutil.which("tmux") is None:
        print("tmux is missing", file=sys.stderr)
        return 1
    program = os.path.abspath(args.program)
    failures = 0
    data = os.path.abspath(args.data)
    sessions = [
        ("customer", lambda: session(program, data, CUSTOMER, "customer")),
        ("manager", lambda: session(program, data, MANAGER, "manager")),
        ("hidden passwords", lambda: hidden_passwords(program, data)),
        ("Ctrl-D at the login", lambda: login_left(program, data, "C-d", "Ctrl-D")),
        ("Ctrl-C at the login", lambda: login_left(program, data, "C-c", "Ctrl-C")),
        ("Ctrl-Z at the login", lambda: login_left(program, data, "C-z", "Ctrl-Z")),
    ] + [
        (f"{sent.name} at the login", lambda sent=sent: signal_at_login(program, data, sent))
        for sent in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGTSTP)
    ]
    for name, run in sessions:
        try:
            run()
            print(f"ok {name}")
        except (AssertionError, StopIteration) as error:
            failures += 1
            print(f"FAIL {name}: {error}")
    print(f"terminal: {len(sessions) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
