#!/usr/bin/env python3
"""Builds the Debian package as a machine without the test tools would, and uses what it holds,
without installing it.

The sources are configured afresh in a temporary folder with GoogleTest and Python out of
CMake's reach, built, and packaged by cpack there; the package is unpacked with dpkg-deb -x and
its metadata read with dpkg-deb -I and -f. It must hold exactly the two programs, the manual
pages, the demo data, the guide, the licence, the changelog and the lintian overrides, as they
are in the sources. Where lintian is installed, it must report no error and no warning. Without
dpkg-shlibdeps (hidden in a mount namespace, as root), cpack must refuse to make a package. Then
the unpacked programs run: the set-up program makes a new shop, the manager logs in with the
password typed at set-up, adds an article and a client and quits, and a customer session buys
that article.

Usage: paquet_test.py --cmake PATH --cpack PATH --version X.Y.Z-R --source SOURCE_DIR
"""

import argparse
import gzip
import os
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import outils_essai  # noqa: E402

WAIT_SECONDS = 300

FICHIERS = {
    "usr/bin/boutique": 0o755,
    "usr/bin/boutique-init": 0o755,
    "usr/share/man/man1/boutique.1.gz": 0o644,
    "usr/share/man/man1/boutique-init.1.gz": 0o644,
    "usr/share/boutique/demo/donnee/articles.txt": 0o644,
    "usr/share/boutique/demo/donnee/client.txt": 0o644,
    "usr/share/boutique/demo/donnee/mdp.txt": 0o644,
    "usr/share/doc/boutique/guide.md": 0o644,
    "usr/share/doc/boutique/copyright": 0o644,
    "usr/share/doc/boutique/changelog.Debian.gz": 0o644,
    "usr/share/lintian/overrides/boutique": 0o644,
}

# The unpacked file, and the source file it must equal (gzip-compressed for the pages).
SOURCES = {
    "usr/share/man/man1/boutique.1.gz": "man/boutique.1",
    "usr/share/man/man1/boutique-init.1.gz": "man/boutique-init.1",
    "usr/share/boutique/demo/donnee/articles.txt": "demo/donnee/articles.txt",
    "usr/share/boutique/demo/donnee/client.txt": "demo/donnee/client.txt",
    "usr/share/boutique/demo/donnee/mdp.txt": "demo/donnee/mdp.txt",
    "usr/share/doc/boutique/guide.md": "docs/guide.md",
    "usr/share/doc/boutique/copyright": "paquet/copyright",
    "usr/share/lintian/overrides/boutique": "paquet/lintian-overrides",
}

MDP = "Caisse2027"
BIENVENUE = (
    "Entrer le mot de passe responsable : +--------------------------------------------+\n"
    "|| Mot de passe correct, bienvenue patron ! ||\n"
    "+--------------------------------------------+\n"
)
FIN_RESPONSABLE = "Sauvegarde des articles effectuée.\nSauvegarde des clients effectuée.\nAu revoir !\n"
ARTICLES = "\t 42\t  1.50\t 2.00\t 9.99\n"


class Essai:
    def __init__(self):
        self.problemes = []

    def verifier(self, nom, obtenu, attendu):
        if obtenu != attendu:
            self.problemes.append(f"{nom}:\n  got      {obtenu!r}\n  expected {attendu!r}")

    def lancer(self, nom, commande, entree="", cwd=None):
        resultat = subprocess.run(commande, cwd=cwd, input=entree.encode(), capture_output=True,
                                  timeout=WAIT_SECONDS)
        if resultat.returncode != 0:
            self.problemes.append(f"{nom}: status {resultat.returncode}, stderr "
                                  f"{resultat.stderr.decode(errors='replace')[-2000:]!r}")
        return resultat.stdout.decode(errors="replace"), resultat.stderr.decode(errors="replace")

    def donnees(self, boutique):
        return outils_essai.contenus(boutique)

    def construire(self, arguments, travail):
        """Configures and builds the sources with the test tools out of CMake's reach; returns
        the build folder."""
        construction = os.path.join(travail, "construction")
        self.lancer("configure", [arguments.cmake, "-S", arguments.source, "-B", construction,
                                  "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                                  "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                                  "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON"])
        self.lancer("build", [arguments.cmake, "--build", construction, "-j", "8"])
        return construction

    def paquet(self, arguments, construction, travail):
        """Builds the package; returns its path, or None."""
        self.lancer("cpack", [arguments.cpack, "-G", "DEB", "--config",
                              os.path.join(construction, "CPackConfig.cmake"),
                              "-B", os.path.join(travail, "paquet")])
        paquets = [nom for nom in os.listdir(os.path.join(travail, "paquet"))
                   if nom.endswith(".deb")]
        if len(paquets) != 1:
            self.problemes.append(f"cpack: packages made: {paquets}")
            return None
        return os.path.join(travail, "paquet", paquets[0])

    def metadonnees(self, arguments, deb):
        architecture = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                      text=True).stdout.strip()
        self.verifier("package file name", os.path.basename(deb),
                      f"boutique_{arguments.version}_{architecture}.deb")
        info, _ = self.lancer("dpkg-deb -I", ["dpkg-deb", "-I", deb])
        for membre in ["control", "md5sums"]:
            if f" {membre}" not in info:
                self.problemes.append(f"dpkg-deb -I: no {membre} in {info!r}")
        champs = {}
        for champ in ["Package", "Version", "Architecture", "Maintainer", "Section", "Depends",
                      "Description"]:
            valeur, _ = self.lancer(f"dpkg-deb -f {champ}", ["dpkg-deb", "-f", deb, champ])
            champs[champ] = valeur.rstrip("\n")
        self.verifier("Package", champs["Package"], "boutique")
        self.verifier("Version", champs["Version"], arguments.version)
        self.verifier("Architecture", champs["Architecture"], architecture)
        self.verifier("Section", champs["Section"], "misc")
        self.verifier("Maintainer", champs["Maintainer"], "Équipe boutique <boutique@example.org>")
        self.verifier("Description", champs["Description"].split("\n")[0],
                      "programme de boutique en console, en français")
        dependances = [d.strip().split(" ")[0] for d in champs["Depends"].split(",")]
        for bibliotheque in ["libc6", "libstdc++6"]:
            if bibliotheque not in dependances:
                self.problemes.append(f"Depends: no {bibliotheque} in {champs['Depends']!r}")

    def lintian(self, deb):
        """lintian's errors and warnings on the package: there must be none."""
        if shutil.which("lintian") is None:
            print("SKIP lintian: not installed (.ci/run installs it)")
            return
        resultat = subprocess.run(["lintian", "--fail-on", "error,warning", deb],
                                  capture_output=True, text=True, timeout=WAIT_SECONDS)
        rapport = [ligne for ligne in resultat.stdout.splitlines() if ligne[:2] in ("E:", "W:")]
        if resultat.returncode != 0 or rapport:
            self.problemes.append(f"lintian: status {resultat.returncode}: {rapport!r} "
                                  f"{resultat.stderr[-500:]!r}")

    def sans_shlibdeps(self, arguments, construction, travail):
        """cpack without dpkg-shlibdeps fails, and makes no package without dependencies."""
        outil = shutil.which("dpkg-shlibdeps")
        if os.geteuid() != 0 or outil is None or shutil.which("unshare") is None:
            print("SKIP cpack without dpkg-shlibdeps: needs root to hide it")
            return
        dossier = os.path.join(travail, "sans-shlibdeps")
        commande = (f"mount --bind /dev/null {outil} && exec {arguments.cpack} -G DEB --config "
                    f"{os.path.join(construction, 'CPackConfig.cmake')} -B {dossier}")
        resultat = subprocess.run(["unshare", "-m", "sh", "-c", commande], capture_output=True,
                                  text=True, timeout=WAIT_SECONDS)
        faits = [n for n in os.listdir(dossier) if n.endswith(".deb")] if os.path.isdir(dossier) else []
        if resultat.returncode == 0 or faits or "dpkg-shlibdeps" not in resultat.stderr + resultat.stdout:
            self.problemes.append(f"cpack without dpkg-shlibdeps: status {resultat.returncode}, "
                                  f"packages {faits}, {resultat.stdout[-300:]!r}")

    def contenu(self, arguments, racine):
        trouves = {}
        for dossier, _, fichiers in os.walk(racine):
            for nom in fichiers:
                chemin = os.path.join(dossier, nom)
                trouves[os.path.relpath(chemin, racine)] = stat.S_IMODE(os.lstat(chemin).st_mode)
        self.verifier("package files and modes", trouves, FICHIERS)
        for deballe, source in SOURCES.items():
            chemin = os.path.join(racine, deballe)
            if not os.path.exists(chemin):
                continue
            with open(chemin, "rb") as f:
                octets = f.read()
            if deballe.endswith(".gz"):
                octets = gzip.decompress(octets)
            with open(os.path.join(arguments.source, source), "rb") as f:
                self.verifier(f"{deballe} as {source}", octets == f.read(), True)

    def boutique(self, racine, travail):
        """The unpacked programs, from a new shop to a customer's purchase."""
        init = os.path.join(racine, "usr/bin/boutique-init")
        programme = os.path.join(racine, "usr/bin/boutique")
        boutique = os.path.join(travail, "epicerie")
        if not (os.path.exists(init) and os.path.exists(programme)):
            self.problemes.append("the programs are not both in the package: nothing to run")
            return

        sortie, erreur = self.lancer("boutique-init", [init, boutique], f"{MDP}\n{MDP}\n")
        self.verifier("boutique-init stderr", erreur, "")
        self.verifier("boutique-init says", sortie.endswith(f"Lancez boutique depuis {boutique} "
                                                            "pour l'ouvrir.\n"), True)
        donnees = self.donnees(boutique)
        self.verifier("new shop's files", sorted(donnees), ["articles.txt", "client.txt",
                                                            "mdp.txt"])
        self.verifier("new shop's tables", (donnees.get("articles.txt"),
                                            donnees.get("client.txt")), ("", ""))
        mdp = donnees.get("mdp.txt")

        # The manager: article 42 (1.5 kg, 2 l, 9.99 euros), client 7, quit with the save.
        sortie, erreur = self.lancer("manager", [programme],
                                     f"1\n{MDP}\n5\n42\n1.5\n2\n9.99\n8\n7\n12\n", boutique)
        self.verifier("manager stderr", erreur, "")
        self.verifier("manager logged in", BIENVENUE in sortie, True)
        self.verifier("manager quit", sortie.endswith(FIN_RESPONSABLE), True)
        self.verifier("after the manager", self.donnees(boutique),
                      {"articles.txt": ARTICLES, "client.txt": "7 0.00 0\n", "mdp.txt": mdp})

        # The customer: client 7, no budget, 100 l and 100 kg, two of article 42, checkout,
        # no deduction. The kitty earns a tenth of 19.98.
        sortie, erreur = self.lancer("customer", [programme], "2\n7\n0\n100\n100\n3\n42\n2\n9\n0\n",
                                     boutique)
        self.verifier("customer stderr", erreur, "")
        ligne = "42\t 2\t 1.50\t 2.00\t 9.99\t 3.00\t 4.00\t 19.98\n"
        self.verifier("customer's cart line", ligne in sortie, True)
        self.verifier("customer's checkout", sortie.endswith(
            "Prix total à payer: 19.98 euros\nCagnotte totale : 2.00 euros\n"
            "Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour Non) : "
            "Au revoir !\n"), True)
        self.verifier("after the customer", self.donnees(boutique),
                      {"articles.txt": ARTICLES, "client.txt": "7 2.00 0\n", "mdp.txt": mdp})

    def tout(self, arguments):
        for outil in ["dpkg-deb", "dpkg"]:
            if shutil.which(outil) is None:
                return [f"{outil} not found: install dpkg (.ci/run does)"]
        travail = tempfile.mkdtemp(prefix="boutique-paquet-")
        try:
            construction = self.construire(arguments, travail)
            deb = self.paquet(arguments, construction, travail)
            if deb is None:
                return self.problemes
            self.metadonnees(arguments, deb)
            self.lintian(deb)
            self.sans_shlibdeps(arguments, construction, travail)
            racine = os.path.join(travail, "racine")
            self.lancer("dpkg-deb -x", ["dpkg-deb", "-x", deb, racine])
            self.contenu(arguments, racine)
            self.boutique(racine, travail)
        finally:
            shutil.rmtree(travail, ignore_errors=True)
        return self.problemes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--version", required=True, help="the package's version")
    parser.add_argument("--source", required=True, help="the source tree")
    problemes = Essai().tout(parser.parse_args())
    return outils_essai.conclure("paquet", problemes)


if __name__ == "__main__":
    sys.exit(main())
