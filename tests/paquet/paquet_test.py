#!/usr/bin/env python3
"""Builds the Debian package as a machine without the test tools would, and uses what it holds,
without installing it.

The sources are configured afresh in a temporary folder with GoogleTest and Python out of
CMake's reach, built, and packaged by cpack there; the package is unpacked with dpkg-deb -x and
its metadata read with dpkg-deb -I and -f. It must hold exactly the three programs, the manual
pages, the demo data among the examples, the guide, the licence, the two changelogs and the
lintian overrides, as they are in the sources, and depend on the C library alone. Where lintian
is installed, it must report no error and no warning. The same sources copied into another
folder and built again a moment later must give the same package, byte for byte. Without gzip,
the programs and their manual pages build and install all the same, and no package is made. Without
dpkg-shlibdeps (hidden in a mount namespace, as root), cpack must refuse to make a package. Then
the unpacked programs run: the set-up program makes a new shop, the manager logs in with the
password typed at set-up, adds an article and a client and quits, and a customer session buys
that article; the check of a shop's files finds the new shop in order.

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
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import outils_essai  # noqa: E402

WAIT_SECONDS = 300

EXEMPLES = "usr/share/doc/boutique/examples/donnee"
FICHIERS = {
    "usr/bin/boutique": 0o755,
    "usr/bin/boutique-init": 0o755,
    "usr/bin/boutique-verif": 0o755,
    "usr/share/man/man1/boutique.1.gz": 0o644,
    "usr/share/man/man1/boutique-init.1.gz": 0o644,
    "usr/share/man/man1/boutique-verif.1.gz": 0o644,
    f"{EXEMPLES}/articles.txt": 0o644,
    f"{EXEMPLES}/client.txt": 0o644,
    f"{EXEMPLES}/mdp.txt": 0o644,
    "usr/share/doc/boutique/guide.md.gz": 0o644,
    "usr/share/doc/boutique/changelog.gz": 0o644,
    "usr/share/doc/boutique/copyright": 0o644,
    "usr/share/doc/boutique/changelog.Debian.gz": 0o644,
    "usr/share/lintian/overrides/boutique": 0o644,
}

# The unpacked file, and the source file it must equal (gzip-compressed where it ends so).
SOURCES = {
    "usr/share/man/man1/boutique.1.gz": "man/boutique.1",
    "usr/share/man/man1/boutique-init.1.gz": "man/boutique-init.1",
    "usr/share/man/man1/boutique-verif.1.gz": "man/boutique-verif.1",
    f"{EXEMPLES}/articles.txt": "demo/donnee/articles.txt",
    f"{EXEMPLES}/client.txt": "demo/donnee/client.txt",
    f"{EXEMPLES}/mdp.txt": "demo/donnee/mdp.txt",
    "usr/share/doc/boutique/guide.md.gz": "docs/guide.md",
    "usr/share/doc/boutique/changelog.gz": "NEWS",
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
        self.ignores = []  # the parts that cannot run here, and why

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

    def construire(self, arguments, source, construction):
        """Configures and builds `source` as the package is built (the default preset's
        optimisations), with the test tools out of CMake's reach, in `construction`."""
        self.lancer("configure", [arguments.cmake, "-S", source, "-B", construction,
                                  "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                                  "-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON",
                                  "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                                  "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON"])
        self.lancer("build", [arguments.cmake, "--build", construction, "-j",
                              str(os.cpu_count() or 2)])

    def paquet(self, arguments, construction, dossier):
        """Builds the package into `dossier`; returns its path, or None."""
        self.lancer("cpack", [arguments.cpack, "-G", "DEB", "--config",
                              os.path.join(construction, "CPackConfig.cmake"), "-B", dossier])
        paquets = [nom for nom in os.listdir(dossier) if nom.endswith(".deb")]
        if len(paquets) != 1:
            self.problemes.append(f"cpack: packages made: {paquets}")
            return None
        return os.path.join(dossier, paquets[0])

    def reproductible(self, arguments, deb, travail):
        """A second build of the same sources, copied into another folder and built a moment
        later, gives the same package, byte for byte."""
        copie = os.path.join(travail, "ailleurs", "sources")
        shutil.copytree(arguments.source, copie, symlinks=True,
                        ignore=shutil.ignore_patterns(".git", "build", "__pycache__"))
        time.sleep(1.1)  # another second: a time stamp of the build would show
        construction = os.path.join(travail, "ailleurs", "construction")
        self.construire(arguments, copie, construction)
        autre = self.paquet(arguments, construction, os.path.join(travail, "ailleurs", "paquet"))
        if autre is None:
            return
        with open(deb, "rb") as f, open(autre, "rb") as g:
            if f.read() == g.read():
                return
        differents = []
        for nom, paquet in (("premier", deb), ("second", autre)):
            self.lancer(f"dpkg-deb -x {nom}", ["dpkg-deb", "-x", paquet,
                                                os.path.join(travail, "comparaison", nom)])
        for dossier, _, fichiers in os.walk(os.path.join(travail, "comparaison", "premier")):
            for fichier in fichiers:
                premier = os.path.join(dossier, fichier)
                second = premier.replace(os.sep + "premier" + os.sep, os.sep + "second" + os.sep, 1)
                with open(premier, "rb") as f:
                    if not os.path.exists(second) or open(second, "rb").read() != f.read():
                        differents.append(os.path.relpath(premier, os.path.join(travail, "comparaison", "premier")))
        self.problemes.append("the package is not reproducible: two builds differ"
                              f" ({', '.join(differents) or 'in their archive, not their files'})")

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
        resume = champs["Description"].split("\n")[0]
        self.verifier("Description", resume,
                      "console till for a small shop, with a customer loyalty kitty")
        self.verifier("Description's synopsis under 80 characters", len(resume) < 80, True)
        # The C++ runtime is inside both programs: the C library alone is needed.
        dependances = [d.strip().split(" ")[0] for d in champs["Depends"].split(",")]
        self.verifier("Depends", dependances, ["libc6"])

    def lintian(self, deb):
        """lintian's tags on the package, the pedantic and informational ones included: there
        must be none but those its overrides explain."""
        if shutil.which("lintian") is None:
            self.ignores.append("lintian: not installed (.ci/run installs it)")
            return
        resultat = subprocess.run(["lintian", "--pedantic", "-I", "--fail-on", "error,warning",
                                   deb], capture_output=True, text=True, timeout=WAIT_SECONDS)
        rapport = [ligne for ligne in resultat.stdout.splitlines()
                   if ligne[:2] in ("E:", "W:", "I:", "P:")]
        if resultat.returncode != 0 or rapport:
            self.problemes.append(f"lintian: status {resultat.returncode}: {rapport!r} "
                                  f"{resultat.stderr[-500:]!r}")

    def runtime_partage(self, arguments, travail):
        """With BOUTIQUE_RUNTIME_PARTAGE, for a distribution that builds against its shared C++
        runtime, the program needs libstdc++; without it, it does not."""
        for partage, attendu in (("ON", True), ("OFF", False)):
            construction = os.path.join(travail, f"runtime-{partage}")
            self.lancer("configure", [arguments.cmake, "-S", arguments.source, "-B", construction,
                                      f"-DBOUTIQUE_RUNTIME_PARTAGE={partage}",
                                      "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                                      "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON"])
            self.lancer("build", [arguments.cmake, "--build", construction, "--target", "boutique",
                                  "-j", str(os.cpu_count() or 2)])
            lu, _ = self.lancer("readelf", ["readelf", "-d", os.path.join(construction, "boutique")])
            self.verifier(f"libstdc++ needed with BOUTIQUE_RUNTIME_PARTAGE={partage}",
                          "libstdc++.so" in lu, attendu)

    def sans_gzip(self, arguments, travail):
        """The programs and their manual pages build and install with a compiler and CMake alone:
        without gzip (hidden in a mount namespace, as root), CMake compresses the pages itself;
        only the package needs gzip, and cpack refuses to make one, saying so."""
        gzip_systeme = shutil.which("gzip")
        if os.geteuid() != 0 or gzip_systeme is None or shutil.which("unshare") is None:
            self.ignores.append("a build without gzip: needs root to hide it")
            return
        construction = os.path.join(travail, "sans-gzip")
        installe = os.path.join(travail, "sans-gzip-installe")
        cpack = os.path.join(construction, "CPackConfig.cmake")
        etapes = " && ".join([
            f"mount --bind /dev/null {os.path.realpath(gzip_systeme)}",
            f"{arguments.cmake} -S {arguments.source} -B {construction} "
            "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON >/dev/null",
            f"{arguments.cmake} --build {construction} -j {os.cpu_count() or 2} >/dev/null",
            f"{arguments.cmake} --install {construction} --prefix {installe} >/dev/null",
            f"! {arguments.cpack} -G DEB --config {cpack} -B {travail}/sans-gzip-paquet"])
        resultat = subprocess.run(["unshare", "-m", "sh", "-c", etapes], capture_output=True,
                                  text=True, timeout=WAIT_SECONDS)
        if resultat.returncode != 0 or "gzip" not in resultat.stdout + resultat.stderr:
            self.problemes.append(f"a build without gzip: status {resultat.returncode}, "
                                  f"{(resultat.stdout + resultat.stderr)[-600:]!r}")
        for page in ("boutique", "boutique-init", "boutique-verif"):
            chemin = os.path.join(installe, "share", "man", "man1", f"{page}.1.gz")
            with open(os.path.join(arguments.source, "man", f"{page}.1"), "rb") as f:
                attendu = f.read()
            try:
                with gzip.open(chemin) as f:
                    lu = f.read()
            except OSError as erreur:
                lu = f"{erreur}".encode()
            self.verifier(f"{page}.1.gz made without gzip", lu == attendu, True)

    def sans_shlibdeps(self, arguments, construction, travail):
        """cpack without dpkg-shlibdeps fails, and makes no package without dependencies."""
        outil = shutil.which("dpkg-shlibdeps")
        if os.geteuid() != 0 or outil is None or shutil.which("unshare") is None:
            self.ignores.append("cpack without dpkg-shlibdeps: needs root to hide it")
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
        verif = os.path.join(racine, "usr/bin/boutique-verif")
        sortie, erreur = self.lancer("boutique-verif", [verif, boutique])
        self.verifier("boutique-verif on the new shop", (sortie.rsplit("\n", 2)[-2], erreur),
                      ("Tout est en ordre.", ""))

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
        # The time stamps of both builds: those of the sources' last commit, as a builder sets.
        os.environ.setdefault("SOURCE_DATE_EPOCH", date_des_sources(arguments.source))
        try:
            construction = os.path.join(travail, "construction")
            self.construire(arguments, arguments.source, construction)
            deb = self.paquet(arguments, construction, os.path.join(travail, "paquet"))
            if deb is None:
                return self.problemes
            self.metadonnees(arguments, deb)
            self.lintian(deb)
            self.reproductible(arguments, deb, travail)
            self.runtime_partage(arguments, travail)
            self.sans_gzip(arguments, travail)
            self.sans_shlibdeps(arguments, construction, travail)
            racine = os.path.join(travail, "racine")
            self.lancer("dpkg-deb -x", ["dpkg-deb", "-x", deb, racine])
            self.contenu(arguments, racine)
            self.boutique(racine, travail)
        finally:
            shutil.rmtree(travail, ignore_errors=True)
        return self.problemes


def date_des_sources(source):
    """The date of the sources' last commit, in seconds since the epoch; a fixed date outside a
    git checkout."""
    resultat = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                              capture_output=True, text=True)
    return resultat.stdout.strip() if resultat.returncode == 0 and resultat.stdout.strip() else "1798000000"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--version", required=True, help="the package's version")
    parser.add_argument("--source", required=True, help="the source tree")
    essai = Essai()
    statut = outils_essai.conclure("paquet", essai.tout(parser.parse_args()))
    # What could not run here makes the whole test skipped, never passed: the rest passed.
    for raison in essai.ignores:
        print(f"SKIP paquet: {raison}")
    return outils_essai.STATUT_IGNORE if statut == 0 and essai.ignores else statut


if __name__ == "__main__":
    sys.exit(main())
