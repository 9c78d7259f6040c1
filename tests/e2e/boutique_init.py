#!/usr/bin/env python3
"""End-to-end checks of boutique-init, the set-up program of a new shop.

- A new shop: the exact dialogue, the three files (empty tables, the password enciphered with a
  shift from 1 to 25, readable by its owner only), and the real boutique then opens it: the
  login accepts the typed password and refuses another one.
- An empty donnee/ becomes the shop's, with its permissions, owner and group; DOSSIER named
  with a slash at its end is DOSSIER.
- Every refusal (a password the login could never accept, two entries that differ, the end of
  input, a donnee/ already holding any of the three files, a wrong call): the exact message
  and status, and the folder left exactly as it was, nothing created.
- A save the system refuses (a file size limit) leaves no trace of the new shop.
- A folder the shop cannot be made in (a parent or a DOSSIER it may not write, one it may not
  enter or read, a donnee that is no folder or that it may not write or read), or not whole at
  once (a link to nothing or to itself, a donnee that is a link or holds anything), is refused
  before the password.
- Killed at any point of its creation, a set-up leaves DOSSIER/donnee absent, as it was, or
  whole, and the next set-up in the same DOSSIER succeeds and leaves nothing of the killed one.
- On a terminal the password is read with the echo off, and the echo is back afterwards, also
  when a signal ends the program while it waits.
"""

import argparse
import contextlib
import os
import pty
import resource
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import termios
import time

import outils_essai

DELAI_SECONDES = 5  # a terminal check that fails says so within this

INVITE_MDP = "Nouveau mot de passe du responsable : "
INVITE_CONFIRMATION = "Confirmez le mot de passe : "
RIEN = " Rien n'a été écrit.\n"
JAMAIS = "boutique-init : les données d'une boutique ne sont jamais écrasées." + RIEN
BIENVENUE = (
    "+--------------------------------------------+\n"
    "|| Mot de passe correct, bienvenue patron ! ||\n"
    "+--------------------------------------------+\n"
)
INCORRECT = (
    "+--------------------------------------------------+\n"
    "|| \tMot de passe incorrect, Au revoir ! \t||\n"
    "+--------------------------------------------------+\n"
)
DONNEES = ("articles.txt", "client.txt", "mdp.txt")


def debut(dossier):
    return f"Création d'une boutique dans {dossier}/donnee\n"


def succes(dossier, depuis):
    return (
        f"Boutique créée dans {dossier}/donnee : catalogue vide, aucun client, "
        f"mot de passe enregistré.\nLancez boutique depuis {depuis} pour l'ouvrir.\n"
    )


def cesar(mot, decalage):
    """The shop's cipher, written again here from its rule: letters move within their case."""
    sortie = []
    for c in mot:
        if "a" <= c <= "z":
            sortie.append(chr(ord("a") + (ord(c) - ord("a") + decalage) % 26))
        elif "A" <= c <= "Z":
            sortie.append(chr(ord("A") + (ord(c) - ord("A") + decalage) % 26))
        else:
            sortie.append(c)
    return "".join(sortie)


def arbre(racine):
    """Every entry under `racine`: path -> ("dir"|"file"|"link", content or target, mode)."""
    entrees = {}
    for dossier, sous, fichiers in os.walk(racine):
        for nom in sous + fichiers:
            chemin = os.path.join(dossier, nom)
            relatif = os.path.relpath(chemin, racine)
            etat = os.lstat(chemin)
            if stat.S_ISLNK(etat.st_mode):
                entrees[relatif] = ("link", os.readlink(chemin), 0)
            elif stat.S_ISDIR(etat.st_mode):
                entrees[relatif] = ("dir", "", stat.S_IMODE(etat.st_mode))
            else:
                with open(chemin, "rb") as f:
                    entrees[relatif] = ("file", f.read(), stat.S_IMODE(etat.st_mode))
    return entrees


def lancer(programme, arguments, entree, cwd, preexec_fn=None):
    """A run of `programme` in `cwd`: its status, standard output and error as texts."""
    resultat = outils_essai.lancer(programme, cwd, entree.encode(), arguments, preexec_fn=preexec_fn)
    return resultat.returncode, resultat.stdout.decode(), resultat.stderr.decode()


arreter = outils_essai.arreter

class Essais:
    def __init__(self, init, boutique):
        self.init = init
        self.boutique = boutique
        self.problemes = []

    def verifier(self, nom, obtenu, attendu):
        if obtenu != attendu:
            self.problemes.append(f"{nom}:\n  got      {obtenu!r}\n  expected {attendu!r}")

    def dossier(self):
        travail = tempfile.mkdtemp(prefix="boutique-init-")
        self.a_nettoyer.append(travail)
        return travail

    def mdp_stocke(self, nom, chemin, mdp):
        """Checks the password file written for `mdp`; returns its shift."""
        with open(chemin, "rb") as f:
            contenu = f.read().decode()
        mot, _, decalage = contenu.partition(" ")
        if not decalage.isdigit() or not 1 <= int(decalage) <= 25:
            self.problemes.append(f"{nom}: shift of {contenu!r} not in 1..25")
            return None
        self.verifier(f"{nom}: password file", contenu, f"{cesar(mdp, int(decalage))} {decalage}")
        self.verifier(f"{nom}: password file mode", stat.S_IMODE(os.stat(chemin).st_mode), 0o600)
        return int(decalage)

    def connexion(self, nom, boutique, tape, acceptee):
        """The real program's login in the shop folder `boutique`, then the manager's quit."""
        code, sortie, erreur = lancer(self.boutique, [], f"1\n{tape}\n12\n", boutique)
        invite = "Entrer le mot de passe responsable : "
        attendu = invite + (BIENVENUE if acceptee else INCORRECT)
        self.verifier(f"{nom}: login with {tape!r}", attendu in sortie, True)
        self.verifier(f"{nom}: login status", code, 0)
        self.verifier(f"{nom}: login stderr", erreur, "")
        if acceptee:
            self.verifier(f"{nom}: manager's quit", sortie.endswith("Au revoir !\n"), True)

    # A new shop ------------------------------------------------------------------------------

    def nouvelle_boutique(self):
        for mdp in ["s3cret", "Éléphant2024", "z" * 20, "Mélange-De_Signes!"]:
            travail = self.dossier()
            nom = f"new shop, password {mdp!r}"
            code, sortie, erreur = lancer(self.init, ["magasin"], f"{mdp}\n{mdp}\n", travail)
            self.verifier(f"{nom}: status", code, 0)
            self.verifier(f"{nom}: stdout", sortie,
                          debut("magasin") + INVITE_MDP + "\n" + INVITE_CONFIRMATION + "\n"
                          + succes("magasin", "magasin"))
            self.verifier(f"{nom}: stderr", erreur, "")
            fichiers = arbre(travail)
            self.verifier(f"{nom}: files", sorted(fichiers),
                          ["magasin", "magasin/donnee"]
                          + [f"magasin/donnee/{f}" for f in DONNEES])
            for table in ("articles.txt", "client.txt"):
                self.verifier(f"{nom}: {table}",
                              fichiers.get(f"magasin/donnee/{table}", ("", None))[1], b"")
            boutique = os.path.join(travail, "magasin")
            self.mdp_stocke(nom, os.path.join(boutique, "donnee", "mdp.txt"), mdp)
            self.connexion(nom, boutique, mdp, True)
            autre = mdp[:-1] + ("A" if mdp[-1] != "A" else "B")
            self.connexion(nom, boutique, autre, False)
            self.connexion(nom, boutique, mdp.swapcase(), mdp.swapcase() == mdp)

    def dossier_courant(self):
        """Without DOSSIER the shop is made in the working directory; an empty donnee/ there
        becomes the shop's, with its permissions."""
        travail = self.dossier()
        donnee = os.path.join(travail, "donnee")
        os.mkdir(donnee)
        os.chmod(donnee, 0o2750)
        code, sortie, erreur = lancer(self.init, [], "patron\npatron\n", travail)
        nom = "current folder"
        self.verifier(f"{nom}: status", code, 0)
        self.verifier(f"{nom}: stdout", sortie,
                      debut(".") + INVITE_MDP + "\n" + INVITE_CONFIRMATION + "\n"
                      + succes(".", "ce dossier"))
        self.verifier(f"{nom}: stderr", erreur, "")
        self.verifier(f"{nom}: files", sorted(os.listdir(travail)), ["donnee"])
        self.verifier(f"{nom}: data files", sorted(os.listdir(donnee)), list(DONNEES))
        self.verifier(f"{nom}: donnee's mode", stat.S_IMODE(os.stat(donnee).st_mode), 0o2750)
        self.connexion(nom, travail, "patron", True)

    def donnee_vide_proprietaire(self):
        """An empty donnee/ of another user, made into a shop by root, stays that user's."""
        if os.geteuid() != 0:
            outils_essai.ignorer("an empty donnee's owner: only root may give a folder away")
        travail = self.dossier()
        donnee = os.path.join(travail, "b", "donnee")
        os.makedirs(donnee)
        os.chown(donnee, 65534, 65534)
        os.chmod(donnee, 0o770)
        code, _, erreur = lancer(self.init, ["b"], "patron\npatron\n", travail)
        nom = "empty donnee of another user"
        self.verifier(f"{nom}: status", (code, erreur), (0, ""))
        etat = os.stat(donnee)
        self.verifier(f"{nom}: owner, group, mode",
                      (etat.st_uid, etat.st_gid, stat.S_IMODE(etat.st_mode)), (65534, 65534, 0o770))
        self.verifier(f"{nom}: data files", sorted(os.listdir(donnee)), list(DONNEES))
        self.connexion(nom, os.path.join(travail, "b"), "patron", True)

    def barre_finale(self):
        """DOSSIER named with slashes at its end is DOSSIER, and named so: new, or holding an empty
        donnee/."""
        for lieu, preparer in (
                ("new", lambda travail: None),
                ("empty donnee", lambda travail: os.makedirs(os.path.join(travail, "neuve", "donnee")))):
            resultats = []
            for dossier in ("neuve", "neuve/", "neuve//"):
                travail = self.dossier()
                preparer(travail)
                code, sortie, erreur = lancer(self.init, [dossier], "abc\nabc\n", travail)
                fichiers = {chemin: (genre, contenu if chemin != "neuve/donnee/mdp.txt" else "")
                            for chemin, (genre, contenu, _) in arbre(travail).items()}
                resultats.append((code, sortie, erreur, fichiers))
            nom = f"trailing slash ({lieu})"
            self.verifier(f"{nom}: a new shop", resultats[0][:3],
                          (0, debut("neuve") + INVITE_MDP + "\n" + INVITE_CONFIRMATION + "\n"
                           + succes("neuve", "neuve"), ""))
            self.verifier(f"{nom}: as without it", resultats[1], resultats[0])
            self.verifier(f"{nom}: two slashes", resultats[2], resultats[0])

    def decalages_tires(self):
        """The shift is drawn anew at each set-up: twelve shops do not all share one shift."""
        decalages = set()
        for i in range(12):
            travail = self.dossier()
            lancer(self.init, ["b"], "abcxyz\nabcxyz\n", travail)
            decalage = self.mdp_stocke(f"shift {i}", os.path.join(travail, "b/donnee/mdp.txt"),
                                       "abcxyz")
            decalages.add(decalage)
        if len(decalages) < 2:
            self.problemes.append(f"shifts: twelve set-ups all drew {decalages}")

    # Refusals ---------------------------------------------------------------------------------

    def refus(self, nom, arguments, entree, preparer, code_attendu, sortie_attendue,
              erreur_attendue):
        """Runs a refused set-up in a folder that `preparer` filled: nothing may change."""
        travail = self.dossier()
        preparer(travail)
        avant = arbre(travail)
        code, sortie, erreur = lancer(self.init, arguments, entree, travail)
        self.verifier(f"{nom}: status", code, code_attendu)
        self.verifier(f"{nom}: stdout", sortie, sortie_attendue)
        self.verifier(f"{nom}: stderr", erreur, erreur_attendue)
        self.verifier(f"{nom}: folder", arbre(travail), avant)

    def mots_de_passe_refuses(self):
        motifs = {
            "vide": "il est vide",
            "long": "il dépasse 20 octets (une lettre accentuée en compte deux)",
            "blanc": "il contient un blanc, alors que la connexion ne lit qu'un mot",
            "nul": "il contient un octet nul, que la connexion ne lit pas",
        }
        cas = [
            ("empty", "\nabc\n", "vide"),
            ("21 bytes", "a" * 21 + "\n" + "a" * 21 + "\n", "long"),
            ("11 accented letters", "é" * 11 + "\n" + "é" * 11 + "\n", "long"),
            ("a blank inside", "deux mots\ndeux mots\n", "blanc"),
            ("a leading blank", " devant\n devant\n", "blanc"),
            ("a tab", "tab\tulation\ntab\tulation\n", "blanc"),
            ("a carriage return", "dos\r\ndos\r\n", "blanc"),
            ("a NUL byte", "ab\0c\nab\0c\n", "nul"),
        ]
        preparations = {
            "new folder": (["neuf"], "neuf", lambda travail: None),
            "folder with an empty donnee/": (
                ["b"], "b", lambda travail: os.makedirs(os.path.join(travail, "b", "donnee"))),
        }
        for lieu, (arguments, dossier, preparer) in preparations.items():
            for nom, entree, motif in cas:
                self.refus(f"password refused ({nom}, {lieu})", arguments, entree, preparer, 1,
                           debut(dossier) + INVITE_MDP + "\n",
                           f"boutique-init : mot de passe refusé : {motifs[motif]}." + RIEN)
            self.refus(f"entries differ ({lieu})", arguments, "abc\nabC\n", preparer, 1,
                       debut(dossier) + INVITE_MDP + "\n" + INVITE_CONFIRMATION + "\n",
                       "boutique-init : les deux saisies du mot de passe diffèrent." + RIEN)
            self.refus(f"end of input at once ({lieu})", arguments, "", preparer, 1,
                       debut(dossier) + INVITE_MDP + "\n",
                       "boutique-init : fin de l'entrée avant le mot de passe." + RIEN)
            self.refus(f"end of input before the confirmation ({lieu})", arguments, "abc\n",
                       preparer, 1,
                       debut(dossier) + INVITE_MDP + "\n" + INVITE_CONFIRMATION + "\n",
                       "boutique-init : fin de l'entrée avant la confirmation du mot de passe."
                       + RIEN)

    def donnees_existantes(self):
        """Any of the three files already there: the password is not even asked for."""
        def avec(*presents, lien=False):
            def preparer(travail):
                donnee = os.path.join(travail, "b", "donnee")
                os.makedirs(donnee)
                for nom in presents:
                    if lien:
                        os.symlink("../nulle-part", os.path.join(donnee, nom))
                    else:
                        with open(os.path.join(donnee, nom), "w") as f:
                            f.write(f"données de {nom}\n")
                        os.chmod(os.path.join(donnee, nom), 0o640)
            return preparer

        jeux = [(nom,) for nom in DONNEES] + [DONNEES, ("articles.txt", "mdp.txt")]
        for presents in jeux:
            lignes = "".join(f"boutique-init : b/donnee/{nom} existe déjà.\n" for nom in presents)
            self.refus(f"existing {'+'.join(presents)}", ["b"], "abc\nabc\n", avec(*presents), 1,
                       "", lignes + JAMAIS)
        self.refus("existing dangling link client.txt", ["b"], "abc\nabc\n",
                   avec("client.txt", lien=True), 1, "",
                   "boutique-init : b/donnee/client.txt existe déjà.\n" + JAMAIS)

    def appels_refuses(self):
        rien = lambda travail: None
        essayez = "Essayez « boutique-init --help ».\n"
        self.refus("unknown option", ["-x"], "", rien, 2, "",
                   "boutique-init : option inconnue : -x\n" + essayez)
        self.refus("two folders", ["a", "b"], "", rien, 2, "",
                   "boutique-init : un seul DOSSIER est attendu.\n" + essayez)
        self.refus("an empty DOSSIER", [""], "abc\nabc\n", rien, 2, "",
                   "boutique-init : DOSSIER ne peut pas être vide.\n" + essayez)
        fichier = lambda travail: open(os.path.join(travail, "f"), "w").close()
        self.refus("a file as DOSSIER", ["f"], "abc\nabc\n", fichier, 1, "",
                   "boutique-init : f n'est pas un dossier." + RIEN)
        self.refus("DOSSIER inside a file", ["f/b"], "abc\nabc\n", fichier, 1, "",
                   "boutique-init : impossible d'utiliser le dossier f/b : Not a directory."
                   + RIEN)
        self.refus("DOSSIER in a missing folder", ["x/b"], "abc\nabc\n", rien, 1, "",
                   "boutique-init : impossible de créer le dossier x/b : "
                   "No such file or directory." + RIEN)
        for option in ["--help", "-h"]:
            travail = self.dossier()
            code, sortie, erreur = lancer(self.init, [option], "", travail)
            self.verifier(f"{option}: status", code, 0)
            self.verifier(f"{option}: usage", sortie.startswith("Usage : boutique-init [DOSSIER]\n")
                          and "Code de sortie" in sortie, True)
            self.verifier(f"{option}: stderr", erreur, "")
            self.verifier(f"{option}: folder", os.listdir(travail), [])
        # "--" ends the options: a folder may then begin with a hyphen.
        travail = self.dossier()
        code, _, erreur = lancer(self.init, ["--", "-b"], "abc\nabc\n", travail)
        self.verifier("-- then -b: status", (code, erreur), (0, ""))
        self.verifier("-- then -b: files", sorted(os.listdir(os.path.join(travail, "-b", "donnee"))),
                      list(DONNEES))

    def refus_boutique_pas_entiere(self):
        """A shop that could not appear whole at once is refused before the password: a DOSSIER
        or donnee that is a link to nothing or to itself, a donnee that is a link or holds any
        file. Nothing changes."""
        boucle = os.strerror(40)  # ELOOP
        vide = " : une boutique se crée dans un dossier donnee absent ou vide." + RIEN

        def faire(*liens, dossiers=(), fichiers=()):
            def preparer(travail):
                for dossier in dossiers:
                    os.makedirs(os.path.join(travail, dossier))
                for chemin in fichiers:
                    with open(os.path.join(travail, chemin), "w") as f:
                        f.write("à garder\n")
                for chemin, cible in liens:
                    os.symlink(cible, os.path.join(travail, chemin))
            return preparer

        cas = [
            ("DOSSIER a link to nothing", ["b"], faire(("b", "nulle-part")),
             "b est un lien symbolique qui ne mène à rien." + RIEN),
            ("DOSSIER a link to nothing, with a slash", ["b/"], faire(("b", "nulle-part")),
             "b est un lien symbolique qui ne mène à rien." + RIEN),
            ("DOSSIER a link to itself", ["b"], faire(("b", "b")),
             f"impossible d'utiliser le dossier b : {boucle}." + RIEN),
            ("donnee a link to nothing", ["b"], faire(("b/donnee", "nulle-part"), dossiers=["b"]),
             "b/donnee est un lien symbolique qui ne mène à rien." + RIEN),
            ("donnee a link to itself", ["b"], faire(("b/donnee", "donnee"), dossiers=["b"]),
             f"impossible d'utiliser le dossier b/donnee : {boucle}." + RIEN),
            ("donnee a link to an empty folder", ["b"],
             faire(("b/donnee", "../ailleurs"), dossiers=["b", "ailleurs"]),
             "b/donnee est un lien symbolique" + vide),
            ("donnee holding another file", ["b"],
             faire(dossiers=["b/donnee"], fichiers=["b/donnee/notes.txt"]),
             "b/donnee n'est pas vide" + vide),
            ("donnee holding a folder", [], faire(dossiers=["donnee/archives"]),
             "./donnee n'est pas vide" + vide),
        ]
        for nom, arguments, preparer, erreur in cas:
            self.refus(nom, arguments, "abc\nabc\n", preparer, 1, "", "boutique-init : " + erreur)

    def sauvegarde_refusee(self):
        """No file may grow beyond 0 bytes: the password file's write fails with EFBIG, and the
        empty tables and the folders made for the shop are removed again."""
        def sans_croissance():
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

        for arguments, dossier in [(["neuf"], "neuf"), ([], ".")]:
            travail = self.dossier()
            avant = arbre(travail)
            code, sortie, erreur = lancer(self.init, arguments, "abc\nabc\n", travail,
                                          sans_croissance)
            nom = f"refused save ({dossier})"
            self.verifier(f"{nom}: status", code, 1)
            self.verifier(f"{nom}: stdout", sortie,
                          debut(dossier) + INVITE_MDP + "\n" + INVITE_CONFIRMATION + "\n")
            self.verifier(f"{nom}: stderr", erreur,
                          "Erreur lors de l'ouverture du fichier.\n"
                          f"boutique-init : impossible de créer {dossier}/donnee/mdp.txt : "
                          f"{os.strerror(27)}. La boutique n'a pas été créée.\n")
            self.verifier(f"{nom}: folder", arbre(travail), avant)

    def refus_avant_mot_de_passe(self):
        """A folder the shop cannot be made in is refused before the password is asked for, with
        the message a failed creation gives and status 1, and nothing changes. Run as "nobody"
        where the tests run as root, who may write anywhere."""
        setpriv = shutil.which("setpriv")
        if os.geteuid() == 0 and setpriv is None:
            outils_essai.ignorer("refusals before the password: needs setpriv to run as another user")
        refus = "La boutique n'a pas été créée.\n"
        refuse = f"{os.strerror(13)}."  # EACCES
        cas = [
            # label, how the folder is made (relative path: mode), DOSSIER, stderr
            ("a parent folder it may not write", {"parent": 0o555}, "parent/neuf",
             f"impossible de créer le dossier parent/neuf : {refuse}" + RIEN),
            ("a DOSSIER it may not write, without donnee", {"b": 0o555}, "b",
             f"impossible de créer b/donnee : {refuse} " + refus),
            ("a DOSSIER it may not enter", {"b": 0o666}, "b",
             f"impossible d'entrer dans le dossier b : {refuse}" + RIEN),
            ("a DOSSIER it may write but not read, without donnee", {"b": 0o333}, "b",
             f"impossible de verrouiller le dossier b : {refuse}" + RIEN),
            ("a DOSSIER it may write but not read, with an empty donnee",
             {"b": 0o333, "b/donnee": 0o755}, "b",
             f"impossible de verrouiller le dossier b : {refuse}" + RIEN),
            ("a donnee it may not read", {"b": 0o755, "b/donnee": 0o333}, "b",
             f"impossible de lire le dossier b/donnee : {refuse}" + RIEN),
            ("a donnee that is a file", {"b": 0o755, "b/donnee": None}, "b",
             f"impossible de créer b/donnee/articles.txt : {os.strerror(20)}. " + refus),
            ("a donnee it may not write", {"b": 0o755, "b/donnee": 0o555}, "b",
             f"impossible de créer b/donnee/articles.txt : {refuse} " + refus),
            ("a donnee it may not search", {"b": 0o755, "b/donnee": 0o666}, "b",
             f"impossible de créer b/donnee/articles.txt : {refuse} " + refus),
        ]
        for nom, faits, dossier, erreur in cas:
            travail = self.dossier()
            programme = self.init
            if os.geteuid() == 0:
                programme = os.path.join(travail, "boutique-init")
                shutil.copy(self.init, programme)
                os.chmod(travail, 0o755)
            for chemin, mode in faits.items():
                if mode is None:
                    with open(os.path.join(travail, chemin), "w") as f:
                        f.write("un fichier\n")
                else:
                    os.mkdir(os.path.join(travail, chemin))
            for chemin in sorted(faits, reverse=True):
                if os.geteuid() == 0:
                    os.chown(os.path.join(travail, chemin), 65534, 65534)
                if faits[chemin] is not None:
                    os.chmod(os.path.join(travail, chemin), faits[chemin])
            avant = arbre(travail)
            commande = [programme, dossier]
            if os.geteuid() == 0:
                commande = [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"] + commande
            resultat = subprocess.run(commande, cwd=travail, input=b"abc\nabc\n",
                                      capture_output=True, timeout=DELAI_SECONDES)
            for chemin in faits:
                if faits[chemin] is not None:
                    os.chmod(os.path.join(travail, chemin), 0o755)
            self.verifier(f"{nom}: status", resultat.returncode, 1)
            self.verifier(f"{nom}: stdout, nothing asked", resultat.stdout.decode(), "")
            self.verifier(f"{nom}: stderr", resultat.stderr.decode(), "boutique-init : " + erreur)
            for chemin in faits:
                if faits[chemin] is not None:
                    os.chmod(os.path.join(travail, chemin), faits[chemin])
            self.verifier(f"{nom}: folder", arbre(travail), avant)
            for chemin in faits:
                if faits[chemin] is not None:
                    os.chmod(os.path.join(travail, chemin), 0o755)

    def interruptions(self):
        """The set-up killed at points spread over its creation (each fsync slowed by strace, so
        that the signals land inside it): DOSSIER/donnee is then as it was (absent, or empty with
        its permissions) or whole, never half made. A new set-up then succeeds and leaves nothing
        of the killed one."""
        strace = shutil.which("strace")
        if strace is None:
            outils_essai.ignorer("interrupted set-ups: strace not found")
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        envoyes = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL]
        pauses = [0.0, 0.05, 0.12, 0.2, 0.3, 0.42, 0.55, 0.7]
        for lieu in ("a new folder", "an empty data folder"):
            for numero, pause in enumerate(pauses):
                envoye = envoyes[numero % len(envoyes)]
                nom = f"set-up killed ({lieu}, {envoye.name} after {pause} s)"
                travail = self.dossier()
                donnee = os.path.join(travail, "b", "donnee")
                if lieu != "a new folder":
                    os.makedirs(donnee)
                    os.chmod(donnee, 0o750)
                preparations = [os.path.join(travail, "b", "boutique-init.tmp"),
                                os.path.join(donnee, "boutique-init.tmp")]
                traceur = subprocess.Popen(
                    [strace, "-f", "-qq", "-o", "/dev/null", "-e", "signal=none",
                     "-e", "inject=fsync:delay_enter=60000", self.init, "b"],
                    cwd=travail, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL, env=env)
                try:
                    traceur.stdin.write(b"abc\nabc\n")
                    traceur.stdin.close()
                    echeance = time.monotonic() + DELAI_SECONDES
                    while not any(os.path.exists(p) for p in preparations + [donnee + "/mdp.txt"]):
                        if time.monotonic() > echeance or traceur.poll() is not None:
                            raise AssertionError("the creation never started")
                        time.sleep(0.005)
                    time.sleep(pause)
                    with open(f"/proc/{traceur.pid}/task/{traceur.pid}/children") as f:
                        enfants = f.read().split()
                    for enfant in enfants:
                        with contextlib.suppress(ProcessLookupError):
                            os.kill(int(enfant), envoye)
                    traceur.wait(DELAI_SECONDES)
                except (AssertionError, OSError) as erreur:
                    self.problemes.append(f"{nom}: {erreur}")
                    continue
                finally:
                    arreter(traceur)
                fichiers = set(os.listdir(donnee)) if os.path.isdir(donnee) else None
                # Whole, or as it was: absent, or empty with its permissions.
                entier = fichiers == set(DONNEES)
                if not (entier or fichiers == (None if lieu == "a new folder" else set())):
                    self.problemes.append(f"{nom}: donnee/ holds {sorted(fichiers or [])}")
                if lieu != "a new folder" and os.path.isdir(donnee):
                    self.verifier(f"{nom}: donnee's mode", stat.S_IMODE(os.stat(donnee).st_mode),
                                  0o750)
                if entier:
                    # A shop made whole: a new set-up refuses it, and takes back what was left.
                    code, _, erreur = lancer(self.init, ["b"], "xyz\nxyz\n", travail)
                    existants = "".join(f"boutique-init : b/donnee/{f} existe déjà.\n" for f in DONNEES)
                    self.verifier(f"{nom}: the next set-up", (code, erreur), (1, existants + JAMAIS))
                    self.verifier(f"{nom}: donnee/ then", sorted(os.listdir(donnee)),
                                  list(DONNEES))
                    self.mdp_stocke(nom, os.path.join(donnee, "mdp.txt"), "abc")
                    self.connexion(nom, os.path.join(travail, "b"), "abc", True)
                    continue
                code, _, erreur = lancer(self.init, ["b"], "xyz\nxyz\n", travail)
                self.verifier(f"{nom}: the next set-up", (code, erreur), (0, ""))
                self.verifier(f"{nom}: what is left", sorted(os.listdir(os.path.join(travail, "b"))),
                              ["donnee"])
                self.verifier(f"{nom}: donnee/ then", sorted(os.listdir(donnee)),
                              list(DONNEES))
                self.connexion(nom, os.path.join(travail, "b"), "xyz", True)
                if lieu != "a new folder":
                    self.verifier(f"{nom}: donnee's mode then",
                                  stat.S_IMODE(os.stat(donnee).st_mode), 0o750)

    # A terminal ------------------------------------------------------------------------------

    def attendre(self, maitre, lu, texte, processus):
        echeance = time.monotonic() + DELAI_SECONDES
        while texte.encode() not in lu:
            reste = echeance - time.monotonic()
            prets, _, _ = select.select([maitre], [], [], max(reste, 0))
            if not prets:
                raise AssertionError(f"never shown: {texte!r}; got {lu!r}")
            try:
                morceau = os.read(maitre, 4096)
            except OSError:
                morceau = b""
            if not morceau:
                raise AssertionError(f"output ended before {texte!r}; got {lu!r}")
            lu += morceau
        return lu

    def vider(self, maitre):
        """What the terminal still holds once the program has ended."""
        reste = b""
        while select.select([maitre], [], [], 0.2)[0]:
            try:
                morceau = os.read(maitre, 4096)
            except OSError:
                break
            if not morceau:
                break
            reste += morceau
        return reste

    def echo(self, esclave):
        return bool(termios.tcgetattr(esclave)[3] & termios.ECHO)

    def terminal_echo_coupe(self):
        """The password typed on a terminal is never echoed; the echo is on again afterwards."""
        travail = self.dossier()
        maitre, esclave = pty.openpty()
        # Checked before the start: once started, the program may turn it off at any moment.
        if not self.echo(esclave):
            self.problemes.append("terminal: the echo is off before the program runs")
        processus = subprocess.Popen([self.init, "b"], cwd=travail, stdin=esclave,
                                     stdout=esclave, stderr=esclave)
        lu = b""
        try:
            for invite in [INVITE_MDP, INVITE_CONFIRMATION]:
                lu = self.attendre(maitre, lu, invite, processus)
                self.verifier(f"terminal: echo at {invite!r}", self.echo(esclave), False)
                os.write(maitre, b"Secret42\n")
            lu = self.attendre(maitre, lu, "pour l'ouvrir.", processus)
            processus.wait(DELAI_SECONDES)
            lu += self.vider(maitre)
        except AssertionError as erreur:
            self.problemes.append(f"terminal: {erreur}")
        finally:
            arreter(processus)
        texte = lu.decode(errors="replace").replace("\r\n", "\n")
        self.verifier("terminal: status", processus.returncode, 0)
        self.verifier("terminal: screen", texte,
                      debut("b") + INVITE_MDP + "\n" + INVITE_CONFIRMATION + "\n"
                      + succes("b", "b"))
        self.verifier("terminal: echo after the run", self.echo(esclave), True)
        self.mdp_stocke("terminal", os.path.join(travail, "b/donnee/mdp.txt"), "Secret42")
        os.close(maitre)
        os.close(esclave)

    def terminal_signal(self):
        """Any signal that ends the program, at the hidden prompt, ends it as it would, by that
        signal, with the echo back on and nothing written."""
        for signal_envoye in [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
                              signal.SIGUSR1, signal.SIGALRM, signal.SIGPIPE, signal.SIGRTMIN]:
            nom = f"terminal, signal {int(signal_envoye)}"
            travail = self.dossier()
            maitre, esclave = pty.openpty()
            processus = subprocess.Popen(
                [self.init, "b"], cwd=travail, stdin=esclave, stdout=esclave, stderr=esclave,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
            try:
                lu = self.attendre(maitre, b"", INVITE_MDP, processus)
                os.write(maitre, b"abc\n")
                self.attendre(maitre, lu, INVITE_CONFIRMATION, processus)
                self.verifier(f"{nom}: echo at the prompt", self.echo(esclave), False)
                processus.send_signal(signal_envoye)
                processus.wait(DELAI_SECONDES)
            except AssertionError as erreur:
                self.problemes.append(f"{nom}: {erreur}")
            finally:
                arreter(processus)
            self.verifier(f"{nom}: status", processus.returncode, -signal_envoye)
            self.verifier(f"{nom}: echo after the signal", self.echo(esclave), True)
            self.verifier(f"{nom}: folder", os.listdir(travail), [])
            os.close(maitre)
            os.close(esclave)



def verification(methode):
    """One check of Essais as a function of the two programs, returning its problems."""
    def verifier(init, programme):
        essais = Essais(init, programme)
        essais.a_nettoyer = []
        try:
            getattr(essais, methode)()
        finally:
            for travail in essais.a_nettoyer:
                shutil.rmtree(travail, ignore_errors=True)
        return essais.problemes
    verifier.__name__ = methode
    return verifier


VERIFICATIONS = [verification(methode) for methode in (
    "nouvelle_boutique", "dossier_courant", "decalages_tires", "mots_de_passe_refuses",
    "donnee_vide_proprietaire", "barre_finale", "donnees_existantes", "appels_refuses",
    "refus_boutique_pas_entiere", "sauvegarde_refusee", "refus_avant_mot_de_passe",
    "interruptions", "terminal_echo_coupe", "terminal_signal")]


def main():
    return outils_essai.verifier("boutique_init", __doc__.splitlines()[0], VERIFICATIONS, (
        ("init", "the boutique-init program"), ("program", "the boutique program")))

if __name__ == "__main__":
    sys.exit(main())
