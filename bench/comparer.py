#!/usr/bin/env python3
"""Compares two builds of boutique on the long customer session: time, peak memory, writes.

Builds the program twice, each on its own sources and in its own build folder:
  - "actuel": the work tree as it stands (uncommitted changes included), or --actuel REV;
  - "base": --base REV (default 15e078f), extracted with git archive.
Each is configured with its own tree's `default` preset (tests off) and only the `boutique`
target is built. A tiny C program, the floor, is compiled too: it reads the same input and
writes the same output bytes in blocks of 256 KiB, and nothing else.

Then, on a generated session (a 100-article catalogue, --actions menu actions) with the data
and the input on tmpfs where there is one:
  - runs each program once and checks that both print the same standard output and standard
    error, end with the same status and leave the same donnee/ files (fails otherwise);
  - runs base, actuel and floor in turn, --repetitions times each, every run with the input
    read from a file, the output sent to /dev/null and a fresh copy of donnee/;
  - prints the median wall time of each with its range, the median of the ratios
    actuel/base and actuel/floor taken run by run with their ranges, each one's peak resident
    memory (GNU time, %M) and its write calls to standard output (strace).

Wall times include starting the process from this script, the same for all three.
Exit status: 0 when the figures are printed, 1 when the two builds do not say or save the
same thing or a run fails, 2 when a build fails or a tool or revision is missing.

Usage: bench/comparer.py [--base REV] [--actuel REV] [--actions N] [--repetitions N]
"""

import argparse
import filecmp
import json
import os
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
from session_generee import ecrire_session  # noqa: E402

BASE_PAR_DEFAUT = "15e078f"  # the last commit before the console was rewritten for speed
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


class Banc:
    """Runs programs on the session: a model donnee/ copied afresh into one run folder."""

    def __init__(self, dossier, actions):
        self.dossier = dossier
        self.modele = os.path.join(dossier, "modele")
        os.mkdir(self.modele)
        self.entree = ecrire_session(self.modele, actions)
        self.execution = os.path.join(dossier, "execution")
        os.mkdir(self.execution)

    def donnee_fraiche(self):
        donnee = os.path.join(self.execution, "donnee")
        shutil.rmtree(donnee, ignore_errors=True)
        shutil.copytree(os.path.join(self.modele, "donnee"), donnee)

    def lancer(self, commande, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL):
        """Runs the program in a fresh donnee/; returns (status, wall seconds)."""
        self.donnee_fraiche()
        with open(self.entree, "rb") as entree:
            debut = time.perf_counter()
            # A direct child, killed by subprocess.run on an interruption.
            statut = subprocess.run(commande, cwd=self.execution, stdin=entree, stdout=stdout,
                                    stderr=stderr).returncode
            duree = time.perf_counter() - debut
        return statut, duree

    def lancer_sous(self, outil):
        """Runs the program under a measuring tool (time, strace); returns its status."""
        self.donnee_fraiche()
        with open(self.entree, "rb") as entree:
            return executer(outil, cwd=self.execution, stdin=entree,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def capturer(self, nom, commande):
        """Runs once and keeps stdout, stderr and donnee/ under nom/; returns the status."""
        garde = os.path.join(self.dossier, nom)
        os.mkdir(garde)
        with open(os.path.join(garde, "stdout"), "wb") as sortie, \
                open(os.path.join(garde, "stderr"), "wb") as erreurs:
            statut, _ = self.lancer(commande, sortie, erreurs)
        shutil.copytree(os.path.join(self.execution, "donnee"), os.path.join(garde, "donnee"))
        return statut

    def memoire(self, commande, attendu):
        """Peak resident memory in KiB, measured by GNU time on a run ending with attendu."""
        rapport = os.path.join(self.dossier, "time.txt")
        if os.path.exists(rapport):
            os.remove(rapport)
        statut = self.lancer_sous([TIME, "-f", "%M", "-o", rapport, *commande])
        mots = open(rapport).read().split() if os.path.exists(rapport) else []
        if statut != attendu or not mots or not mots[-1].isdigit():
            raise Echec(f"GNU time gave no peak memory for {commande[0]} (status {statut})", 1)
        return int(mots[-1])

    def ecritures(self, commande, attendu):
        """Write calls to standard output, counted by strace on a run ending with attendu."""
        trace = os.path.join(self.dossier, "strace.txt")
        if os.path.exists(trace):
            os.remove(trace)
        statut = self.lancer_sous(["strace", "-e", "trace=write", "-o", trace, *commande])
        if statut != attendu or not os.path.exists(trace):
            raise Echec(f"strace could not trace {commande[0]} (status {statut}; is ptrace "
                        "allowed here?)", 2)
        with open(trace, errors="replace") as f:
            return sum(1 for ligne in f if ligne.startswith("write(1,"))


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


def comparer_sorties(dossier, statut_base, statut_actuel):
    """Fails unless both runs said, returned and saved the same; describes what they did."""
    base = os.path.join(dossier, "base")
    actuel = os.path.join(dossier, "actuel")
    ecarts = []
    if statut_base != statut_actuel:
        ecarts.append(f"  exit status: base {statut_base}, actuel {statut_actuel}")
    for flux in ("stdout", "stderr"):
        a, b = os.path.join(base, flux), os.path.join(actuel, flux)
        if not filecmp.cmp(a, b, shallow=False):
            ecarts.append(f"  {flux} differs:\n" + premiere_difference(a, b))
    donnee_a, donnee_b = os.path.join(base, "donnee"), os.path.join(actuel, "donnee")
    noms = sorted(set(os.listdir(donnee_a)) | set(os.listdir(donnee_b)))
    for nom in noms:
        a, b = os.path.join(donnee_a, nom), os.path.join(donnee_b, nom)
        if not (os.path.isfile(a) and os.path.isfile(b)):
            ecarts.append(f"  donnee/{nom} is left by only one of them")
        elif not filecmp.cmp(a, b, shallow=False):
            ecarts.append(f"  donnee/{nom} differs:\n" + premiere_difference(a, b))
    if ecarts:
        raise Echec("OUTPUT MISMATCH: actuel does not say or save exactly what base does\n" +
                    "\n".join(ecarts), 1)
    return (os.path.getsize(os.path.join(base, "stdout")),
            os.path.getsize(os.path.join(base, "stderr")), noms)


def mediane_et_etendue(valeurs):
    return statistics.median(valeurs), min(valeurs), max(valeurs)


def dossier_rapide():
    """tmpfs where there is one, so that neither the input nor donnee/ touch a disk."""
    if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK | os.X_OK):
        return "/dev/shm", "tmpfs (/dev/shm)"
    return None, f"the temporary folder ({tempfile.gettempdir()}; no /dev/shm)"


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
    plancher = compiler_plancher(travail)

    racine, lieu = dossier_rapide()
    donnees = tempfile.mkdtemp(prefix="boutique-comparer-", dir=racine)
    temporaires.append(donnees)
    banc = Banc(donnees, args.actions)
    with open(banc.entree, "rb") as f:
        octets_entree = f.read()
    lignes_tapees = octets_entree.count(b"\n")

    progres("checking that both say and save the same")
    statut_base = banc.capturer("base", [programmes["base"]])
    statut_actuel = banc.capturer("actuel", [programmes["actuel"]])
    taille_stdout, taille_stderr, fichiers = comparer_sorties(donnees, statut_base,
                                                               statut_actuel)
    sortie_base = os.path.join(donnees, "base", "stdout")
    commandes = {"base": [programmes["base"]], "actuel": [programmes["actuel"]],
                 "floor": [plancher, sortie_base]}
    if banc.capturer("floor", commandes["floor"]) != 0 or not filecmp.cmp(
            sortie_base, os.path.join(donnees, "floor", "stdout"), shallow=False):
        raise Echec("the floor program did not copy the output of base", 1)
    attendus = {"base": statut_base, "actuel": statut_actuel, "floor": 0}

    ordre = ("base", "actuel", "floor")
    durees = {nom: [] for nom in ordre}
    for tour in range(args.repetitions):
        progres(f"timing: round {tour + 1} of {args.repetitions}")
        for nom in ordre:
            statut, duree = banc.lancer(commandes[nom])
            if statut != attendus[nom]:
                raise Echec(f"{nom} ended with status {statut} in round {tour + 1} "
                            f"(it ended with {attendus[nom]} when checked)", 1)
            durees[nom].append(duree)
    progres("peak memory (GNU time) and write calls (strace)")
    memoires = {nom: banc.memoire(commandes[nom], attendus[nom]) for nom in ordre}
    ecritures = {nom: banc.ecritures(commandes[nom], attendus[nom]) for nom in ordre}

    print()
    print("boutique: the long customer session, base against actuel")
    print(f"  base      {base_titre}")
    print(f"  actuel    {actuel_titre}")
    print(f"  session   {args.actions} menu actions, {lignes_tapees} lines typed "
          f"({len(octets_entree)} bytes), 100-article catalogue")
    print(f"  runs      {args.repetitions} of each, in turn (base, actuel, floor); input "
          "from a file, output to /dev/null,")
    print(f"            data and input on {lieu}")
    print(f"  output    IDENTICAL: {taille_stdout} bytes of stdout, {taille_stderr} of stderr, "
          f"status {statut_base}, donnee/ {' '.join(fichiers)}")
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
    print()
    print("  MB = 10^6 bytes. Wall times include starting the process, alike for all three.")


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.splitlines()[0],
        epilog="The README's Benchmark section says how to read the figures.")
    parser.add_argument("--base", default=BASE_PAR_DEFAUT,
                        help=f"revision to compare against (default {BASE_PAR_DEFAUT})")
    parser.add_argument("--actuel", default=None,
                        help="revision to measure (default: the work tree as it stands)")
    parser.add_argument("--actions", type=int, default=20000,
                        help="menu actions in the session (default 20000)")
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
