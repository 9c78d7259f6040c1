#!/usr/bin/env python3
"""Saves of boutique on the files and file systems users have, which the case folders cannot hold.

- A client file that is a link to a regular file is saved through the link: the file it leads
  to is replaced, the link stays, and nothing is written beside the link.
- A client file that is not a regular file nor a link to one (a folder, a link to a folder, a
  link that leads nowhere, a link to a device) is never replaced: the save fails with the
  system's reason and the manager's quit announces only the articles.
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
- The rest of a table is copied as the file stood at the load, even when another program
  replaced the file meanwhile; a file changed in place meanwhile is not replaced at all.
- On a real full disk (a small tmpfs, as root), the quit's question waits while space is freed,
  and the try again saves.
"""

import argparse
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

import outils_essai

WAIT_SECONDS = 20

ARTICLES = "\t 11\t  1.25\t 2.00\t 3.50\n"
CLIENTS = "1 5 0\n2   3.5 1\n"
CLIENTS_SAVED = "1 5.00 0\n2 3.50 1\n"
MDP = "erxwltxh 3"

# The suspended client 2 shops nothing and quits: the client file is saved, nothing else.
CUSTOMER = b"2\n2\n0\n0\n0\n9\n"
BYE = "Au revoir !\n"
# The manager logs in and quits: both tables are saved.
MANAGER = b"1\nboutique\n12\n"
SAVED_ARTICLES = "Sauvegarde des articles effectuée.\n"
SAVED_CLIENTS = "Sauvegarde des clients effectuée.\n"
# After a failed save, the question of the quit, and the answer that leaves.
QUESTION_CLIENT = (
    "ERREUR : La sauvegarde a échoué, votre cagnotte n'est pas encore enregistrée.\n"
    "Voulez-vous réessayer ? (1 pour Oui, 0 pour Non) : "
)
QUESTION_MANAGER = (
    "\t /!/ La sauvegarde a échoué : les changements ne sont pas encore enregistrés. /!/\n"
    "\t Voulez-vous réessayer ?\n Si oui, entrez 0 et sinon entrez 1 (les changements seront perdus)\n"
)
LEAVE_CUSTOMER = b"0\n"
LEAVE_MANAGER = b"1\n"


def make_folder(files):
    return outils_essai.creer(files, "boutique-sauvegarde-")


def snapshot(folder):
    """Each entry of folder: a file by its text, a link by its target, anything else by kind."""
    entries = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.islink(path):
            entries[name] = ("link", os.readlink(path))
        elif os.path.isfile(path):
            with open(path, encoding="utf-8", errors="backslashreplace") as f:
                entries[name] = ("file", f.read())
        else:
            entries[name] = ("folder" if os.path.isdir(path) else "other", None)
    return entries


def run(program, work, typed, **options):
    return subprocess.run(
        [program], cwd=work, input=typed, capture_output=True, timeout=WAIT_SECONDS, **options
    )


def link_followed(program):
    """The client file is a link, relative or absolute, to a file in another folder."""
    problems = []
    for label in ("relative", "absolute"):
        work = make_folder({"articles.txt": ARTICLES})
        try:
            real = os.path.join(work, "reel")
            os.mkdir(real)
            with open(os.path.join(real, "clients.txt"), "w") as f:
                f.write(CLIENTS)
            os.chmod(os.path.join(real, "clients.txt"), 0o604)
            target = os.path.join(real, "clients.txt")
            if label == "relative":
                target = "../reel/clients.txt"
            os.symlink(target, os.path.join(work, "donnee", "client.txt"))
            result = run(program, work, CUSTOMER)
            donnee = snapshot(os.path.join(work, "donnee"))
            reel = snapshot(real)
            mode = os.stat(os.path.join(real, "clients.txt")).st_mode & 0o7777
        finally:
            shutil.rmtree(work)
        wanted = {"articles.txt": ("file", ARTICLES), "client.txt": ("link", target)}
        if donnee != wanted:
            problems.append(f"{label} link: donnee/ is {donnee!r}, expected {wanted!r}")
        if reel != {"clients.txt": ("file", CLIENTS_SAVED)}:
            problems.append(f"{label} link: the real folder is {reel!r}")
        if mode != 0o604:
            problems.append(f"{label} link: the real file's mode is {mode:o}")
        if result.stderr or result.returncode != 0 or not result.stdout.decode().endswith(BYE):
            problems.append(f"{label} link: status {result.returncode}, stderr {result.stderr!r}")
    return problems


def not_regular(program):
    """What is neither a regular file nor a link to one is never replaced."""
    cases = [
        # label, how the client file is made, stderr of the run
        ("folder", "folder", "fopen: Is a directory\n"),
        ("link to a folder", "../ailleurs/dossier", "fopen: Is a directory\n"),
        (
            "link into a missing folder",
            "../manquant/client.txt",
            "fopen: No such file or directory\n" * 2,  # at the load, then at the save
        ),
        ("link to a device", "/dev/null", "fopen: Invalid argument\n"),
    ]
    problems = []
    for label, made, stderr in cases:
        work = make_folder({"articles.txt": ARTICLES, "mdp.txt": MDP})
        try:
            elsewhere = os.path.join(work, "ailleurs")
            os.makedirs(os.path.join(elsewhere, "dossier"))
            client = os.path.join(work, "donnee", "client.txt")
            if made == "folder":
                os.mkdir(client)
                with open(os.path.join(client, "dedans"), "w") as f:
                    f.write("x")
            else:
                os.symlink(made, client)
            folders = ("donnee", "ailleurs", os.path.join("ailleurs", "dossier"))
            before = [snapshot(os.path.join(work, folder)) for folder in folders]
            result = run(program, work, MANAGER + LEAVE_MANAGER)
            after = [snapshot(os.path.join(work, folder)) for folder in folders]
            inside = made == "folder" and os.listdir(client)
        finally:
            shutil.rmtree(work)
        if result.stderr.decode() != stderr:
            problems.append(f"{label}: stderr {result.stderr!r}, expected {stderr!r}")
        if not result.stdout.decode().endswith(SAVED_ARTICLES + QUESTION_MANAGER + BYE):
            problems.append(f"{label}: stdout ends {result.stdout[-120:]!r}")
        if after != before:
            problems.append(f"{label}: the folders are {after!r}, expected {before!r}")
        if made == "folder" and inside != ["dedans"]:
            problems.append(f"{label}: the folder holds {inside!r}")
    return problems


def stale_temporary(program):
    """A temporary file left by a killed save is taken back by the next save."""
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS, "client.txt.tmp": "1 9"})
    try:
        result = run(program, work, CUSTOMER)
        donnee = snapshot(os.path.join(work, "donnee"))
    finally:
        shutil.rmtree(work)
    wanted = {"articles.txt": ("file", ARTICLES), "client.txt": ("file", CLIENTS_SAVED)}
    if donnee != wanted or result.stderr:
        return [f"stale temporary file: donnee/ is {donnee!r}, stderr {result.stderr!r}"]
    return []


def tracer():
    """strace's command line prefix and the environment it needs, or None."""
    strace = shutil.which("strace")
    if strace is None:
        return None
    env = dict(os.environ)
    # The leak checker cannot run under a tracer.
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    return [strace, "-f", "-qq", "-e", "signal=none"], env


def killed_saves(program):
    """Three saves killed at their rename leave one stray file; the next save takes it back."""
    traced = tracer()
    if traced is None:
        print("SKIP killed saves: strace not found")
        return []
    prefix, env = traced
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        for _ in range(3):
            result = subprocess.run(
                prefix
                + ["-o", "/dev/null", "-e", "inject=/^rename(at2?)?$:signal=SIGKILL", program],
                cwd=work,
                input=CUSTOMER,
                capture_output=True,
                env=env,
                timeout=WAIT_SECONDS,
            )
            if result.returncode != -9 and result.returncode != 137:
                print(f"SKIP killed saves: strace did not kill the save ({result.stderr[-200:]!r})")
                return []
        killed = snapshot(os.path.join(work, "donnee"))
        result = run(program, work, CUSTOMER)
        saved = snapshot(os.path.join(work, "donnee"))
    finally:
        shutil.rmtree(work)
    problems = []
    wanted = {
        "articles.txt": ("file", ARTICLES),
        "client.txt": ("file", CLIENTS),
        "client.txt.tmp": ("file", CLIENTS_SAVED),
    }
    if killed != wanted:
        problems.append(f"killed saves: donnee/ is {killed!r}, expected {wanted!r}")
    wanted = {"articles.txt": ("file", ARTICLES), "client.txt": ("file", CLIENTS_SAVED)}
    if saved != wanted or result.returncode != 0:
        problems.append(f"save after the killed ones: donnee/ is {saved!r}")
    return problems


def durable(program):
    """The temporary file is put on disk before the rename, the folder after it."""
    traced = tracer()
    if traced is None:
        print("SKIP durable save: strace not found")
        return []
    prefix, env = traced
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        trace = os.path.join(work, "trace")
        result = subprocess.run(
            prefix + ["-o", trace, "-e", "trace=%file,fsync,close,flock", program],
            cwd=work,
            input=CUSTOMER,
            capture_output=True,
            env=env,
            timeout=WAIT_SECONDS,
        )
        if result.returncode != 0 or not os.path.exists(trace):
            print(f"SKIP durable save: strace could not trace ({result.stderr[-200:]!r})")
            return []
        with open(trace) as f:
            lines = f.read().splitlines()
    finally:
        shutil.rmtree(work)
    # Each call as (name, subject): a descriptor is named after the path it was opened with. The
    # folder's descriptor that holds the session's lock is no part of a save.
    opened = {}
    events = []
    for line in lines:
        line = re.sub(r"^\d+ +", "", line)
        found = re.match(r"flock\((\d+), LOCK_EX\|LOCK_NB\) += 0$", line)
        if found:
            opened.pop(found.group(1), None)
            continue
        found = re.match(r'open(?:at)?\((?:AT_FDCWD, )?"([^"]*)".* = (\d+)$', line)
        if found:
            opened[found.group(2)] = found.group(1)
            continue
        found = re.match(r"(fsync|close)\((\d+)\) += 0$", line)
        if found and found.group(2) in opened:
            call, fd = found.groups()
            events.append((call, opened.pop(fd) if call == "close" else opened[fd]))
            continue
        found = re.match(
            r'rename(?:at2?)?\((?:AT_FDCWD, )?"([^"]*)", (?:AT_FDCWD, )?"([^"]*)".* = 0$', line
        )
        if found:
            events.append(("rename", found.group(1) + " -> " + found.group(2)))
    # The loads open and close the data files too; only the save's calls count here.
    events = [e for e in events if e[0] == "rename" or e[1] in ("donnee", "donnee/client.txt.tmp")]
    wanted = [
        ("fsync", "donnee/client.txt.tmp"),
        ("close", "donnee/client.txt.tmp"),
        ("rename", "donnee/client.txt.tmp -> donnee/client.txt"),
        ("fsync", "donnee"),
        ("close", "donnee"),
    ]
    if events != wanted:
        return [f"durable save: the calls were {events!r}, expected {wanted!r}"]
    return []


def size_limit(program):
    """No file may grow past 0 bytes and SIGXFSZ has its default action: the save fails cleanly."""

    def no_file_growth():
        resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))

    files = {"articles.txt": ARTICLES, "client.txt": CLIENTS}
    work = make_folder(files)
    try:
        # subprocess gives the child the default action for SIGXFSZ.
        result = run(program, work, CUSTOMER + LEAVE_CUSTOMER, preexec_fn=no_file_growth)
        donnee = snapshot(os.path.join(work, "donnee"))
    finally:
        shutil.rmtree(work)
    problems = []
    if result.returncode != 0:
        problems.append(f"size limit: exit status {result.returncode}")
    if result.stderr.decode() != f"fopen: {os.strerror(27)}\n":  # EFBIG
        problems.append(f"size limit: stderr {result.stderr!r}")
    if not result.stdout.decode().endswith(QUESTION_CLIENT + BYE):
        problems.append(f"size limit: stdout ends {result.stdout[-120:]!r}")
    if donnee != {name: ("file", text) for name, text in files.items()}:
        problems.append(f"size limit: donnee/ is {donnee!r}")
    return problems


def owners(program):
    """As root the files keep owner, group and mode; as a member of its group, a file keeps it."""
    setpriv = shutil.which("setpriv")
    if os.geteuid() != 0 or setpriv is None:
        print("SKIP owner and group: needs root and setpriv to run as another user")
        return []
    problems = []

    # Root changes the password of a shop whose files belong to the shop's account.
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": MDP})
    try:
        for name, mode in (("mdp.txt", 0o600), ("client.txt", 0o640), ("articles.txt", 0o644)):
            os.chown(os.path.join(work, "donnee", name), 65534, 65534)
            os.chmod(os.path.join(work, "donnee", name), mode)
        run(program, work, b"1\nboutique\n11\n0\nNeuf\nNeuf\n0\n12\n")
        found = {}
        for name in ("mdp.txt", "client.txt", "articles.txt"):
            state = os.stat(os.path.join(work, "donnee", name))
            found[name] = (state.st_uid, state.st_gid, state.st_mode & 0o7777)
        with open(os.path.join(work, "donnee", "mdp.txt")) as f:
            word = f.read()
    finally:
        shutil.rmtree(work)
    wanted = {
        "mdp.txt": (65534, 65534, 0o600),
        "client.txt": (65534, 65534, 0o640),
        "articles.txt": (65534, 65534, 0o644),
    }
    if found != wanted or word != "Neuf 0":
        problems.append(f"saved as root: {found!r} holding {word!r}, expected {wanted!r}")

    # An unprivileged user of the group 4242 saves a client file of that group.
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        copy = os.path.join(work, "boutique")
        shutil.copy(program, copy)  # the build folder may not be open to other users
        for path in (work, os.path.join(work, "donnee"), copy):
            os.chown(path, 65534, 65534)
        os.chown(os.path.join(work, "donnee", "articles.txt"), 65534, 65534)
        client = os.path.join(work, "donnee", "client.txt")
        os.chown(client, 0, 4242)
        os.chmod(client, 0o660)
        result = subprocess.run(
            [setpriv, "--reuid=65534", "--regid=65534", "--groups=4242", copy],
            cwd=work,
            input=CUSTOMER,
            capture_output=True,
            timeout=WAIT_SECONDS,
        )
        state = os.stat(client)
        with open(client) as f:
            text = f.read()
    finally:
        shutil.rmtree(work)
    found = (state.st_gid, state.st_mode & 0o7777, text)
    if found != (4242, 0o660, CLIENTS_SAVED) or result.stderr:
        problems.append(
            f"saved by a member of the group: group {found[0]}, mode {found[1]:o}, {text!r},"
            f" stderr {result.stderr!r}"
        )
    return problems


def link_to_missing_file(program):
    """The catalogue is a link to a file of a folder that exists, not made yet: the quit makes it."""
    work = make_folder({"client.txt": CLIENTS, "mdp.txt": MDP})
    try:
        os.mkdir(os.path.join(work, "stock"))
        os.symlink("../stock/articles.txt", os.path.join(work, "donnee", "articles.txt"))
        result = run(program, work, b"1\nboutique\n5\n7\n1\n1\n1\n12\n")
        donnee = snapshot(os.path.join(work, "donnee"))
        stock = snapshot(os.path.join(work, "stock"))
    finally:
        shutil.rmtree(work)
    problems = []
    if result.stderr.decode() != "fopen: No such file or directory\n":
        problems.append(f"link to a missing file: stderr {result.stderr!r}")
    if not result.stdout.decode().endswith(SAVED_ARTICLES + SAVED_CLIENTS + BYE):
        problems.append(f"link to a missing file: stdout ends {result.stdout[-100:]!r}")
    if donnee["articles.txt"] != ("link", "../stock/articles.txt"):
        problems.append(f"link to a missing file: the link is now {donnee['articles.txt']!r}")
    if stock != {"articles.txt": ("file", "\t 7\t  1.00\t 1.00\t 1.00\n")}:
        problems.append(f"link to a missing file: stock/ holds {stock!r}")
    return problems


def folder_sync_fails(program):
    """The save's second fsync, the folder's after the rename, fails: the save is made."""
    traced = tracer()
    if traced is None:
        print("SKIP failing folder sync: strace not found")
        return []
    prefix, env = traced
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        result = subprocess.run(
            prefix + ["-o", "/dev/null", "-e", "inject=fsync:error=EIO:when=2", program],
            cwd=work, input=CUSTOMER, capture_output=True, env=env, timeout=WAIT_SECONDS)
        donnee = snapshot(os.path.join(work, "donnee"))
    finally:
        shutil.rmtree(work)
    if result.returncode != 0 or result.stderr or not result.stdout.decode().endswith(
            "suspendu.\n" + BYE):
        return [f"failing folder sync: status {result.returncode}, stderr {result.stderr!r}, "
                f"stdout ends {result.stdout[-80:]!r}"]
    if donnee["client.txt"] != ("file", CLIENTS_SAVED):
        return [f"failing folder sync: client.txt is {donnee['client.txt']!r}"]
    return []


# Client 1 buys two units of article 11 (a credit of 0.70), then pays 1.00 from the kitty: the
# deduction's amount is the last thing read before the save.
ACHAT = b"2\n1\n0\n5\n5\n3\n11\n2\n9\n1\n"
MONTANT = "Entrez le montant à déduire de votre cagnotte : "
ACHAT_SAUVE = "1 4.70 0\n2 3.50 1\n"


def broken_output(program):
    """The reader of standard output goes away at the last prompt; the program saves, then meets
    SIGPIPE at its next write. The same with a file-size limit reached by the output there."""
    problems = []
    work = make_folder({"articles.txt": ARTICLES, "client.txt": CLIENTS})
    try:
        dialogue = outils_essai.Dialogue(program, work, WAIT_SECONDS)
        try:
            dialogue.taper(ACHAT)
            dialogue.attendre(MONTANT)
            dialogue.processus.stdout.close()
            dialogue.taper(b"1\n")
            dialogue.processus.stdin.close()
            dialogue.processus.wait(WAIT_SECONDS)
        finally:
            dialogue.arreter()
        if dialogue.processus.returncode != -signal.SIGPIPE:
            problems.append(f"reader gone: status {dialogue.processus.returncode}")
        if snapshot(os.path.join(work, "donnee"))["client.txt"] != ("file", ACHAT_SAUVE):
            problems.append(f"reader gone: donnee/ is {snapshot(os.path.join(work, 'donnee'))!r}")

        # The same session into a file that may hold no more than the output up to the prompt.
        with open(os.path.join(work, "donnee", "client.txt"), "w") as f:
            f.write(CLIENTS)
        complete = run(program, work, ACHAT + b"1\n").stdout
        limit = complete.index(MONTANT.encode()) + len(MONTANT.encode())
        with open(os.path.join(work, "donnee", "client.txt"), "w") as f:
            f.write(CLIENTS)

        def output_limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        with tempfile.TemporaryFile() as out:
            result = subprocess.run([program], cwd=work, input=ACHAT + b"1\n", stdout=out,
                                    stderr=subprocess.PIPE, preexec_fn=output_limit,
                                    timeout=WAIT_SECONDS)
            out.seek(0)
            written = out.read()
        if result.returncode != -signal.SIGXFSZ or written != complete[:limit]:
            problems.append(f"output size limit: status {result.returncode}, "
                            f"{len(written)} bytes written of {limit}")
        if snapshot(os.path.join(work, "donnee"))["client.txt"] != ("file", ACHAT_SAUVE):
            problems.append(f"output size limit: donnee/ is {snapshot(os.path.join(work, 'donnee'))!r}")
    finally:
        shutil.rmtree(work)
    return problems


def rest_changed_meanwhile(program):
    """client.txt holds a line that does not load, so its save copies the rest; meanwhile another
    program replaces the file by a rename, or changes it in place."""
    start = "1 5 0\nx\n2 3 1\n"

    def replace(path):
        with open(path + ".autre", "w") as f:
            f.write("9 9 9\n0 0\n")
        os.rename(path + ".autre", path)

    def append(path):
        with open(path, "a") as f:
            f.write("3 1 0\n")

    cases = [
        ("replaced by a rename", replace, b"12\n", "1 5.00 0\nx\n2 3 1\n", "",
         SAVED_ARTICLES + SAVED_CLIENTS + BYE),
        ("changed in place", append, b"12\n1\n", start + "3 1 0\n",
         f"fopen: {os.strerror(116)}\n", SAVED_ARTICLES + QUESTION_MANAGER + BYE),  # ESTALE
    ]
    problems = []
    for label, change, typed, saved, stderr, end in cases:
        work = make_folder({"articles.txt": ARTICLES, "client.txt": start, "mdp.txt": MDP})
        try:
            dialogue = outils_essai.Dialogue(program, work, WAIT_SECONDS)
            try:
                dialogue.taper(b"1\nboutique\n")
                dialogue.attendre("+\nVous choisissez: ")
                change(os.path.join(work, "donnee", "client.txt"))
                dialogue.taper(typed)
                status, out, err = dialogue.finir()
            finally:
                dialogue.arreter()
            found = snapshot(os.path.join(work, "donnee"))["client.txt"]
        finally:
            shutil.rmtree(work)
        if found != ("file", saved):
            problems.append(f"{label}: client.txt is {found!r}, expected {saved!r}")
        if err.decode() != stderr or not out.decode().endswith(end) or status != 0:
            problems.append(f"{label}: status {status}, stderr {err!r}, stdout ends {out[-100:]!r}")
    return problems


def full_disk(program):
    """donnee/ on a tmpfs filled to the last byte: the quit fails and asks; space is freed while
    it waits, and the try again saves both tables."""
    if os.geteuid() != 0 or shutil.which("mount") is None:
        print("SKIP full disk: needs root to mount a tmpfs")
        return []
    work = tempfile.mkdtemp(prefix="boutique-plein-")
    donnee = os.path.join(work, "donnee")
    os.mkdir(donnee)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", donnee],
                             capture_output=True)
    if mounted.returncode != 0:
        shutil.rmtree(work)
        print(f"SKIP full disk: mount refused ({mounted.stderr[-100:]!r})")
        return []
    problems = []
    try:
        for name, text in {"articles.txt": ARTICLES, "client.txt": CLIENTS, "mdp.txt": MDP}.items():
            with open(os.path.join(donnee, name), "w") as f:
                f.write(text)
        filler = os.path.join(work, "donnee", "remplissage")
        descriptor = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(descriptor, b"x" * 4096) > 0:
                pass
        except OSError:
            pass
        os.close(descriptor)
        dialogue = outils_essai.Dialogue(program, work, WAIT_SECONDS)
        try:
            dialogue.taper(b"1\nboutique\n8\n7\n12\n")
            dialogue.attendre(QUESTION_MANAGER)
            os.remove(filler)
            dialogue.taper(b"0\n")
            status, out, err = dialogue.finir()
        finally:
            dialogue.arreter()
        found = snapshot(donnee)
        space = os.strerror(28)  # ENOSPC
        if err.decode() != f"\n Problème ouverture ficher\nfopen: {space}\n":
            problems.append(f"full disk: stderr {err!r}")
        if status != 0 or not out.decode().endswith(
                QUESTION_MANAGER + SAVED_ARTICLES + SAVED_CLIENTS + BYE):
            problems.append(f"full disk: status {status}, stdout ends {out[-160:]!r}")
        if found.get("client.txt") != ("file", CLIENTS_SAVED + "7 0.00 0\n"):
            problems.append(f"full disk: donnee/ is {found!r}")
    finally:
        subprocess.run(["umount", donnee], capture_output=True)
        shutil.rmtree(work)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    program = os.path.abspath(parser.parse_args().program)
    problems = []
    for check in (
        link_followed, not_regular, stale_temporary, killed_saves, durable, size_limit, owners,
        link_to_missing_file, folder_sync_fails, broken_output, rest_changed_meanwhile, full_disk,
    ):
        problems += check(program)
    return outils_essai.conclure("sauvegarde_fichiers", problems)


if __name__ == "__main__":
    sys.exit(main())
