"""What the test scripts share: a fresh folder holding a donnee/ with the given files, a run of
the program there, the state of its files, a dialogue with it as its prompts arrive, and the
report of the problems found."""

import argparse
import os
import shutil
import subprocess
import tempfile
import time

# How long a run may take before a test gives up on it.
DELAI_SECONDES = 20

# The question each quit asks after a failed save.
QUESTION_CLIENT = (
    "ERREUR : La sauvegarde a échoué, votre cagnotte n'est pas encore enregistrée.\n"
    "Voulez-vous réessayer ? (1 pour Oui, 0 pour Non) : "
)
QUESTION_RESPONSABLE = (
    "\t /!/ La sauvegarde a échoué : les changements ne sont pas encore enregistrés. /!/\n"
    "\t Voulez-vous réessayer ?\n Si oui, entrez 0 et sinon entrez 1 (les changements seront perdus)\n"
)


# Every folder creer made, for a script that removes them all at its end.
crees = []


def creer(fichiers, prefixe):
    """A new temporary folder named after `prefixe`, with donnee/ holding `fichiers` (name to
    text); returns its path."""
    travail = tempfile.mkdtemp(prefix=prefixe)
    crees.append(travail)
    os.mkdir(os.path.join(travail, "donnee"))
    for nom, contenu in fichiers.items():
        with open(os.path.join(travail, "donnee", nom), "w", encoding="utf-8") as f:
            f.write(contenu)
    return travail


def contenus(travail):
    """The text of each file of travail/donnee/, by name."""
    dossier = os.path.join(travail, "donnee")
    resultat = {}
    for nom in sorted(os.listdir(dossier)):
        with open(os.path.join(dossier, nom), encoding="utf-8") as f:
            resultat[nom] = f.read()
    return resultat


def lancer(programme, travail, tape=b"", arguments=(), **options):
    """Runs the program once in `travail`, with `arguments` on its command line and `tape` on
    standard input; returns the completed process, its standard output and error captured."""
    return subprocess.run([programme, *arguments], cwd=travail, input=tape, capture_output=True,
                          timeout=DELAI_SECONDES, **options)


def instantane(dossier):
    """Each entry of `dossier`: a file by its text, a link by its target, anything else by kind."""
    entrees = {}
    for nom in sorted(os.listdir(dossier)):
        chemin = os.path.join(dossier, nom)
        if os.path.islink(chemin):
            entrees[nom] = ("link", os.readlink(chemin))
        elif os.path.isfile(chemin):
            with open(chemin, encoding="utf-8", errors="backslashreplace") as f:
                entrees[nom] = ("file", f.read())
        else:
            entrees[nom] = ("folder" if os.path.isdir(chemin) else "other", None)
    return entrees


def arreter(processus):
    """Kills a run still going (a test that failed halfway) and waits for it."""
    if processus.poll() is None:
        processus.kill()
        processus.wait()


def conclure(nom, problemes):
    """Prints each problem and the count under the script's name; returns the exit status."""
    for probleme in problemes:
        print(f"FAIL {probleme}")
    print(f"{nom}: {len(problemes)} problem(s)")
    return 1 if problemes else 0


# The exit status of a check that cannot run here, which CTest reports as skipped
# (SKIP_RETURN_CODE), never as passed.
STATUT_IGNORE = 77


class Ignoree(Exception):
    """Raised by a check that cannot run here; its text says why."""


def ignorer(raison):
    """Ends the check in progress as one that cannot run here, for `raison`."""
    raise Ignoree(raison)


def executer(nom, verifications, selection, *arguments):
    """Runs those of `verifications` named in `selection` (all when it is empty), each called
    with `arguments` and returning its problems; removes the folders creer made; reports as
    conclure does. A check that calls ignorer is said skipped, with its reason; when every check
    run was, the status is STATUT_IGNORE."""
    choisies = [v for v in verifications if not selection or v.__name__ in selection]
    inconnues = set(selection) - {v.__name__ for v in verifications}
    problemes = [f"no such check: {', '.join(sorted(inconnues))}"] if inconnues else []
    ignorees = 0
    for verification in choisies:
        try:
            problemes += verification(*arguments)
        except Ignoree as raison:
            print(f"SKIP {verification.__name__}: {raison}")
            ignorees += 1
    for travail in crees:
        shutil.rmtree(travail, ignore_errors=True)
    statut = conclure(nom, problemes)
    return STATUT_IGNORE if statut == 0 and choisies and ignorees == len(choisies) else statut


def analyseur_de_verifications(description, verifications):
    """The command line of a script of checks: --verification NAME runs that one alone (again
    for more), --lister prints their names, one a line, for the build to make each a test."""
    analyseur = argparse.ArgumentParser(description=description)
    analyseur.add_argument("--verification", action="append", default=[],
                           help="run only this check: " + ", ".join(v.__name__ for v in verifications))
    analyseur.add_argument("--lister", action="store_true", help="print the checks' names")
    return analyseur


def lister_si_demande(arguments, verifications):
    """With --lister, prints the checks' names and returns True."""
    if arguments.lister:
        print("\n".join(v.__name__ for v in verifications))
    return arguments.lister


def verifier(nom, description, verifications, programmes=(("program", "the boutique program"),),
             sanitizer=False):
    """The main of a script of checks (see analyseur_de_verifications and executer); returns the
    exit status. Each of `programmes`, an (option, help) pair, is a path the script requires
    ("--program"), given to the checks in that order as an absolute path; with `sanitizer`, they
    are given last whether the build is a sanitizer build (--sanitizer)."""
    analyseur = analyseur_de_verifications(description, verifications)
    for option, aide in programmes:
        analyseur.add_argument("--" + option, help=aide)
    if sanitizer:
        analyseur.add_argument("--sanitizer", action="store_true",
                               help="a sanitizer build: no memory bound can be set or checked")
    arguments = analyseur.parse_args()
    if lister_si_demande(arguments, verifications):
        return 0
    chemins = [getattr(arguments, option) for option, _ in programmes]
    if None in chemins:
        options = " and ".join("--" + option for option, _ in programmes)
        analyseur.error(options + (" are required" if len(programmes) > 1 else " is required"))
    valeurs = [os.path.abspath(chemin) for chemin in chemins]
    if sanitizer:
        valeurs.append(arguments.sanitizer)
    return executer(nom, verifications, arguments.verification, *valeurs)


def ecrire_quand_ouvert(tube, octets):
    """Writes `octets` into the FIFO once a reader has opened it, then closes it; raises
    AssertionError when no reader comes in time."""
    echeance = time.monotonic() + DELAI_SECONDES
    while True:
        try:
            descripteur = os.open(tube, os.O_WRONLY | os.O_NONBLOCK)
            break
        except OSError as erreur:  # ENXIO: nobody reads it yet
            if erreur.errno != 6 or time.monotonic() > echeance:
                raise AssertionError(f"the FIFO was never opened: {erreur}") from None
            time.sleep(0.01)
    try:
        os.write(descripteur, octets)
    finally:
        os.close(descripteur)


class Dialogue:
    """The program run in `travail` with its standard input and output in pipes, answered as
    its prompts arrive. Standard error goes to a pipe of its own, read at the end."""

    def __init__(self, programme, travail, delai=DELAI_SECONDES, **options):
        self.delai = delai
        self.lu = b""
        self.processus = subprocess.Popen(
            [programme], cwd=travail, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, **options)

    def attendre(self, texte):
        """Reads standard output until it ends with `texte` (str or bytes); returns all of it.
        Raises AssertionError when the text never comes."""
        import select
        import time

        voulu = texte.encode() if isinstance(texte, str) else texte
        echeance = time.monotonic() + self.delai
        while not self.lu.endswith(voulu):
            prets, _, _ = select.select([self.processus.stdout], [], [],
                                        max(echeance - time.monotonic(), 0))
            if not prets:
                raise AssertionError(f"never shown: {voulu!r}; got {self.lu[-160:]!r}")
            morceau = os.read(self.processus.stdout.fileno(), 65536)
            if not morceau:
                raise AssertionError(f"output ended before {voulu!r}; got {self.lu[-160:]!r}")
            self.lu += morceau
        return self.lu

    def taper(self, texte):
        self.processus.stdin.write(texte.encode() if isinstance(texte, str) else texte)
        self.processus.stdin.flush()

    def finir(self):
        """Closes standard input and waits for the end; returns (status, stdout, stderr)."""
        try:
            sortie, erreur = self.processus.communicate(timeout=self.delai)
        finally:
            self.arreter()
        return self.processus.returncode, self.lu + sortie, erreur

    def arreter(self):
        arreter(self.processus)
