#!/usr/bin/env python3
"""Runs boutique in a real terminal (tmux), types sessions and reads the screen.

For every step the expected prompt must be on screen, at the cursor's line, before the answer
is typed: a prompt that stayed in a buffer would never show. Accented texts must show as the
letters they are. Ctrl-D at a prompt must end the program at once, the shell's prompt then
starting on a new line.

Usage: terminal_test.py --program PATH --data DIR   (DIR holds the demo donnee/ files)
"""

import argparse
import os
import shutil
import subprocess
import sys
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
    sessions = [("customer", CUSTOMER), ("manager", MANAGER)]
    for name, steps in sessions:
        try:
            session(program, os.path.abspath(args.data), steps, name)
            print(f"ok {name}")
        except AssertionError as error:
            failures += 1
            print(f"FAIL {name}: {error}")
    print(f"terminal: {len(sessions) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
