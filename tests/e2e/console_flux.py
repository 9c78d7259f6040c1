#!/usr/bin/env python3
"""Checks of boutique that the case folders cannot express.

- Every prompt is on the terminal before the program waits for the answer: the dialogue types
  each answer only once its prompt has arrived.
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

import argparse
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

WAIT_SECONDS = 10

CHOIX = (
    "Choix de l'interface: \n1. Interface 'responsable': Pour les responsables\n"
    "2. Interface 'Client'     : Pour les clients\nVous choisissez l'interface n°: "
)
CLIENT = "Vous avez choisi l'interface client.\n"
NUM = "Veuillez saisir votre numéro de client : "
NUM_ERR = "ERREUR : Veuillez entrer un numéro de client valide : "
INT_ERR = "Erreur de saisie, veuillez recommencer : "
BQ = "Voulez-vous définir un budget à ne pas dépasser ? (1 pour Oui, 0 pour Non) : "
BUDGET = "Entrez le budget à ne pas dépasser : "
VOL = "Veuillez saisir la taille disponible du véhicule (en litres) : "
CHARGE = "Veuillez saisir la charge maximale autorisée (en kg) : "
FLOAT_ERR = "ERREUR : Veuillez entrer une valeur valide (entier positif) : "
MENU_END = "+" + "-" * 64 + "+\nVous choisissez: "
MENU_ERR = "ERREUR : Veuillez entrer un choix valide : "
SUSPENDU = (
    "Prix total à payer: 0.00 euros\n"
    "Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n"
)
BYE = "Au revoir !\n"
QUESTION_CLIENT = (
    "ERREUR : La sauvegarde a échoué, votre cagnotte n'est pas encore enregistrée.\n"
    "Voulez-vous réessayer ? (1 pour Oui, 0 pour Non) : "
)
QUESTION_RESPONSABLE = (
    "\t /!/ La sauvegarde a échoué : les changements ne sont pas encore enregistrés. /!/\n"
    "\t Voulez-vous réessayer ?\n Si oui, entrez 0 et sinon entrez 1 (les changements seront perdus)\n"
)

ARTICLES = "\t 11\t  1.25\t 2.00\t 3.50\n"
CLIENTS = "1 5 0\n2   3.5 1\n"  # a save would rewrite it


def make_folder(files):
    return outils_essai.creer(files, "boutique-flux-")


def donnee(work):
    return outils_essai.contenus(work)


def dialogue(program):
    """Types each answer only after the text ending with its prompt has arrived."""
    steps = [
        (CHOIX, "2\n"),
        (CLIENT + NUM, "9\n"),
        (NUM_ERR, "2\n"),
        (BQ, "1\n"),
        (BUDGET, "12.5\n"),
        (VOL, "3\n"),
        (CHARGE, "4\n"),
        (MENU_END, "7\n"),
        (MENU_ERR, "9\n"),
    ]
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    problems = []
    process = subprocess.Popen(
        [program], cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE
    )
    try:
        out = b""
        for prompt, answer in steps:
            wanted = prompt.encode()
            deadline = time.monotonic() + WAIT_SECONDS
            while not out.endswith(wanted):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([process.stdout], [], [], max(left, 0))
                if not ready:
                    problems.append(f"prompt not shown before the wait: {prompt!r}; got {out[-120:]!r}")
                    return problems
                chunk = os.read(process.stdout.fileno(), 65536)
                if not chunk:
                    problems.append(f"output ended before the prompt {prompt!r}")
                    return problems
                out += chunk
            process.stdin.write(answer.encode())
            process.stdin.flush()
        process.stdin.close()
        rest = process.stdout.read()
        process.wait(WAIT_SECONDS)
        tail = (
            "Prix total à payer: 0.00 euros\nBudget : 12.50 euros\n"
            "Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n" + BYE
        )
        if rest.decode() != tail:
            problems.append(f"checkout: {rest.decode()!r}, expected {tail!r}")
        if process.returncode != 0:
            problems.append(f"dialogue: exit status {process.returncode}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        shutil.rmtree(work)
    return problems


def merged_order(program):
    """Both streams into one pipe: each error text sits between the prompts around it."""
    problems = []
    runs = [
        (
            "the readers' error texts",
            {"articles.txt": ARTICLES, "client.txt": CLIENTS},
            "2\nabc\n-4\n2\n0\n-1\nnan\n3\n4\n9\n",
            CHOIX + CLIENT + NUM + INT_ERR * 2 + BQ + VOL + FLOAT_ERR * 2 + CHARGE,
        ),
        (
            "the loaders' reports",
            {"client.txt": CLIENTS},
            "x\n2\n",
            CHOIX
            + "ERREUR : Veuillez entrer un choix valide (1 ou 2) : Vous choisissez l'interface n°: "
            + CLIENT
            + "fopen: No such file or directory\n"
            + NUM
            + "\n",
        ),
    ]
    for label, files, typed, start in runs:
        work = make_folder(files)
        try:
            result = subprocess.run(
                [program],
                cwd=work,
                input=typed.encode(),
                stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT,
                timeout=WAIT_SECONDS,
            )
        finally:
            shutil.rmtree(work)
        text = result.stdout.decode()
        if not text.startswith(start):
            problems.append(f"order of {label}: {text[: len(start) + 40]!r}, expected {start!r}")
    return problems


def refused_save(program):
    """No file may grow beyond 0 bytes: the save's write fails with EFBIG."""

    def no_file_growth():
        resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

    files = {"articles.txt": ARTICLES, "client.txt": CLIENTS}
    work = make_folder(files)
    try:
        result = subprocess.run(
            [program],
            cwd=work,
            input=b"2\n2\n0\n0\n0\n9\n0\n",
            capture_output=True,
            timeout=WAIT_SECONDS,
            preexec_fn=no_file_growth,
        )
        final = donnee(work)
    finally:
        shutil.rmtree(work)
    problems = []
    reason = os.strerror(27)  # EFBIG
    if result.stderr.decode() != f"fopen: {reason}\n":
        problems.append(f"refused save: stderr {result.stderr!r}")
    if not result.stdout.decode().endswith(MENU_END + SUSPENDU + QUESTION_CLIENT + BYE):
        problems.append(f"refused save: stdout ends {result.stdout[-200:]!r}")
    if final != files:
        problems.append(f"refused save: donnee/ is {final!r}, expected {files!r}")
    if result.returncode != 0:
        problems.append(f"refused save: exit status {result.returncode}")
    return problems


def as_another_user(program, work):
    """The command that runs the program as "nobody" in `work`, which is given to that user;
    None when the tests may not change users. As root, every file is readable."""
    setpriv = shutil.which("setpriv")
    if os.geteuid() != 0:
        return [program]
    if setpriv is None:
        return None
    copy = os.path.join(work, "boutique")
    shutil.copy(program, copy)  # the build folder may not be open to other users
    for root, dirs, names in os.walk(work):
        for name in dirs + names:
            os.chown(os.path.join(root, name), 65534, 65534)
    os.chown(work, 65534, 65534)
    return [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", copy]


def read_only_file(program):
    """A read-only client file is refused as opening it for writing would be (run as "nobody"
    when the tests run as root, who may write any file)."""
    files = {"articles.txt": ARTICLES, "client.txt": CLIENTS}
    work = make_folder(files)
    try:
        os.chmod(os.path.join(work, "donnee", "client.txt"), 0o444)
        command = as_another_user(program, work)
        if command is None:
            print("SKIP read-only file: needs setpriv to run as another user")
            return []
        result = subprocess.run(
            command,
            cwd=work,
            input=b"2\n2\n0\n0\n0\n9\n0\n",
            capture_output=True,
            timeout=WAIT_SECONDS,
        )
        final = donnee(work)
    finally:
        shutil.rmtree(work)
    problems = []
    if result.stderr.decode() != f"fopen: {os.strerror(13)}\n":  # EACCES
        problems.append(f"read-only file: stderr {result.stderr!r}")
    if final != files:
        problems.append(f"read-only file: donnee/ is {final!r}, expected {files!r}")
    return problems


def output_blocks(program):
    """A long session with its input and output in files: few, large writes to the output."""
    strace = shutil.which("strace")
    if strace is None:
        print("SKIP output blocks: strace not found")
        return []
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        with open(os.path.join(work, "input"), "w") as f:
            f.write("2\n2\n0\n0\n0\n" + "2\n0\n" * 3000 + "9\n")
        trace = os.path.join(work, "trace")
        # The leak checker cannot run under a tracer; the other runs keep it.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        with open(os.path.join(work, "input"), "rb") as typed, open(
            os.path.join(work, "output"), "wb"
        ) as out:
            result = subprocess.run(
                [strace, "-e", "trace=write", "-e", "signal=none", "-o", trace, program],
                cwd=work,
                stdin=typed,
                stdout=out,
                stderr=subprocess.PIPE,
                env=env,
                timeout=60,
            )
        if result.returncode != 0 or not os.path.exists(trace):
            print(f"SKIP output blocks: strace could not trace ({result.stderr[-200:]!r})")
            return []
        size = os.path.getsize(os.path.join(work, "output"))
        with open(trace) as f:
            writes = sum(1 for line in f if line.startswith("write(1,"))
    finally:
        shutil.rmtree(work)
    # Blocks of 32 KiB or more on average; the session reads more than 6000 values.
    if writes > size // 32768 + 2:
        return [f"output blocks: {writes} writes for {size} bytes"]
    return []


def unreadable_tables(program):
    """Tables that exist but may not be read: the session works on empty tables, and the
    manager's quit replaces neither file, at the first try nor at the two tries again."""
    files = {"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": "erxwltxh 3"}
    work = make_folder(files)
    try:
        for name in ("articles.txt", "client.txt"):
            os.chmod(os.path.join(work, "donnee", name), 0o200)
        command = as_another_user(program, work)
        if command is None:
            print("SKIP unreadable tables: needs setpriv to run as another user")
            return []
        result = subprocess.run(command, cwd=work, input=b"1\nboutique\n4\n12\n0\n0\n1\n",
                                capture_output=True, timeout=WAIT_SECONDS)
        for name in ("articles.txt", "client.txt"):
            os.chmod(os.path.join(work, "donnee", name), 0o600)
        final = donnee(work)
    finally:
        shutil.rmtree(work)
    problems = []
    reason = os.strerror(13)  # EACCES
    expected = f"fopen: {reason}\nfopen: {reason}\n" + (
        f"\n Problème ouverture ficher\nfopen: {reason}\n" * 3)
    if result.stderr.decode() != expected:
        problems.append(f"unreadable tables: stderr {result.stderr!r}, expected {expected!r}")
    listing = "\t Liste des clients\n\t NumClient\t Cagnotte\t Etat\n\t Fin de la liste !\n"
    if listing not in result.stdout.decode() or not result.stdout.decode().endswith(
            MENU_END + QUESTION_RESPONSABLE * 3 + "Au revoir !\n"):
        problems.append(f"unreadable tables: stdout ends {result.stdout[-200:]!r}")
    if final != files:
        problems.append(f"unreadable tables: donnee/ is {final!r}, expected {files!r}")
    return problems


def run_alone(program, work, typed):
    result = subprocess.run([program], cwd=work, input=typed, capture_output=True,
                            timeout=WAIT_SECONDS)
    return result.stdout, result.stderr


def shared_input(program):
    """Two sessions in one file, run one after the other on the same descriptor."""
    first = b"2\n1\n0\n5\n5\n3\n11\n2\n9\n0\n"
    second = b"2\n1\n0\n5\n5\n9\n1\n0.5\n0\n"
    files = {"articles.txt": ARTICLES, "client.txt": CLIENTS}
    alone = make_folder(files)
    together = make_folder(files)
    try:
        out1, err1 = run_alone(program, alone, first)
        out2, err2 = run_alone(program, alone, second)
        with open(os.path.join(together, "input"), "wb") as f:
            f.write(first + second)
        with open(os.path.join(together, "input"), "rb") as typed:
            result = subprocess.run(["sh", "-c", '"$0"; "$0"', program], cwd=together,
                                    stdin=typed, capture_output=True, timeout=WAIT_SECONDS)
        problems = []
        if result.stdout != out1 + out2 or result.stderr != err1 + err2:
            problems.append(f"shared input: {result.stdout[-300:]!r}, expected {(out1 + out2)[-300:]!r}")
        if donnee(together) != donnee(alone):
            problems.append(f"shared input: donnee/ is {donnee(together)!r}, expected {donnee(alone)!r}")
    finally:
        shutil.rmtree(alone)
        shutil.rmtree(together)
    return problems


def non_blocking_input(program):
    """Standard input set to O_NONBLOCK, its answers arriving after a pause, which the program
    spends waiting, not spinning."""
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    typed = b"2\n2\n0\n0\n0\n9\n"
    try:
        expected, _ = run_alone(program, work, typed)
        reading, writing = os.pipe()
        fcntl.fcntl(reading, fcntl.F_SETFL, fcntl.fcntl(reading, fcntl.F_GETFL) | os.O_NONBLOCK)
        process = subprocess.Popen([program], cwd=work, stdin=reading, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        os.close(reading)
        time.sleep(1.0)
        try:
            os.write(writing, typed)
        except BrokenPipeError:
            pass  # the program did not wait: what it printed says so
        os.close(writing)
        out = process.stdout.read()
        process.stderr.read()
        _, _, usage = os.wait4(process.pid, 0)
        process.returncode = 0
    finally:
        shutil.rmtree(work)
    problems = []
    if out != expected:
        problems.append(f"non-blocking input: {out[-200:]!r}, expected {expected[-200:]!r}")
    if usage.ru_utime + usage.ru_stime > 0.3:
        problems.append(f"non-blocking input: {usage.ru_utime + usage.ru_stime:.2f} s of processor "
                        "for a second of waiting")
    return problems


def non_blocking_output(program):
    """Standard output set to O_NONBLOCK, a pipe read only after a pause: the listings that fill
    it are written whole once the reader comes."""
    articles = "".join(f"\t {r}\t  1.00\t 2.00\t 3.00\n" for r in range(1, 101))
    work = make_folder({"articles.txt": articles, "client.txt": CLIENTS})
    typed = b"2\n2\n0\n0\n0\n" + b"2\n" * 80 + b"9\n"
    try:
        expected, _ = run_alone(program, work, typed)
        reading, writing = os.pipe()
        fcntl.fcntl(writing, fcntl.F_SETFL, fcntl.fcntl(writing, fcntl.F_GETFL) | os.O_NONBLOCK)
        process = subprocess.Popen([program], cwd=work, stdin=subprocess.PIPE, stdout=writing,
                                   stderr=subprocess.PIPE)
        os.close(writing)
        process.stdin.write(typed)
        process.stdin.close()
        time.sleep(0.5)
        out = b""
        while True:
            chunk = os.read(reading, 65536)
            if not chunk:
                break
            out += chunk
        os.close(reading)
        process.wait(WAIT_SECONDS)
    finally:
        shutil.rmtree(work)
    if len(expected) < 200000 or out != expected:
        return [f"non-blocking output: {len(out)} bytes, expected {len(expected)}"]
    return []


def interrupted_read(program):
    """Standard input is a socket with a receive timeout; the program is stopped and continued
    while it waits for its first answer, which comes later."""
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    typed = b"2\n2\n0\n0\n0\n9\n"
    try:
        expected, _ = run_alone(program, work, typed)
        ours, theirs = socket.socketpair()
        theirs.setsockopt(socket.SOL_SOCKET, socket.SO_RCVTIMEO, struct.pack("ll", 2, 0))
        process = subprocess.Popen([program], cwd=work, stdin=theirs, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        theirs.close()
        out = b""
        while not out.endswith(CHOIX.encode()):
            out += os.read(process.stdout.fileno(), 65536)
        time.sleep(0.2)
        process.send_signal(signal.SIGSTOP)
        time.sleep(0.2)
        process.send_signal(signal.SIGCONT)
        time.sleep(0.3)
        try:
            ours.sendall(typed)
            ours.shutdown(socket.SHUT_WR)
        except BrokenPipeError:
            pass  # the program took the interruption for the end: what it printed says so
        out += process.stdout.read()
        process.wait(WAIT_SECONDS)
        ours.close()
    finally:
        shutil.rmtree(work)
    if out != expected:
        return [f"interrupted read: {out[-200:]!r}, expected {expected[-200:]!r}"]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    program = os.path.abspath(parser.parse_args().program)
    problems = (
        dialogue(program)
        + merged_order(program)
        + output_blocks(program)
        + refused_save(program)
        + read_only_file(program)
        + shared_input(program)
        + unreadable_tables(program)
        + non_blocking_input(program)
        + non_blocking_output(program)
        + interrupted_read(program)
    )
    return outils_essai.conclure("console_flux", problems)


if __name__ == "__main__":
    sys.exit(main())
