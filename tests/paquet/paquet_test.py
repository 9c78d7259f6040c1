#!/usr/bin/env python3
"""Builds the Debian package as its builders do, with scripts/paquet, and uses what it holds,
without installing it.

The sources are copied into a temporary folder and packaged there by their own scripts/paquet;
the package is read with dpkg-deb (its metadata, its members' modes, owners and dates) and
unpacked with dpkg-deb -x. It must hold exactly the three programs, the manual pages, the demo
data among the examples, the guide, the licence, the two changelogs and the lintian overrides,
as they are in the sources, in folders every user may open, dated as the sources, and depend on
the C library alone; its programs must carry the distribution's hardening (hardening-check, and
the flags each part of them was compiled with). Where lintian is installed, it must report
nothing, pedantic and informational tags included. The same package, byte for byte, must come
from a copy of the sources made and built under umask 077 in another folder, at another time, in
another time zone and locale, with its files older than its last commit; and from a clone of the
last commit made under umask 077, as from a tarball of it made by git archive. Sources that say
nothing of their date make no package, a builder's SOURCE_DATE_EPOCH dates it, and cpack under
another umask than 022 refuses. Without gzip, the programs and their manual pages build and
install all the same, and no package is made. Without dpkg-shlibdeps (hidden in a mount
namespace, as root), cpack must refuse to make a package. Then the unpacked programs run: the
set-up program makes a new shop, the manager logs in with the password typed at set-up, adds an
article and a client and quits, and a customer session buys that article; the check of a shop's
files finds the new shop in order.

With --integrite-flux, only the programs' control-flow protection is checked (hardening-check's
last line), where this system can give it to any program at all.

Builds run CMAKE_BUILD_PARALLEL_LEVEL jobs where the caller sets it, else --taches (the
processors CTest gives the test).

Usage: paquet_test.py --cmake PATH --cpack PATH --version X.Y.Z-R --source SOURCE_DIR
                      --taches N [--integrite-flux]
"""

import argparse
import gzip
import hashlib
import io
import os
import re
import shutil
import stat
import subprocess
import sys
import tarfile
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import outils_essai  # noqa: E402

WAIT_SECONDS = 300

# A date long before any commit of the sources: the files of a copy are dated so.
DATE_ANCIENNE = 1000000000
# A builder's own date for the package, given as SOURCE_DATE_EPOCH.
DATE_DU_CONSTRUCTEUR = 1700000000

PROGRAMMES = ["boutique", "boutique-init", "boutique-verif"]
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
    def __init__(self, arguments):
        self.arguments = arguments
        self.problemes = []
        self.ignores = []  # the parts that cannot run here, and why
        # The builds' environment: the caller's parallelism, the CMake of the build under test,
        # and no SOURCE_DATE_EPOCH, so that the sources' own date is what dates the package.
        self.environnement = dict(os.environ)
        self.environnement.pop("SOURCE_DATE_EPOCH", None)
        self.environnement["CMAKE_BUILD_PARALLEL_LEVEL"] = (
            os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(arguments.taches))
        outils = {os.path.dirname(arguments.cmake), os.path.dirname(arguments.cpack)}
        self.environnement["PATH"] = os.pathsep.join([*sorted(outils), os.environ["PATH"]])
        self.depot = depot_git(arguments.source)
        self.date = date_des_sources(arguments.source, self.depot)
        if self.date is None:
            # Sources without a date of their own are packaged by a builder who gives one.
            self.date = DATE_DU_CONSTRUCTEUR
            self.environnement["SOURCE_DATE_EPOCH"] = str(self.date)

    def verifier(self, nom, obtenu, attendu):
        if obtenu != attendu:
            self.problemes.append(f"{nom}:\n  got      {obtenu!r}\n  expected {attendu!r}")

    def executer(self, commande, entree=b"", cwd=None, umask=0o022, **variables):
        """Runs `commande` in the builds' environment, with `variables` added, under `umask`;
        returns the completed process."""
        environnement = dict(self.environnement, **variables)
        return subprocess.run(commande, cwd=cwd, input=entree, capture_output=True,
                              timeout=WAIT_SECONDS, env=environnement, umask=umask)

    def lancer(self, nom, commande, entree="", cwd=None, **options):
        resultat = self.executer(commande, entree.encode(), cwd, **options)
        if resultat.returncode != 0:
            self.problemes.append(f"{nom}: status {resultat.returncode}, stderr "
                                  f"{resultat.stderr.decode(errors='replace')[-2000:]!r}")
        return resultat.stdout.decode(errors="replace"), resultat.stderr.decode(errors="replace")

    def donnees(self, boutique):
        return outils_essai.contenus(boutique)

    def copier(self, destination, avec_git=True):
        """A copy of the sources as they stand, uncommitted changes included, without the
        build's folders; with their .git (a folder, or the file of a worktree) unless told."""
        ignores = ["build", "__pycache__"] + ([] if avec_git else [".git"])
        shutil.copytree(self.arguments.source, destination, symlinks=True,
                        ignore=shutil.ignore_patterns(*ignores))

    def paquet(self, nom, sources, umask=0o022, **variables):
        """Builds the package of `sources` with their scripts/paquet, as a builder does, under
        `umask`; returns its path, or None."""
        sortie, _ = self.lancer(f"{nom}: scripts/paquet",
                                [os.path.join(sources, "scripts", "paquet")], umask=umask,
                                **variables)
        lignes = sortie.splitlines()
        if len(lignes) != 1 or not os.path.isfile(lignes[0]):
            self.problemes.append(f"{nom}: scripts/paquet printed {sortie!r}, not a package")
            return None
        self.verifier(f"{nom}: the package's folder", os.path.dirname(lignes[0]),
                      os.path.join(sources, "build", "paquet"))
        return lignes[0]

    def comparer(self, nom, deb, autre):
        """Records a problem unless both packages are the same bytes, naming what differs."""
        if deb is None or autre is None:
            return
        with open(deb, "rb") as f, open(autre, "rb") as g:
            if f.read() == g.read():
                return
        differents = []
        for partie in ("--ctrl-tarfile", "--fsys-tarfile"):
            premiers, seconds = membres(deb, partie), membres(autre, partie)
            for chemin in sorted(set(premiers) | set(seconds)):
                if premiers.get(chemin) != seconds.get(chemin):
                    differents.append(f"{chemin}: {premiers.get(chemin)} then "
                                      f"{seconds.get(chemin)}")
        self.problemes.append(f"{nom}: not the same package"
                              f" ({'; '.join(differents) or 'in its archive, not its members'})")

    def ailleurs(self, deb, travail):
        """The same package from a copy of the sources made as under umask 077 (folders and files
        their owner's alone), its files older than the last commit, built under umask 077 in
        another folder, later, in another time zone and locale, by a builder whose
        dpkg-buildflags maps no folder."""
        copie = os.path.join(travail, "ailleurs", "plus", "loin", "sources")
        self.copier(copie)
        for dossier, sous_dossiers, fichiers in os.walk(copie, topdown=False):
            for nom in fichiers + sous_dossiers:
                chemin = os.path.join(dossier, nom)
                if os.path.islink(chemin):
                    continue
                mode = stat.S_IMODE(os.lstat(chemin).st_mode)
                os.chmod(chemin, 0o700 if os.path.isdir(chemin) or mode & 0o100 else 0o600)
                os.utime(chemin, (DATE_ANCIENNE, DATE_ANCIENNE))
        autre = self.paquet("elsewhere under umask 077", copie, umask=0o077, TZ="JST-9",
                            LC_ALL="C.UTF-8",
                            DEB_BUILD_MAINT_OPTIONS="reproducible=-fixfilepath,-fixdebugpath")
        self.comparer("a build elsewhere under umask 077", deb, autre)

    def clone_et_archive(self, travail):
        """The last commit gives one package, from a clone made and built under umask 077 (dated
        by git log) as from a tarball made by git archive, without .git (dated by the date the
        tarball carries)."""
        if self.depot is None:
            self.ignores.append("a clone and a tarball: the sources are not a git checkout")
            return
        clone = os.path.join(travail, "clone")
        self.lancer("git clone", ["git", "clone", "--quiet", self.arguments.source, clone],
                    umask=0o077)
        du_clone = self.paquet("from a clone", clone, umask=0o077)
        archive = os.path.join(travail, "boutique.tar")
        extraite = os.path.join(travail, "archive")
        os.mkdir(extraite)
        self.lancer("git archive", ["git", "-C", clone, "archive", "--format=tar",
                                    "--prefix=sources/", "-o", archive, "HEAD"])
        self.lancer("tar -x", ["tar", "-xf", archive, "-C", extraite])
        sources = os.path.join(extraite, "sources")
        with open(os.path.join(sources, "paquet", "date_des_sources"), encoding="utf-8") as f:
            commit, _ = self.lancer("git log", ["git", "-C", clone, "log", "-1", "--format=%ct"])
            self.verifier("the tarball's date of its sources", f.read(), commit)
        self.comparer("a tarball's and a clone's", du_clone, self.paquet("from a tarball", sources))

    def sans_date(self, travail):
        """Sources that say nothing of their date (no .git, a date git archive did not fill in)
        and no SOURCE_DATE_EPOCH: cpack refuses to make a package, rather than date its files
        at the time of the build, and says why; even inside another project's checkout, whose
        last commit is not theirs."""
        if "SOURCE_DATE_EPOCH" in self.environnement:
            self.ignores.append("sources without a date: these have none, a date is given")
            return
        projet = os.path.join(travail, "sans-date", "projet")
        os.makedirs(projet)
        for commande in (["init", "--quiet"], ["-c", "user.name=Autre", "-c",
                                               "user.email=autre@example.org", "commit",
                                               "--quiet", "--allow-empty", "-m", "autre"]):
            self.lancer(f"git {commande[0]} (another project)", ["git", "-C", projet, *commande])
        copie = os.path.join(projet, "sources")
        self.copier(copie, avec_git=False)
        with open(os.path.join(copie, "paquet", "date_des_sources"), "w", encoding="utf-8") as f:
            f.write("$Format:%ct$\n")
        construction = os.path.join(travail, "sans-date", "construction")
        self.lancer("configure without a date", [self.arguments.cmake, "-S", copie, "-B",
                                                 construction])
        dossier = os.path.join(travail, "sans-date", "paquet")
        resultat = self.executer([self.arguments.cpack, "-G", "DEB", "--config",
                                  os.path.join(construction, "CPackConfig.cmake"), "-B", dossier])
        dit = (resultat.stdout + resultat.stderr).decode(errors="replace")
        self.verifier("cpack on sources without a date", (resultat.returncode != 0,
                                                          "SOURCE_DATE_EPOCH" in dit,
                                                          debs(dossier)), (True, True, []))

    def date_donnee(self, construction, travail):
        """A builder's SOURCE_DATE_EPOCH dates the package, rather than the sources' own date."""
        dossier = os.path.join(travail, "date-donnee")
        self.lancer("cpack with SOURCE_DATE_EPOCH", [
            self.arguments.cpack, "-G", "DEB", "--config",
            os.path.join(construction, "CPackConfig.cmake"), "-B", dossier],
            SOURCE_DATE_EPOCH=str(DATE_DU_CONSTRUCTEUR))
        faits = debs(dossier)
        self.verifier("packages made with SOURCE_DATE_EPOCH", len(faits), 1)
        for deb in faits:
            dates = {m[3] for m in membres(os.path.join(dossier, deb), "--fsys-tarfile").values()}
            self.verifier("the dates of a package given SOURCE_DATE_EPOCH", dates,
                          {DATE_DU_CONSTRUCTEUR})

    def umask_refusee(self, construction, travail):
        """cpack under umask 077 refuses: what it writes itself would not be readable by all."""
        dossier = os.path.join(travail, "umask-077")
        resultat = self.executer([self.arguments.cpack, "-G", "DEB", "--config",
                                  os.path.join(construction, "CPackConfig.cmake"), "-B", dossier],
                                 umask=0o077)
        dit = (resultat.stdout + resultat.stderr).decode(errors="replace")
        self.verifier("cpack under umask 077", (resultat.returncode != 0, "umask 022" in dit,
                                                debs(dossier)), (True, True, []))

    def prerequis(self, sources):
        """Each tool the package's build runs comes from a package that `scripts/prerequis`
        lists, or that one of them depends on."""
        sortie, _ = self.lancer("scripts/prerequis --lister",
                                [os.path.join(sources, "scripts", "prerequis"), "--lister"])
        listes = set(sortie.split())
        fournis = set(listes)
        for paquet in listes:
            dependances = subprocess.run(["dpkg-query", "-W", "-f", "${Depends}", paquet],
                                         capture_output=True, text=True).stdout
            fournis |= {d.split()[0] for d in re.split(r"[,|]", dependances) if d.strip()}
        manquants = []
        for outil in ["cmake", "cpack", "make", "c++", "objcopy", "strip", "gzip",
                      "dpkg-buildflags", "dpkg-shlibdeps", "dpkg-architecture", "file"]:
            paquet = paquet_de(outil)
            if paquet is None:
                self.ignores.append(f"scripts/prerequis: {outil} comes from no Debian package here")
            elif paquet not in fournis:
                manquants.append(f"{outil} ({paquet})")
        self.verifier("tools of the package's build that scripts/prerequis does not install",
                      manquants, [])

    def metadonnees(self, deb):
        arguments = self.arguments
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
        # In English throughout (the French of the program has accents), naming every program.
        description = champs["Description"]
        self.verifier("Description in English, naming the three programs",
                      (description.isascii(), [p for p in PROGRAMMES if not re.search(
                          rf"(?<![\w-]){re.escape(p)}(?![\w-])", description)]),
                      (True, []))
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

    def durcissement(self, racine, construction):
        """The programs carry the distribution's hardening: hardening-check passes on each but
        for its control-flow line (checked apart, with --integrite-flux), and every part of them
        was compiled with the distribution's hardening flags, stack-clash and control-flow
        protection included (which hardening-check cannot always see), as their debug
        information records."""
        attendus = sorted(drapeaux_durcissement())
        for programme in PROGRAMMES:
            producteurs = producteurs_de(os.path.join(construction, programme))
            if not producteurs:
                self.problemes.append(f"{programme}: no compile unit in its debug information")
            manquants = sorted({d for p in producteurs for d in attendus if d not in p})
            self.verifier(f"{programme}: hardening flags missing from a compile unit", manquants,
                          [])
        if shutil.which("hardening-check") is None:
            self.ignores.append("hardening-check: not installed (.ci/run installs devscripts)")
            return
        self.durcis("hardening-check", racine, ["--nocfprotection"])

    def durcis(self, nom, racine, options):
        """Runs hardening-check with `options` on the unpacked programs; records the lines of
        what it found missing."""
        resultat = self.executer(["hardening-check", *options,
                                  *[os.path.join(racine, "usr", "bin", p) for p in PROGRAMMES]])
        if resultat.returncode != 0:
            rapport = resultat.stdout.decode(errors="replace").splitlines()
            self.problemes.append(f"{nom}: status {resultat.returncode}: " + "; ".join(
                l.strip() for l in rapport if not l.startswith(" ") or ": no" in l))

    def runtime_partage(self, travail):
        """With BOUTIQUE_RUNTIME_PARTAGE, for a distribution that builds against its shared C++
        runtime, the program needs libstdc++; without it, it does not. Either way, the project's
        own build compiles and links with the compiler's defaults: the hardening and the folders'
        mapping are the package's."""
        arguments = self.arguments
        for partage, attendu in (("ON", True), ("OFF", False)):
            construction = os.path.join(travail, f"runtime-{partage}")
            self.lancer("configure", [arguments.cmake, "-S", arguments.source, "-B", construction,
                                      f"-DBOUTIQUE_RUNTIME_PARTAGE={partage}"])
            self.lancer("build", [arguments.cmake, "--build", construction, "--target", "boutique"])
            lu, _ = self.lancer("readelf", ["readelf", "-d", os.path.join(construction, "boutique")])
            self.verifier(f"libstdc++ needed with BOUTIQUE_RUNTIME_PARTAGE={partage}",
                          "libstdc++.so" in lu, attendu)
        self.verifier("flags of the project's own build beyond the compiler's defaults",
                      drapeaux_de_paquet(construction), [])

    def sans_gzip(self, travail):
        """The programs and their manual pages build and install with a compiler and CMake alone:
        without gzip and objcopy (hidden in a mount namespace, as root), CMake compresses the
        pages itself; only the package needs gzip, and cpack refuses to make one, saying so."""
        arguments = self.arguments
        gzip_systeme, objcopy = shutil.which("gzip"), shutil.which("objcopy")
        if (os.geteuid() != 0 or gzip_systeme is None or objcopy is None
                or shutil.which("unshare") is None):
            self.ignores.append("a build without gzip and objcopy: needs root to hide them")
            return
        construction = os.path.join(travail, "sans-gzip")
        installe = os.path.join(travail, "sans-gzip-installe")
        cpack = os.path.join(construction, "CPackConfig.cmake")
        etapes = " && ".join([
            f"mount --bind /dev/null {os.path.realpath(gzip_systeme)}",
            f"mount --bind /dev/null {os.path.realpath(objcopy)}",
            f"{arguments.cmake} -S {arguments.source} -B {construction} >/dev/null",
            f"{arguments.cmake} --build {construction} >/dev/null",
            f"{arguments.cmake} --install {construction} --prefix {installe} >/dev/null",
            f"! {arguments.cpack} -G DEB --config {cpack} -B {travail}/sans-gzip-paquet"])
        resultat = self.executer(["unshare", "-m", "sh", "-c", etapes])
        dit = (resultat.stdout + resultat.stderr).decode(errors="replace")
        if resultat.returncode != 0 or "gzip" not in dit:
            self.problemes.append("a build without gzip and objcopy: status "
                                  f"{resultat.returncode}, {dit[-600:]!r}")
        for page in PROGRAMMES:
            chemin = os.path.join(installe, "share", "man", "man1", f"{page}.1.gz")
            with open(os.path.join(arguments.source, "man", f"{page}.1"), "rb") as f:
                attendu = f.read()
            try:
                with gzip.open(chemin) as f:
                    lu = f.read()
            except OSError as erreur:
                lu = f"{erreur}".encode()
            self.verifier(f"{page}.1.gz made without gzip", lu == attendu, True)

    def sans_shlibdeps(self, construction, travail):
        """cpack without dpkg-shlibdeps fails, and makes no package without dependencies."""
        outil = shutil.which("dpkg-shlibdeps")
        if os.geteuid() != 0 or outil is None or shutil.which("unshare") is None:
            self.ignores.append("cpack without dpkg-shlibdeps: needs root to hide it")
            return
        dossier = os.path.join(travail, "sans-shlibdeps")
        commande = (f"mount --bind /dev/null {outil} && exec {self.arguments.cpack} -G DEB --config "
                    f"{os.path.join(construction, 'CPackConfig.cmake')} -B {dossier}")
        resultat = self.executer(["unshare", "-m", "sh", "-c", commande])
        dit = (resultat.stdout + resultat.stderr).decode(errors="replace")
        faits = debs(dossier)
        if resultat.returncode == 0 or faits or "dpkg-shlibdeps" not in dit:
            self.problemes.append(f"cpack without dpkg-shlibdeps: status {resultat.returncode}, "
                                  f"packages {faits}, {dit[-300:]!r}")

    def contenu(self, deb, racine):
        """The files of the package, their modes and their bytes; its folders, which every user
        may open; every member root's and dated as the sources."""
        trouves = {}
        for dossier, _, fichiers in os.walk(racine):
            for nom in fichiers:
                chemin = os.path.join(dossier, nom)
                trouves[os.path.relpath(chemin, racine)] = stat.S_IMODE(os.lstat(chemin).st_mode)
        self.verifier("package files and modes", trouves, FICHIERS)
        lus = membres(deb, "--fsys-tarfile")
        self.verifier("package folders not 0755", sorted(
            c for c, (genre, mode, _, _, _) in lus.items() if genre == "dossier" and mode != 0o755),
            [])
        self.verifier("package members' owners and dates", {(m[2], m[3]) for m in lus.values()},
                      {("root:root 0:0", self.date)})
        for deballe, source in SOURCES.items():
            chemin = os.path.join(racine, deballe)
            if not os.path.exists(chemin):
                continue
            with open(chemin, "rb") as f:
                octets = f.read()
            if deballe.endswith(".gz"):
                octets = gzip.decompress(octets)
            with open(os.path.join(self.arguments.source, source), "rb") as f:
                self.verifier(f"{deballe} as {source}", octets == f.read(), True)
        for programme in PROGRAMMES:
            sections, _ = self.lancer("readelf -S", ["readelf", "-S", "-W",
                                                     os.path.join(racine, "usr", "bin", programme)])
            self.verifier(f"{programme} without the compilers' .comment",
                          (" .text " in sections, " .comment " in sections), (True, False))
        with gzip.open(os.path.join(racine, "usr/share/doc/boutique/changelog.Debian.gz")) as f:
            self.verifier("changelog.Debian names boutique-verif", b"boutique-verif" in f.read(),
                          True)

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

    def tout(self):
        for outil in ["dpkg-deb", "dpkg", "dpkg-buildflags"]:
            if shutil.which(outil) is None:
                return [f"{outil} not found: install dpkg-dev (scripts/prerequis does)"]
        travail = tempfile.mkdtemp(prefix="boutique-paquet-")
        try:
            premier = os.path.join(travail, "premier", "sources")
            self.copier(premier)
            deb = self.paquet("the first build", premier, TZ="UTC", LC_ALL="C")
            if deb is None:
                return self.problemes
            construction = os.path.join(premier, "build", "paquet", "construction")
            self.prerequis(premier)
            self.metadonnees(deb)
            self.lintian(deb)
            self.ailleurs(deb, travail)
            self.clone_et_archive(travail)
            self.sans_date(travail)
            self.date_donnee(construction, travail)
            self.umask_refusee(construction, travail)
            self.runtime_partage(travail)
            self.sans_gzip(travail)
            self.sans_shlibdeps(construction, travail)
            racine = os.path.join(travail, "racine")
            self.lancer("dpkg-deb -x", ["dpkg-deb", "-x", deb, racine])
            self.contenu(deb, racine)
            self.durcissement(racine, construction)
            self.boutique(racine, travail)
        finally:
            shutil.rmtree(travail, ignore_errors=True)
        return self.problemes

    def integrite_flux(self):
        """hardening-check's control-flow line on the package's programs: x86's IBT and SHSTK
        marks, which a program gets only if every part linked into it has them, the C library's
        start files and the C++ runtime included. Where even a small program built here with
        -fcf-protection lacks them, no package can have them: the check cannot run."""
        if shutil.which("hardening-check") is None:
            self.ignores.append("hardening-check: not installed (.ci/run installs devscripts)")
            return self.problemes
        travail = tempfile.mkdtemp(prefix="boutique-paquet-")
        try:
            raison = self.marques_impossibles(travail)
            if raison is not None:
                self.ignores.append(f"control-flow protection: {raison}")
                return self.problemes
            sources = os.path.join(travail, "sources")
            self.copier(sources)
            deb = self.paquet("the build", sources)
            if deb is None:
                return self.problemes
            racine = os.path.join(travail, "racine")
            self.lancer("dpkg-deb -x", ["dpkg-deb", "-x", deb, racine])
            self.durcis("hardening-check", racine, [])
        finally:
            shutil.rmtree(travail, ignore_errors=True)
        return self.problemes

    def marques_impossibles(self, travail):
        """None if a C++ program built here with -fcf-protection is marked for IBT and SHSTK,
        else why it is not."""
        compilateur = os.environ.get("CXX") or "c++"
        source = os.path.join(travail, "essai.cpp")
        with open(source, "w", encoding="utf-8") as f:
            f.write("#include <string>\n"
                    "int main(int n, char **) { return int(std::string(n, 'x').size()); }\n")
        programme = os.path.join(travail, "essai")
        resultat = self.executer([compilateur, "-O2", "-fcf-protection",
                                  "-Wl,-z,cet-report=warning", source, "-o", programme])
        if resultat.returncode != 0:
            return f"{compilateur} cannot build with -fcf-protection on this machine"
        notes, _ = self.lancer("readelf -n", ["readelf", "-n", programme])
        if "x86 feature: IBT, SHSTK" in notes:
            return None
        avertissements = resultat.stderr.decode(errors="replace")
        sans = sorted({os.path.basename(o) for o in re.findall(
            r"([^\s:]+): warning: missing IBT and SHSTK", avertissements)})
        return ("a program built here with -fcf-protection is not marked for IBT and SHSTK "
                f"({', '.join(sans) or 'for want of a mark in what it links'} lack the marks)")


def membres(deb, partie):
    """Each member of the package's control (--ctrl-tarfile) or files (--fsys-tarfile), by path:
    its kind, mode, owner, date and a digest of its bytes."""
    archive = subprocess.run(["dpkg-deb", partie, deb], capture_output=True, check=True,
                             timeout=WAIT_SECONDS).stdout
    trouves = {}
    with tarfile.open(fileobj=io.BytesIO(archive)) as lue:
        for membre in lue.getmembers():
            octets = lue.extractfile(membre).read() if membre.isfile() else b""
            genre = "dossier" if membre.isdir() else "fichier" if membre.isfile() else "autre"
            trouves[membre.name] = (genre, membre.mode, f"{membre.uname}:{membre.gname} "
                                    f"{membre.uid}:{membre.gid}", membre.mtime,
                                    hashlib.sha256(octets).hexdigest()[:12])
    return trouves


def debs(dossier):
    """The packages in `dossier`, by name."""
    if not os.path.isdir(dossier):
        return []
    return sorted(n for n in os.listdir(dossier) if n.endswith(".deb"))


def depot_git(source):
    """The top of the git checkout the sources are, or None when they are none."""
    resultat = subprocess.run(["git", "-C", source, "rev-parse", "--show-toplevel"],
                              capture_output=True, text=True)
    racine = resultat.stdout.strip()
    if resultat.returncode != 0 or os.path.realpath(racine) != os.path.realpath(source):
        return None
    return racine


def date_des_sources(source, depot):
    """The sources' own date, in seconds since the epoch: a tarball's, else the last commit's;
    None when they have neither."""
    with open(os.path.join(source, "paquet", "date_des_sources"), encoding="utf-8") as f:
        date = f.read().strip()
    if date.isdigit():
        return int(date)
    if depot is None:
        return None
    resultat = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                              capture_output=True, text=True, check=True)
    return int(resultat.stdout)


def drapeaux_durcissement():
    """The hardening flags every compile unit must record: those of dpkg-buildflags with every
    hardening feature that GCC records, and on amd64 stack-clash and control-flow protection,
    which dpkg-buildflags gives from dpkg 1.22 on."""
    environnement = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
    drapeaux = subprocess.run(["dpkg-buildflags", "--get", "CXXFLAGS"], capture_output=True,
                              text=True, env=environnement, check=True).stdout.split()
    attendus = {d for d in drapeaux if d.startswith("-f") and not d.startswith("-ffile-prefix-map")}
    architecture = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                  text=True).stdout.strip()
    if architecture == "amd64":
        attendus |= {"-fstack-clash-protection", "-fcf-protection"}
    return attendus


def paquet_de(outil):
    """The Debian package the program `outil` found on the PATH comes from, or None."""
    chemin = shutil.which(outil)
    if chemin is None:
        return None
    reel = os.path.realpath(chemin)
    # With /bin merged into /usr/bin, dpkg may know the file by either path.
    for candidat in (reel, re.sub(r"^/usr(?=/s?bin/)", "", reel)):
        resultat = subprocess.run(["dpkg-query", "-S", candidat], capture_output=True, text=True)
        if resultat.returncode == 0:  # "package[:architecture][, other]: path"
            return resultat.stdout.splitlines()[0].split(": ", 1)[0].split(", ")[0].split(":")[0]
    return None


def drapeaux_de_paquet(construction):
    """The hardening and the folders' mapping found in a build's compile and link commands,
    which the package's build adds but the project's own must not."""
    interdits = re.compile(r"-[DU]_FORTIFY_SOURCE|-fstack-protector|-fstack-clash|-fcf-protection"
                           r"|-f(?:file|debug|macro)-prefix-map|-Wl,-z,|-fPIE|-pie\b")
    textes = []
    with open(os.path.join(construction, "compile_commands.json"), encoding="utf-8") as f:
        textes.append(f.read())
    with open(os.path.join(construction, "CMakeFiles", "boutique.dir", "link.txt"),
              encoding="utf-8") as f:
        textes.append(f.read())
    return sorted({m.group(0) for texte in textes for m in interdits.finditer(texte)})


def producteurs_de(programme):
    """The producer of each compile unit of the program's own (C++20, or its whole-program
    optimisation's), as its debug information records it: the compiler and its flags."""
    lu = subprocess.run(["readelf", "--debug-dump=info", programme], capture_output=True,
                        text=True, timeout=WAIT_SECONDS).stdout
    producteurs = re.findall(r"DW_AT_producer\s*:(?:\s*\(indirect[^)]*\):)?\s*(.*)", lu)
    return [p for p in producteurs if p.startswith(("GNU C++20", "GNU GIMPLE"))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--version", required=True, help="the package's version")
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--taches", type=int, required=True,
                        help="the builds' jobs, unless CMAKE_BUILD_PARALLEL_LEVEL says")
    parser.add_argument("--integrite-flux", action="store_true",
                        help="check the programs' control-flow protection alone")
    arguments = parser.parse_args()
    arguments.source = os.path.abspath(arguments.source)
    os.umask(0o022)  # the umask a package is built under, for the test's own cpack runs
    essai = Essai(arguments)
    nom = "paquet_integrite_flux" if arguments.integrite_flux else "paquet"
    statut = outils_essai.conclure(nom, essai.integrite_flux() if arguments.integrite_flux
                                   else essai.tout())
    # What could not run here makes the whole test skipped, never passed: the rest passed.
    for raison in essai.ignores:
        print(f"SKIP {nom}: {raison}")
    return outils_essai.STATUT_IGNORE if statut == 0 and essai.ignores else statut


if __name__ == "__main__":
    sys.exit(main())
