#!/usr/bin/env python3
"""Compares two builds of boutique on two workloads: time, peak memory, writes.

Builds the program twice, each on its own sources and in its own build folder:
  - "actuel": the work tree as it stands (uncommitted changes included), or --actuel REV;
  - "base": --base REV (default 01b6140), extracted with git archive.
Each is configured with its own tree's `default` preset (tests off) and only the `boutique`
target is built.

Two workloads, with the data and the input on tmpfs where there is one:
  - "customer": the long customer session of bench/session_generee.py (--actions menu actions
    on a 100-article catalogue); its floor is a tiny C program that reads the same input and
    writes the same output bytes in blocks of 256 KiB, and nothing else;
  - "mixed": runs of both interfaces one after the other on one shop (session_mixte, about
    --lignes typed lines, seed --graine): refused entries, listings, password changes, each a
    durable save, long carts with their recaps, a save at every quit. Its floor replays exactly
    the system calls that actuel makes on it (strace): the same reads and writes, in the same
    sizes, on the same descriptors, the saves' opens, writes, fsyncs, renames and their checks,
    and nothing else; it is generated as C, compiled and run as one process per run.
For each workload, the script:
  - runs base and actuel once and checks that they print the same standard output and
    standard error, end with the same statuses and leave the same donnee/ files (fails
    otherwise);
  - runs base, actuel and the floor in turn, --repetitions times each, every run with its input
    read from a file, the output sent to /dev/null and a fresh copy of donnee/;
  - prints the median wall time of each with its range, the median of the ratios
    actuel/base and actuel/floor taken run by run with their ranges, each one's peak resident
    memory (GNU time, %M: the largest of a workload's runs, the median of --repetitions such
    measures) and its write calls to standard output (strace);
  - measures the peak memory of base and actuel again on the same kind of workload a quarter as
    long, to show whether it grows with the session's length.

Wall times include starting the processes from this script, the same for all three.
Exit status: 0 when the figures are printed, 1 when the two builds do not say or save the
same thing or a run fails, 2 when a build fails or a tool or revision is missing.

Usage: bench/comparer.py [--base REV] [--actuel REV] [--actions N] [--lignes N] [--graine N]
                         [--repetitions N]
"""

import argparse
import filecmp
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ left in bench/
BENCH = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, BENCH)
from session_generee import catalogue, session, session_mixte  # noqa: E402

BASE_PAR_DEFAUT = "01b6140"  # the main of the last speed step
GRAINE_PAR_DEFAUT = 1
TIME = "/usr/bin/time"
BLOC = 1 << 18

PLANCHER_C = r"""
/* Reads standard input to its end, then copies the file named by argv[1] to standard output,
   both in blocks of 256 KiB: the least any program can do to hold this dialogue. */
#include <fcntl.h>
#include <unistd.h>

enum { BLOC = %d };
static char tampon[BLOC];

int main(int argc, char **argv) {
  ssize_t n;
  if (argc != 2) return 2;
  while ((n = read(0, tampon, BLOC)) > 0) {
  }
  if (n < 0) return 1;
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  while ((n = read(fd, tampon, BLOC)) > 0) {
    for (ssize_t fait = 0; fait < n;) {
      ssize_t w = write(1, tampon + fait, (size_t)(n - fait));
      if (w < 0) return 1;
      fait += w;
    }
  }
  return n < 0;
}
""" % BLOC


class Echec(Exception):
    """A failure that ends the comparison with a message and an exit status."""

    def __init__(self, message, statut):
        super().__init__(message)
        self.statut = statut


def executer(commande, **options):
    """Runs a command in a process group of its own; returns its exit status.

    On an interruption the whole group is killed and waited for (a build's compilers, the
    program under time or strace), so that no process still writes in a folder being removed."""
    processus = subprocess.Popen(commande, start_new_session=True, **options)
    try:
        return processus.wait()
    except BaseException:
        try:
            os.killpg(processus.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        processus.wait()
        for _ in range(200):  # the rest of the group: up to 2 s to be gone
            try:
                os.killpg(processus.pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.01)
        raise


def progres(texte):
    print(texte, file=sys.stderr, flush=True)


def git(depot, *arguments):
    resultat = subprocess.run(["git", "-C", depot, *arguments], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    if resultat.returncode != 0:
        raise Echec(f"git {' '.join(arguments)}: {resultat.stderr.strip()}", 2)
    return resultat.stdout.strip()


def verifier_outils():
    manquants = []
    for outil, paquet in (("git", "git"), ("tar", "tar"), ("cmake", "cmake"), ("cc", "gcc"),
                          ("strace", "strace")):
        if shutil.which(outil) is None:
            manquants.append(f"{outil} (apt-get install {paquet})")
    if not os.access(TIME, os.X_OK):
        manquants.append(f"GNU time as {TIME} (apt-get install time)")
    else:
        essai = subprocess.run([TIME, "-f", "%M", "true"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
        if essai.returncode != 0 or not essai.stderr.strip().isdigit():
            manquants.append(f"GNU time as {TIME}, with -f %M (apt-get install time)")
    if manquants:
        raise Echec("missing: " + "; ".join(manquants), 2)


def resoudre(depot, revision):
    """Returns (full hash, one-line description) of a revision, or fails clearly."""
    resultat = subprocess.run(["git", "-C", depot, "rev-parse", "--verify", "--quiet",
                               revision + "^{commit}"], stdout=subprocess.PIPE, text=True)
    if resultat.returncode != 0:
        raise Echec(f"unknown revision: {revision}", 2)
    empreinte = resultat.stdout.strip()
    return empreinte, git(depot, "log", "-1", "--format=%h %<(50,trunc)%s", empreinte).rstrip()


def taches_du_preset(sources):
    """The parallelism of the tree's default build preset, so the build takes no more."""
    try:
        with open(os.path.join(sources, "CMakePresets.json")) as f:
            presets = json.load(f)
        for preset in presets.get("buildPresets", []):
            if preset.get("name") == "default" and "jobs" in preset:
                return int(preset["jobs"])
    except (OSError, ValueError):
        pass
    return 8


def construire(nom, sources, dossier_build):
    """Configures and builds the boutique target of a source tree; returns the executable."""
    journal = dossier_build + ".log"
    if os.path.exists(os.path.join(sources, "CMakePresets.json")):
        configuration = ["cmake", "--preset", "default"]
    else:
        configuration = ["cmake", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
    configuration += ["-S", sources, "-B", dossier_build, "-DBOUTIQUE_TESTS=OFF"]
    construction = ["cmake", "--build", dossier_build, "--target", "boutique",
                    "--parallel", str(taches_du_preset(sources))]
    with open(journal, "w") as sortie:
        for commande in (configuration, construction):
            sortie.write("$ " + " ".join(commande) + "\n")
            sortie.flush()
            if executer(commande, cwd=sources, stdin=subprocess.DEVNULL, stdout=sortie,
                        stderr=subprocess.STDOUT) != 0:
                with open(journal, errors="replace") as f:
                    fin = f.readlines()[-40:]
                raise Echec(f"the build of {nom} failed; the end of its log:\n" +
                            "".join(fin), 2)
    executable = os.path.join(dossier_build, "boutique")
    if not os.access(executable, os.X_OK):
        raise Echec(f"the build of {nom} left no executable at {executable}", 2)
    return executable


def extraire(depot, empreinte, destination):
    """Writes the files of a commit into destination (which must not exist)."""
    os.mkdir(destination)
    archive = subprocess.Popen(["git", "-C", depot, "archive", "--format=tar", empreinte],
                               stdout=subprocess.PIPE)
    extraction = subprocess.run(["tar", "-x", "-C", destination], stdin=archive.stdout)
    archive.stdout.close()
    if archive.wait() != 0 or extraction.returncode != 0:
        raise Echec(f"could not extract {empreinte[:12]} with git archive", 2)


def compiler_plancher(dossier):
    source = os.path.join(dossier, "plancher.c")
    executable = os.path.join(dossier, "plancher")
    with open(source, "w") as f:
        f.write(PLANCHER_C)
    resultat = subprocess.run(["cc", "-O2", "-o", executable, source],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if resultat.returncode != 0:
        raise Echec("the floor program does not compile:\n" + resultat.stdout, 2)
    return executable


class Charge:
    """A workload: a model donnee/ and the typed inputs of its runs, which run one after the other
    on one shop, each program in a fresh copy of the model."""

    def __init__(self, dossier, nom, fichiers, entrees):
        self.dossier = dossier
        self.nom = nom
        self.modele = os.path.join(dossier, "modele")
        os.makedirs(os.path.join(self.modele, "donnee"))
        for fichier, texte in fichiers.items():
            with open(os.path.join(self.modele, "donnee", fichier), "w") as f:
                f.write(texte)
        self.entrees = []
        for numero, texte in enumerate(entrees):
            chemin = os.path.join(dossier, f"entree-{numero}")
            with open(chemin, "w") as f:
                f.write(texte)
            self.entrees.append(chemin)
        self.execution = os.path.join(dossier, "execution")
        os.mkdir(self.execution)

    def octets_tapes(self):
        return b"".join(open(chemin, "rb").read() for chemin in self.entrees)

    def donnee_fraiche(self):
        donnee = os.path.join(self.execution, "donnee")
        shutil.rmtree(donnee, ignore_errors=True)
        shutil.copytree(os.path.join(self.modele, "donnee"), donnee)

    def lancer(self, commande, sorties=None):
        """Runs every run of the workload in a fresh donnee/, `commande(numero)` giving each
        run's command line; returns (statuses, wall seconds). `sorties(numero)` gives the files
        for a run's standard output and error, or both go to /dev/null."""
        self.donnee_fraiche()
        statuts = []
        debut = time.perf_counter()
        for numero, chemin in enumerate(self.entrees):
            with open(chemin, "rb") as entree:
                if sorties is None:
                    statuts.append(subprocess.run(commande(numero), cwd=self.execution,
                                                  stdin=entree, stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL).returncode)
                else:
                    sortie, erreurs = sorties(numero)
                    with open(sortie, "wb") as so, open(erreurs, "wb") as se:
                        statuts.append(subprocess.run(commande(numero), cwd=self.execution,
                                                      stdin=entree, stdout=so,
                                                      stderr=se).returncode)
        return statuts, time.perf_counter() - debut

    def lancer_sous(self, outil, commande):
        """Runs every run under a measuring tool, `outil(numero)` its prefix; returns the
        statuses."""
        self.donnee_fraiche()
        statuts = []
        for numero, chemin in enumerate(self.entrees):
            with open(chemin, "rb") as entree:
                statuts.append(executer(outil(numero) + commande(numero), cwd=self.execution,
                                        stdin=entree, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
        return statuts

    def capturer(self, nom, commande):
        """Runs once and keeps each run's stdout and stderr, and donnee/ at the end, under
        nom/; returns the statuses."""
        garde = os.path.join(self.dossier, nom)
        os.mkdir(garde)
        statuts, _ = self.lancer(commande, lambda numero: (
            os.path.join(garde, f"stdout-{numero}"), os.path.join(garde, f"stderr-{numero}")))
        shutil.copytree(os.path.join(self.execution, "donnee"), os.path.join(garde, "donnee"))
        return statuts

    def memoire(self, commande, attendus):
        """Peak resident memory in KiB, the largest of the runs, by GNU time."""
        rapport = os.path.join(self.dossier, "time-{}.txt")
        statuts = self.lancer_sous(lambda numero: [TIME, "-f", "%M", "-o",
                                                   rapport.format(numero)], commande)
        pics = []
        for numero in range(len(self.entrees)):
            chemin = rapport.format(numero)
            mots = open(chemin).read().split() if os.path.exists(chemin) else []
            if not mots or not mots[-1].isdigit():
                raise Echec(f"GNU time gave no peak memory for {commande(numero)[0]}", 1)
            pics.append(int(mots[-1]))
        if statuts != attendus:
            raise Echec(f"{commande(0)[0]} ended with {statuts} under GNU time", 1)
        return max(pics)

    def tracer(self, commande, attendus, appels="write"):
        """The trace of each run by strace, as a list of files."""
        trace = os.path.join(self.dossier, "strace-{}.txt")
        statuts = self.lancer_sous(lambda numero: ["strace", "-s", "0", "-e", f"trace={appels}",
                                                   "-o", trace.format(numero)], commande)
        if statuts != attendus:
            raise Echec(f"strace could not trace {commande(0)[0]} (statuses {statuts}; is "
                        "ptrace allowed here?)", 2)
        return [trace.format(numero) for numero in range(len(self.entrees))]

    def ecritures(self, commande, attendus):
        """Write calls to standard output of all the runs, counted by strace."""
        total = 0
        for chemin in self.tracer(commande, attendus):
            with open(chemin, errors="replace") as f:
                total += sum(1 for ligne in f if ligne.startswith("write(1,"))
        return total


# The floor of the mixed workload: the system calls actuel makes on it, replayed by a C program
# generated from their trace, one function per run. Only what the program itself asks of the
# system counts; what the loader and the C library do to start a process (mmap, brk and the
# like) is done by the floor's own start, and the trace is read from the program's first call,
# the lock of donnee/, on.

PLANCHER_APPELS_DEBUT = r"""/* Replays the system calls of boutique on a workload, and does nothing else. */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

static char tampon[1 << 17];
static int d[4096];
static struct stat etat;
static struct termios reglages;
static struct sigaction ignorer, anciennes[65];

static void R(int f, size_t n) { if (read(d[f], tampon, n) < 0) {} }
static void W(int f, size_t n) { if (write(d[f], tampon, n) < 0) {} }
static void O(int f, const char *chemin, int drapeaux, mode_t mode) {
  d[f] = openat(AT_FDCWD, chemin, drapeaux, mode);
}
static void C(int f) { close(d[f]); }
static void F(int f) { fsync(d[f]); }
static void N(const char *ancien, const char *nouveau) { rename(ancien, nouveau); }
static void U(const char *chemin) { unlink(chemin); }
static void S(const char *chemin, int drapeaux) { fstatat(AT_FDCWD, chemin, &etat, drapeaux); }
static void X(int f) { fstat(d[f], &etat); }
static void A(const char *chemin, int mode) { access(chemin, mode); }
static void H(int f, uid_t proprietaire, gid_t groupe) { if (fchown(d[f], proprietaire, groupe)) {} }
static void M(int f, mode_t mode) { fchmod(d[f], mode); }
static void I(int signal) { sigaction(signal, &ignorer, &anciennes[signal]); }
static void D(int signal) { sigaction(signal, &anciennes[signal], NULL); }
static void T(int f) { ioctl(d[f], TCGETS, &reglages); }
static void P(int f, int delai) { struct pollfd p = {d[f], POLLIN, 0}; poll(&p, 1, delai); }
static void L(int f, off_t decalage, int depuis) { lseek(d[f], decalage, depuis); }
static void K(int f, int operation) { flock(d[f], operation); }
static void Q(const char *chemin) { if (readlink(chemin, tampon, sizeof tampon)) {} }
"""

RE_CHAINE = r'"((?:[^"\\]|\\.)*)"'
MOTIFS_APPELS = [
    (re.compile(r"read\((\d+), .*, (\d+)\)\s+= "), lambda m: f"R({m[1]}, {m[2]});"),
    (re.compile(r"write\((\d+), .*, (\d+)\)\s+= "), lambda m: f"W({m[1]}, {m[2]});"),
    (re.compile(r"openat\(AT_FDCWD, " + RE_CHAINE + r", ([A-Z_|]+)(?:, (0\d*))?\)\s+= (-?\d+)"),
     lambda m: f'O({m[4] if int(m[4]) >= 0 else 4095}, "{m[1]}", {m[2]}, {m[3] or 0});'),
    (re.compile(r"close\((\d+)\)"), lambda m: f"C({m[1]});"),
    (re.compile(r"fsync\((\d+)\)"), lambda m: f"F({m[1]});"),
    (re.compile(r"rename\(" + RE_CHAINE + ", " + RE_CHAINE + r"\)"),
     lambda m: f'N("{m[1]}", "{m[2]}");'),
    (re.compile(r"unlink\(" + RE_CHAINE + r"\)"), lambda m: f'U("{m[1]}");'),
    (re.compile(r"newfstatat\(AT_FDCWD, " + RE_CHAINE + r", .*, (AT_SYMLINK_NOFOLLOW|0)\)"),
     lambda m: f'S("{m[1]}", {m[2]});'),
    (re.compile(r"newfstatat\((\d+), \"\", .*AT_EMPTY_PATH\)"), lambda m: f"X({m[1]});"),
    (re.compile(r"fstat\((\d+), "), lambda m: f"X({m[1]});"),
    (re.compile(r"access\(" + RE_CHAINE + r", ([A-Z_|]+)\)"), lambda m: f'A("{m[1]}", {m[2]});'),
    (re.compile(r"fchown\((\d+), (-?\d+), (-?\d+)\)"),
     lambda m: f"H({m[1]}, (uid_t){m[2]}, (gid_t){m[3]});"),
    (re.compile(r"fchmod\((\d+), (0\d*)\)"), lambda m: f"M({m[1]}, {m[2]});"),
    (re.compile(r"rt_sigaction\((SIG[A-Z]+), \{sa_handler=SIG_IGN"), lambda m: f"I({m[1]});"),
    (re.compile(r"rt_sigaction\((SIG[A-Z]+), \{sa_handler=SIG_DFL"), lambda m: f"D({m[1]});"),
    (re.compile(r"ioctl\((\d+), TCGETS"), lambda m: f"T({m[1]});"),
    (re.compile(r"poll\(\[\.\.\.\], 1, (-?\d+)\)"), lambda m: f"P(0, {m[1]});"),
    (re.compile(r"lseek\((\d+), (-?\d+), (SEEK_[A-Z]+)\)"), lambda m: f"L({m[1]}, {m[2]}, {m[3]});"),
    (re.compile(r"flock\((\d+), ([A-Z_|]+)\)"), lambda m: f"K({m[1]}, {m[2]});"),
    (re.compile(r"readlink\(" + RE_CHAINE), lambda m: f'Q("{m[1]}");'),
]
# What a process's start and end, or its memory, ask of the system: done by the floor itself.
APPELS_DU_DEMARRAGE = ("mmap", "munmap", "mprotect", "brk", "exit_group", "+++")


def appels_rejoues(trace):
    """The C calls that replay a run's trace, from the lock of donnee/ on."""
    with open(trace, errors="replace") as f:
        lignes = f.read().splitlines()
    debut = next((i for i, l in enumerate(lignes) if l.startswith('openat(AT_FDCWD, "donnee",')),
                 None)
    if debut is None:
        raise Echec(f"no lock of donnee/ in the trace {trace}", 1)
    appels = []
    for ligne in lignes[debut:]:
        if ligne.startswith(APPELS_DU_DEMARRAGE):
            continue
        for motif, ecrire in MOTIFS_APPELS:
            trouve = motif.match(ligne)
            if trouve:
                appels.append(ecrire(trouve))
                break
        else:
            raise Echec(f"the floor cannot replay this call of the trace: {ligne[:120]}", 1)
    return appels


def compiler_plancher_appels(dossier, traces):
    """Compiles the floor that replays the traces; run N replays the trace of run N."""
    source = os.path.join(dossier, "plancher_appels.c")
    executable = os.path.join(dossier, "plancher_appels")
    nombre = 0
    with open(source, "w") as f:
        f.write(PLANCHER_APPELS_DEBUT)
        for numero, trace in enumerate(traces):
            appels = appels_rejoues(trace)
            nombre += len(appels)
            f.write(f"static void run{numero}(void) {{\n  " + "\n  ".join(appels) + "\n}\n")
        f.write("int main(int argc, char **argv) {\n"
                "  for (int i = 0; i < 3; ++i) d[i] = i;\n"
                "  ignorer.sa_handler = SIG_IGN;\n"
                "  switch (argc == 2 ? atoi(argv[1]) : -1) {\n")
        for numero in range(len(traces)):
            f.write(f"    case {numero}: run{numero}(); break;\n")
        f.write("    default: return 2;\n  }\n  return 0;\n}\n")
    resultat = subprocess.run(["cc", "-O2", "-o", executable, source],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if resultat.returncode != 0:
        raise Echec("the system-call floor does not compile:\n" + resultat.stdout[-2000:], 2)
    return executable, nombre


def premiere_difference(chemin_a, chemin_b):
    with open(chemin_a, "rb") as f:
        a = f.read()
    with open(chemin_b, "rb") as f:
        b = f.read()
    commun = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    ligne = a.count(b"\n", 0, commun) + 1
    debut = max(0, commun - 120)
    return (f"    {len(a)} bytes against {len(b)}; first difference at byte {commun} "
            f"(line {ligne})\n"
            f"    base:   {a[debut:commun + 120]!r}\n"
            f"    actuel: {b[debut:commun + 120]!r}")


def comparer_sorties(charge, statuts_base, statuts_actuel):
    """Fails unless both said, returned and saved the same on every run; describes what they
    did: bytes of stdout and stderr, the files of donnee/."""
    base = os.path.join(charge.dossier, "base")
    actuel = os.path.join(charge.dossier, "actuel")
    ecarts = []
    if statuts_base != statuts_actuel:
        ecarts.append(f"  exit statuses: base {statuts_base}, actuel {statuts_actuel}")
    tailles = [0, 0]
    for numero in range(len(charge.entrees)):
        for indice, flux in enumerate(("stdout", "stderr")):
            a, b = (os.path.join(dossier, f"{flux}-{numero}") for dossier in (base, actuel))
            tailles[indice] += os.path.getsize(a)
            if not filecmp.cmp(a, b, shallow=False):
                ecarts.append(f"  {flux} of run {numero + 1} differs:\n" +
                              premiere_difference(a, b))
    donnee_a, donnee_b = os.path.join(base, "donnee"), os.path.join(actuel, "donnee")
    noms = sorted(set(os.listdir(donnee_a)) | set(os.listdir(donnee_b)))
    for nom in noms:
        a, b = os.path.join(donnee_a, nom), os.path.join(donnee_b, nom)
        if not (os.path.isfile(a) and os.path.isfile(b)):
            ecarts.append(f"  donnee/{nom} is left by only one of them")
        elif not filecmp.cmp(a, b, shallow=False):
            ecarts.append(f"  donnee/{nom} differs:\n" + premiere_difference(a, b))
    if ecarts:
        raise Echec(f"OUTPUT MISMATCH on the {charge.nom} workload: actuel does not say or "
                    "save exactly what base does\n" + "\n".join(ecarts), 1)
    return tailles[0], tailles[1], noms


def mediane_et_etendue(valeurs):
    return statistics.median(valeurs), min(valeurs), max(valeurs)


def dossier_rapide():
    """tmpfs where there is one, so that neither the input nor donnee/ touch a disk."""
    if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK | os.X_OK):
        return "/dev/shm", "tmpfs (/dev/shm)"
    return None, f"the temporary folder ({tempfile.gettempdir()}; no /dev/shm)"


def pic_median(args, charge, commande, attendus):
    """The median, over --repetitions measures, of the peak memory of a workload's runs."""
    return int(statistics.median(charge.memoire(commande, attendus)
                                 for _ in range(args.repetitions)))


def mesurer(args, charge, programmes, plancher, courte):
    """Checks that base and actuel agree on the workload, times the three in turn, measures
    their memory and writes, and the memory of base and actuel on `courte`, the same kind of
    workload a quarter as long; prints the table."""
    progres(f"{charge.nom}: checking that both say and save the same")
    statuts = {nom: charge.capturer(nom, lambda numero, nom=nom: [programmes[nom]])
               for nom in ("base", "actuel")}
    taille_stdout, taille_stderr, fichiers = comparer_sorties(charge, statuts["base"],
                                                               statuts["actuel"])
    commandes = {"base": lambda numero: [programmes["base"]],
                 "actuel": lambda numero: [programmes["actuel"]], "floor": plancher(charge)}
    attendus = {"base": statuts["base"], "actuel": statuts["actuel"],
                "floor": [0] * len(charge.entrees)}
    if charge.capturer("floor", commandes["floor"]) != attendus["floor"]:
        raise Echec(f"the floor of the {charge.nom} workload failed", 1)

    ordre = ("base", "actuel", "floor")
    durees = {nom: [] for nom in ordre}
    for tour in range(args.repetitions):
        progres(f"{charge.nom}: timing, round {tour + 1} of {args.repetitions}")
        for nom in ordre:
            obtenus, duree = charge.lancer(commandes[nom])
            if obtenus != attendus[nom]:
                raise Echec(f"{nom} ended with statuses {obtenus} in round {tour + 1} "
                            f"(it ended with {attendus[nom]} when checked)", 1)
            durees[nom].append(duree)
    progres(f"{charge.nom}: peak memory (GNU time) and write calls (strace)")
    # A process's peak moves by some pages from one run to the next (where the libraries land,
    # the kernel's counters): each figure is the median of one measure per round.
    memoires = {nom: pic_median(args, charge, commandes[nom], attendus[nom]) for nom in ordre}
    progres(f"{charge.nom}: peak memory at a quarter of the length")
    courts = {nom: pic_median(args, courte, commandes[nom], courte.capturer(nom, commandes[nom]))
              for nom in ("base", "actuel")}
    ecritures = {nom: charge.ecritures(commandes[nom], attendus[nom]) for nom in ordre}

    octets_tapes = charge.octets_tapes()
    lignes_tapees = octets_tapes.count(b"\n")
    print()
    print(f"the {charge.nom} workload: {charge.description}")
    print(f"  typed     {lignes_tapees} lines ({len(octets_tapes)} bytes) in "
          f"{len(charge.entrees)} run(s)")
    print(f"  output    IDENTICAL: {taille_stdout} bytes of stdout, {taille_stderr} of stderr, "
          f"statuses {statuts['base']}, donnee/ {' '.join(fichiers)}")
    print(f"  floor     {charge.plancher}")
    print()
    print(f"  {'':8} {'median s':>9} {'min s':>9} {'max s':>9} {'peak KiB':>9} "
          f"{'peak MB':>8} {'writes(1)':>9}")
    for nom in ordre:
        mediane, bas, haut = mediane_et_etendue(durees[nom])
        print(f"  {nom:8} {mediane:9.4f} {bas:9.4f} {haut:9.4f} {memoires[nom]:9d} "
              f"{memoires[nom] * 1024 / 1e6:8.2f} {ecritures[nom]:9d}")
    print()
    for numerateur, denominateur in (("actuel", "base"), ("actuel", "floor"),
                                     ("base", "floor")):
        rapports = [n / d for n, d in zip(durees[numerateur], durees[denominateur])]
        mediane, bas, haut = mediane_et_etendue(rapports)
        print(f"  {numerateur + '/' + denominateur:13} median {mediane:8.3f}   "
              f"range {bas:.3f} - {haut:.3f}   (run by run, {len(rapports)} pairs)")
    print(f"  peak KiB at a quarter of the length ({courte.description}): "
          f"base {courts['base']}, actuel {courts['actuel']}")


def comparer(args, temporaires):
    verifier_outils()
    depot = git(BENCH, "rev-parse", "--show-toplevel")
    travail = tempfile.mkdtemp(prefix="boutique-comparer-")
    temporaires.append(travail)

    base_empreinte, base_titre = resoudre(depot, args.base)
    programmes = {}
    if args.actuel is None:
        tete = git(depot, "log", "-1", "--format=%h %<(50,trunc)%s").rstrip()
        sale = git(depot, "status", "--porcelain", "--untracked-files=normal") != ""
        actuel_titre = tete + (" + uncommitted changes" if sale else "") + " (work tree)"
        actuel_sources = depot
    else:
        actuel_empreinte, actuel_titre = resoudre(depot, args.actuel)
        actuel_sources = os.path.join(travail, "sources-actuel")
        extraire(depot, actuel_empreinte, actuel_sources)
    base_sources = os.path.join(travail, "sources-base")
    extraire(depot, base_empreinte, base_sources)

    progres(f"building actuel: {actuel_titre}")
    programmes["actuel"] = construire("actuel", actuel_sources,
                                      os.path.join(travail, "build-actuel"))
    progres(f"building base:   {base_titre}")
    programmes["base"] = construire("base", base_sources, os.path.join(travail, "build-base"))
    plancher_sortie = compiler_plancher(travail)

    racine, lieu = dossier_rapide()
    donnees = tempfile.mkdtemp(prefix="boutique-comparer-", dir=racine)
    temporaires.append(donnees)

    print("boutique: base against actuel, on two workloads")
    print(f"  base      {base_titre}")
    print(f"  actuel    {actuel_titre}")
    print(f"  runs      {args.repetitions} of each, in turn (base, actuel, floor); input from a "
          "file, output to /dev/null,")
    print(f"            data and input on {lieu}")

    # The long customer session, and its floor: the output copied in large blocks.
    client = Charge(os.path.join(donnees, "client"), "customer",
                    {"articles.txt": catalogue(), "client.txt": "1 0.00 0\n"},
                    [session(args.actions)])
    client.description = f"{args.actions} menu actions of one customer, 100-article catalogue"
    client.plancher = ("reads the input, writes base's output in blocks of 256 KiB, nothing "
                       "else")
    client_court = Charge(os.path.join(donnees, "client-court"), "customer, short",
                          {"articles.txt": catalogue(), "client.txt": "1 0.00 0\n"},
                          [session(args.actions // 4)])
    client_court.description = f"{args.actions // 4} actions"
    mesurer(args, client, programmes, lambda charge: lambda numero: [
        plancher_sortie, os.path.join(charge.dossier, "base", f"stdout-{numero}")], client_court)

    # Both interfaces, and its floor: the system calls of actuel, replayed.
    fichiers, entrees = session_mixte(args.lignes, args.graine, args.actions_par_run,
                                      virgules=False)
    mixte = Charge(os.path.join(donnees, "mixte"), "mixed", fichiers, entrees)
    mixte.description = (f"session_mixte, {args.lignes} lines, seed {args.graine}, "
                         f"{args.actions_par_run} menu actions a run, alternating the interfaces")

    def plancher_appels(charge):
        progres("mixed: tracing actuel's system calls for the floor")
        traces = charge.tracer(lambda numero: [programmes["actuel"]],
                               [0] * len(charge.entrees), appels="all")
        executable, nombre = compiler_plancher_appels(charge.dossier, traces)
        charge.plancher = (f"replays actuel's {nombre} system calls (strace), from the lock of "
                           "donnee/ on, and nothing else")
        return lambda numero: [executable, str(numero)]

    fichiers, entrees = session_mixte(args.lignes // 4, args.graine, args.actions_par_run // 4,
                                      virgules=False)
    mixte_court = Charge(os.path.join(donnees, "mixte-court"), "mixed, short", fichiers, entrees)
    mixte_court.description = f"{args.lignes // 4} lines, {args.actions_par_run // 4} actions a run"
    mesurer(args, mixte, programmes, plancher_appels, mixte_court)
    print()
    print("  MB = 10^6 bytes. Wall times include starting the processes, alike for all three.")


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.splitlines()[0],
        epilog="The README's Benchmark section says how to read the figures.")
    parser.add_argument("--base", default=BASE_PAR_DEFAUT,
                        help=f"revision to compare against (default {BASE_PAR_DEFAUT})")
    parser.add_argument("--actuel", default=None,
                        help="revision to measure (default: the work tree as it stands)")
    parser.add_argument("--actions", type=int, default=20000,
                        help="menu actions of the customer workload (default 20000)")
    parser.add_argument("--lignes", type=int, default=20000,
                        help="typed lines of the mixed workload, about (default 20000)")
    parser.add_argument("--graine", type=int, default=GRAINE_PAR_DEFAUT,
                        help=f"seed of the mixed workload (default {GRAINE_PAR_DEFAUT})")
    parser.add_argument("--actions-par-run", type=int, default=4000, dest="actions_par_run",
                        help="menu actions of each run of the mixed workload (default 4000)")
    parser.add_argument("--repetitions", type=int, default=9,
                        help="timed runs of each program (default 9)")
    args = parser.parse_args()
    if args.actions < 1:
        parser.error("--actions must be at least 1")
    if args.repetitions < 1:
        parser.error("--repetitions must be at least 1")
    if args.repetitions < 7:
        progres(f"note: {args.repetitions} repetitions; 7 or more for figures to report")

    sys.stdout.reconfigure(line_buffering=True)  # the table after the progress, in one log
    # A termination request unwinds like Ctrl-C, so the temporary folders are removed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    temporaires = []
    try:
        comparer(args, temporaires)
    except Echec as echec:
        print(f"bench/comparer.py: {echec}", file=sys.stderr)
        sys.exit(echec.statut)
    except KeyboardInterrupt:
        print("bench/comparer.py: interrupted", file=sys.stderr)
        sys.exit(130)
    finally:
        for dossier in temporaires:
            shutil.rmtree(dossier, ignore_errors=True)


if __name__ == "__main__":
    main()
