// The replacement of a data file, driven through the file-system seam: each call failing in
// turn, links, files that are not regular, owner, group and permissions, the fixed temporary
// file, the order that makes a save durable, and the file-size signal.
#include "app/core_logic/fichiers.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kCible = "donnee/client.txt";
const std::string kAncien = "1 12.50 0\n";
const std::string kNouveau = "1 13.00 0\n2 0.00 0\n";

// What a folder holds, entry by entry: a file by its bytes, a link by its text, anything else by
// its kind. Nothing is followed.
std::map<std::string, std::string> etat(const fs::path& dossier) {
  std::map<std::string, std::string> entrees;
  for (const fs::directory_entry& entree : fs::directory_iterator(dossier)) {
    const std::string nom = entree.path().filename().string();
    const fs::file_status statut = entree.symlink_status();
    if (fs::is_symlink(statut)) {
      entrees[nom] = "link to " + fs::read_symlink(entree.path()).string();
    } else if (fs::is_regular_file(statut)) {
      entrees[nom] = contenuFichier(entree.path());
    } else {
      entrees[nom] = fs::is_directory(statut) ? "folder" : "other";
    }
  }
  return entrees;
}

class Remplacement : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

 private:
  DossierTemporaire dossier_{"fichiers"};
};

struct CasPanne {
  std::string chemin;
  Appel appel;
  int raison;
};

// Replaces kCible through a file system that fails at the call of `c`: the replacement must
// fail with that call's reason, change nothing in `dossiers` and leave no descriptor open.
void verifierPanne(const CasPanne& c, const std::vector<std::string>& dossiers) {
  std::vector<std::map<std::string, std::string>> avant;
  std::transform(dossiers.begin(), dossiers.end(), std::back_inserter(avant),
                 [](const std::string& dossier) { return etat(dossier); });
  SystemeSimule systeme;
  systeme.echouer(c.appel, c.chemin, c.raison);
  errno = 0;
  EXPECT_FALSE(remplacerFichier(kCible, kNouveau, systeme.systeme())) << nomAppel(c.appel);
  EXPECT_EQ(errno, c.raison) << nomAppel(c.appel);
  for (std::size_t i = 0; i < dossiers.size(); ++i) {
    EXPECT_EQ(etat(dossiers[i]), avant[i]) << nomAppel(c.appel) << " in " << dossiers[i];
  }
  EXPECT_TRUE(systeme.toutFerme()) << nomAppel(c.appel);
}

TEST_F(Remplacement, EveryCallThatFailsBeforeTheRenameLeavesTheTargetAsItWas) {
  const std::string temporaire = cheminTemporaire(kCible);
  const CasPanne cas[] = {
      {kCible, Appel::EtatLien, EIO},      {kCible, Appel::Acceder, EACCES},
      {"donnee", Appel::Ouvrir, EMFILE},   {temporaire, Appel::Supprimer, EPERM},
      {temporaire, Appel::Ouvrir, ENOSPC}, {temporaire, Appel::ChangerMode, EIO},
      {temporaire, Appel::Ecrire, EFBIG},  {temporaire, Appel::Synchroniser, EIO},
      {temporaire, Appel::Fermer, EDQUOT}, {kCible, Appel::Renommer, EXDEV},
  };
  for (const CasPanne& c : cas) {
    deposerFichier(kCible, kAncien);
    verifierPanne(c, {"donnee"});
  }
}

TEST_F(Remplacement, EveryCallThatFailsOnTheWayThroughALinkLeavesBothAsTheyWere) {
  fs::create_directory("reel");
  deposerFichier("reel/clients.txt", kAncien);
  fs::create_symlink("../reel/clients.txt", kCible);
  const CasPanne cas[] = {
      {kCible, Appel::LireLien, EIO},
      {"donnee/../reel/clients.txt", Appel::EtatLien, EACCES},
      {"donnee/../reel/clients.txt", Appel::Acceder, EROFS},
      {"donnee/../reel", Appel::Ouvrir, EMFILE},
      {"donnee/../reel/clients.txt.tmp", Appel::Ouvrir, ENOSPC},
      {"donnee/../reel/clients.txt", Appel::Renommer, EXDEV},
  };
  for (const CasPanne& c : cas) {
    verifierPanne(c, {"donnee", "reel"});
  }
}

// Durability: the content is on disk before the rename, the rename once the folder is.
TEST_F(Remplacement, TheFileIsOnDiskBeforeTheRenameAndTheFolderAfterIt) {
  const std::string temporaire = cheminTemporaire(kCible);
  for (const bool existe : {true, false}) {
    fs::remove(kCible);
    if (existe) {
      deposerFichier(kCible, kAncien);
    }
    SystemeSimule systeme;
    ASSERT_TRUE(remplacerFichier(kCible, kNouveau, systeme.systeme())) << existe;
    std::vector<std::string> ordre;
    for (const AppelVu& vu : systeme.appels()) {
      if (vu.appel == Appel::Synchroniser || vu.appel == Appel::Fermer ||
          vu.appel == Appel::Renommer) {
        ordre.push_back(std::string(nomAppel(vu.appel)) + " " + vu.chemin);
      }
    }
    const std::vector<std::string> attendu = {"fsync " + temporaire, "close " + temporaire,
                                              "rename " + temporaire, "fsync donnee",
                                              "close donnee"};
    EXPECT_EQ(ordre, attendu) << existe;
    const std::vector<AppelVu> ouvertures = systeme.appelsDe(Appel::Ouvrir);
    ASSERT_FALSE(ouvertures.empty());
    EXPECT_EQ(ouvertures.front().chemin, "donnee");
    EXPECT_EQ(ouvertures.front().argument & (O_ACCMODE | O_DIRECTORY), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(contenuFichier(kCible), kNouveau);
    EXPECT_TRUE(systeme.toutFerme());
  }
}

// Once the rename is made the file is replaced: a folder that cannot then be put on disk does
// not make the save a failure.
TEST_F(Remplacement, AFolderThatCannotBePutOnDiskAfterTheRenameStillSaves) {
  for (const int raison : {EIO, EINVAL, ENOSPC}) {
    deposerFichier(kCible, kAncien);
    SystemeSimule systeme;
    systeme.echouer(Appel::Synchroniser, "donnee", raison);
    EXPECT_TRUE(remplacerFichier(kCible, kNouveau, systeme.systeme())) << raison;
    EXPECT_EQ(systeme.appelsDe(Appel::Synchroniser).back().raison, raison);
    EXPECT_EQ(etat("donnee"), (std::map<std::string, std::string>{{"client.txt", kNouveau}}))
        << raison;
    EXPECT_TRUE(systeme.toutFerme()) << raison;
  }
}

// The temporary file is created with the final file's permissions, never wider ones narrowed
// afterwards: a password file kept to its owner is never readable by others, even for a moment.
TEST_F(Remplacement, TheTemporaryFileIsNeverMoreOpenThanTheFinalFile) {
  for (const mode_t mode : {0600U, 0640U, 0604U, 0660U}) {
    deposerFichier(kCible, kAncien);
    ASSERT_EQ(::chmod(kCible.c_str(), mode), 0);
    SystemeSimule systeme;
    ASSERT_TRUE(remplacerFichier(kCible, kNouveau, systeme.systeme())) << mode;
    for (const AppelVu& vu : systeme.appelsDe(Appel::Ouvrir)) {
      if (vu.chemin == cheminTemporaire(kCible)) {
        EXPECT_EQ(vu.autreArgument, mode) << std::oct << mode;
      }
    }
    for (const AppelVu& vu : systeme.appelsDe(Appel::ChangerMode)) {
      EXPECT_EQ(vu.argument, mode) << std::oct << mode;
    }
  }
}

TEST_F(Remplacement, AFileSystemThatCannotChangePermissionsStillSaves) {
  const struct {
    int raison;
    bool sauve;
  } cas[] = {
      {EPERM, true},                  // FAT mounted by another user
      {ENOSYS, true},                 // a file system without the call
      {ENOTSUP, true}, {EIO, false},  // a real failure
      {EROFS, false},
  };
  for (const auto& c : cas) {
    deposerFichier(kCible, kAncien);
    SystemeSimule systeme;
    systeme.echouer(Appel::ChangerMode, "", c.raison, 0);
    errno = 0;
    EXPECT_EQ(remplacerFichier(kCible, kNouveau, systeme.systeme()), c.sauve) << c.raison;
    EXPECT_EQ(contenuFichier(kCible), c.sauve ? kNouveau : kAncien) << c.raison;
    if (!c.sauve) {
      EXPECT_EQ(errno, c.raison);
    }
    EXPECT_EQ(etat("donnee").size(), 1U) << "no temporary file left, " << c.raison;
    EXPECT_EQ(systeme.appelsDe(Appel::ChangerMode).size(), 1U) << c.raison;
  }
}

// One change of owner and group asked of the seam, and what it answered.
struct Tentative {
  long long proprietaire;  // -1: left as it is
  long long groupe;
  int resultat;
  bool operator==(const Tentative&) const = default;
};

std::ostream& operator<<(std::ostream& flux, const Tentative& t) {
  return flux << "fchown(" << t.proprietaire << ", " << t.groupe << ") = " << t.resultat;
}

TEST_F(Remplacement, OwnerAndGroupAreKeptAsFarAsTheUserMay) {
  constexpr long long kProprietaire = 4242;
  constexpr long long kGroupe = 4343;
  const struct {
    Droits droits;
    std::vector<Tentative> tentatives;
  } cas[] = {
      {Droits::Root, {{kProprietaire, kGroupe, 0}}},
      {Droits::MembreDuGroupe, {{kProprietaire, kGroupe, -1}, {-1, kGroupe, 0}}},
      {Droits::Etranger, {{kProprietaire, kGroupe, -1}, {-1, kGroupe, -1}}},
  };
  for (const auto& c : cas) {
    deposerFichier(kCible, kAncien);
    ::chmod(kCible.c_str(), 0640);
    SystemeSimule systeme;
    systeme.simulerProprietaire(kCible, kProprietaire, kGroupe, c.droits);
    const auto numero = static_cast<int>(c.droits);
    ASSERT_TRUE(remplacerFichier(kCible, kNouveau, systeme.systeme())) << numero;
    std::vector<Tentative> tentatives;
    for (const AppelVu& vu : systeme.appelsDe(Appel::ChangerProprietaire)) {
      EXPECT_EQ(vu.chemin, cheminTemporaire(kCible)) << numero;
      tentatives.push_back({vu.argument, vu.autreArgument, vu.resultat});
    }
    EXPECT_EQ(tentatives, c.tentatives) << numero;
    // The permissions come after the owner, whose change clears the set-ID bits.
    const auto& appels = systeme.appels();
    const auto dernierProprietaire =
        std::find_if(appels.rbegin(), appels.rend(),
                     [](const auto& a) { return a.appel == Appel::ChangerProprietaire; });
    const auto mode = std::find_if(appels.rbegin(), appels.rend(),
                                   [](const auto& a) { return a.appel == Appel::ChangerMode; });
    ASSERT_NE(mode, appels.rend()) << numero;
    EXPECT_LT(mode - appels.rbegin(), dernierProprietaire - appels.rbegin()) << numero;
    EXPECT_EQ(mode->argument, 0640) << numero;
    EXPECT_EQ(contenuFichier(kCible), kNouveau) << numero;
  }

  // A new file is the user's, with the permissions the umask allows: nothing to keep.
  fs::remove(kCible);
  SystemeSimule systeme;
  ASSERT_TRUE(remplacerFichier(kCible, kNouveau, systeme.systeme()));
  EXPECT_TRUE(systeme.appelsDe(Appel::ChangerProprietaire).empty());
  EXPECT_TRUE(systeme.appelsDe(Appel::ChangerMode).empty());
}

TEST_F(Remplacement, AsRootAFileKeepsItsOwnerGroupAndSetIdBits) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "SKIP: needs root to give a file to another user";
  }
  deposerFichier(kCible, kAncien);
  ASSERT_EQ(::chown(kCible.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(kCible.c_str(), 04750), 0);
  ASSERT_TRUE(remplacerFichier(kCible, kNouveau, systemeReel()));
  struct stat apres {};
  ASSERT_EQ(::stat(kCible.c_str(), &apres), 0);
  EXPECT_EQ(apres.st_uid, 65534U);
  EXPECT_EQ(apres.st_gid, 65534U);
  EXPECT_EQ(apres.st_mode & 07777, 04750U);
  EXPECT_EQ(contenuFichier(kCible), kNouveau);
}

TEST_F(Remplacement, ALinkIsSavedThroughAndStays) {
  const fs::path reel = fs::absolute("reel");
  const struct {
    const char* nom;
    std::vector<std::pair<std::string, std::string>> liens;  // link, text
    std::string fichier;                                     // the file they lead to
  } cas[] = {
      {"relative", {{kCible, "../reel/clients.txt"}}, "donnee/../reel/clients.txt"},
      {"absolute", {{kCible, (reel / "clients.txt").string()}}, (reel / "clients.txt").string()},
      {"chain",
       {{kCible, "../liens/etape"}, {"liens/etape", "../reel/clients.txt"}},
       "donnee/../liens/../reel/clients.txt"},
      {"same folder", {{kCible, "vrai.txt"}}, "donnee/vrai.txt"},
  };
  for (const auto& c : cas) {
    fs::remove_all("reel");
    fs::remove_all("liens");
    fs::remove_all("donnee");
    fs::create_directories("reel");
    fs::create_directories("liens");
    fs::create_directories("donnee");
    deposerFichier(c.fichier, kAncien);
    ::chmod(c.fichier.c_str(), 0604);
    for (const auto& [lien, texte] : c.liens) {
      fs::create_symlink(texte, lien);
    }
    const auto donneeAvant = etat("donnee");
    const auto liensAvant = etat("liens");
    SystemeSimule systeme;
    ASSERT_TRUE(remplacerFichier(kCible, kNouveau, systeme.systeme())) << c.nom;
    EXPECT_EQ(contenuFichier(c.fichier), kNouveau) << c.nom;
    struct stat apres {};
    ASSERT_EQ(::stat(c.fichier.c_str(), &apres), 0);
    EXPECT_EQ(apres.st_mode & 07777, 0604U) << c.nom;
    // The links stay as they were, and nothing else appears anywhere.
    auto donneeApres = donneeAvant;
    if (c.fichier == "donnee/vrai.txt") {
      donneeApres["vrai.txt"] = kNouveau;
    }
    EXPECT_EQ(etat("donnee"), donneeApres) << c.nom;
    EXPECT_EQ(etat("liens"), liensAvant) << c.nom;
    if (c.fichier != "donnee/vrai.txt") {
      EXPECT_EQ(etat("reel"), (std::map<std::string, std::string>{{"clients.txt", kNouveau}}))
          << c.nom;
    }
    // Everything created, removed or renamed is the file or its temporary file.
    const std::string temporaire = cheminTemporaire(c.fichier);
    for (const AppelVu& vu : systeme.appels()) {
      if (vu.appel == Appel::Ouvrir && vu.chemin != fs::path(c.fichier).parent_path().string()) {
        EXPECT_EQ(vu.chemin, temporaire) << c.nom;
      }
      if (vu.appel == Appel::Supprimer) {
        EXPECT_EQ(vu.chemin, temporaire) << c.nom;
      }
      if (vu.appel == Appel::Renommer) {
        EXPECT_EQ(vu.chemin + " -> " + vu.autreChemin, temporaire + " -> " + c.fichier) << c.nom;
      }
    }
  }
}

TEST_F(Remplacement, WhatIsNotARegularFileIsNeverReplaced) {
  fs::create_directory("ailleurs");
  fs::create_directory("ailleurs/dossier");
  ASSERT_EQ(::mkfifo("ailleurs/tube", 0600), 0);
  const struct {
    const char* nom;
    std::string lien;  // the text of the link at the target, or empty for a thing in its place
    int raison;
  } cas[] = {
      {"folder", "", EISDIR},
      {"pipe", "", EINVAL},
      {"link to a folder", "../ailleurs/dossier", EISDIR},
      {"link to a pipe", "../ailleurs/tube", EINVAL},
      {"link to a device", "/dev/null", EINVAL},
      {"link to itself", "client.txt", ELOOP},
      {"link to a link to a folder", "../ailleurs/vers-dossier", EISDIR},
  };
  fs::create_directory_symlink("dossier", "ailleurs/vers-dossier");
  for (const auto& c : cas) {
    fs::remove_all(kCible);
    if (!c.lien.empty()) {
      fs::create_symlink(c.lien, kCible);
    } else if (c.raison == EISDIR) {
      fs::create_directory(kCible);
      deposerFichier(kCible + "/dedans", "x");
    } else {
      ASSERT_EQ(::mkfifo(kCible.c_str(), 0600), 0);
    }
    const auto avant = etat("donnee");
    const auto avantAilleurs = etat("ailleurs");
    SystemeSimule systeme;
    errno = 0;
    EXPECT_FALSE(remplacerFichier(kCible, kNouveau, systeme.systeme())) << c.nom;
    EXPECT_EQ(errno, c.raison) << c.nom << ": " << std::strerror(errno);
    EXPECT_EQ(etat("donnee"), avant) << c.nom;
    EXPECT_EQ(etat("ailleurs"), avantAilleurs) << c.nom;
    EXPECT_TRUE(systeme.appelsDe(Appel::Ouvrir).empty()) << c.nom << ": nothing opened";
  }
}

// A link to a file not made yet (a shop's data kept on another disk, set up before the first
// save) makes the file where the link leads; a link into a folder that is missing (that disk not
// mounted) makes nothing.
TEST_F(Remplacement, ALinkToAFileNotMadeYetMakesItWhereTheLinkLeads) {
  const struct {
    const char* nom;
    std::vector<std::pair<std::string, std::string>> liens;  // link, text
    std::string fichier;  // the file they lead to, or empty when it cannot be made
  } cas[] = {
      {"relative", {{kCible, "../stock/clients.txt"}}, "stock/clients.txt"},
      {"absolute", {{kCible, fs::absolute("stock/clients.txt").string()}}, "stock/clients.txt"},
      {"chain",
       {{kCible, "../liens/etape"}, {"liens/etape", "../stock/clients.txt"}},
       "stock/clients.txt"},
      {"into a missing folder", {{kCible, "../absent/clients.txt"}}, ""},
      {"into a missing folder, by a chain",
       {{kCible, "../liens/etape"}, {"liens/etape", "../absent/clients.txt"}},
       ""},
  };
  for (const auto& c : cas) {
    for (const char* dossier : {"stock", "liens", "donnee"}) {
      fs::remove_all(dossier);
      fs::create_directories(dossier);
    }
    for (const auto& [lien, texte] : c.liens) {
      fs::create_symlink(texte, lien);
    }
    const auto donneeAvant = etat("donnee");
    const auto liensAvant = etat("liens");
    SystemeSimule systeme;
    errno = 0;
    EXPECT_EQ(remplacerFichier(kCible, kNouveau, systeme.systeme()), !c.fichier.empty()) << c.nom;
    EXPECT_EQ(etat("donnee"), donneeAvant) << c.nom;
    EXPECT_EQ(etat("liens"), liensAvant) << c.nom;
    if (c.fichier.empty()) {
      EXPECT_EQ(errno, ENOENT) << c.nom;
      EXPECT_TRUE(etat("stock").empty()) << c.nom;
      EXPECT_FALSE(fs::exists("absent")) << c.nom;
    } else {
      EXPECT_EQ(etat("stock"), (std::map<std::string, std::string>{{"clients.txt", kNouveau}}))
          << c.nom;
    }
    EXPECT_TRUE(systeme.toutFerme()) << c.nom;
  }
}

TEST_F(Remplacement, AStaleTemporaryFileIsRemovedNeverWrittenThrough) {
  const std::string temporaire = cheminTemporaire(kCible);
  deposerFichier("dehors.txt", "dehors\n");
  const struct {
    const char* nom;
    std::string lien;  // a link in its place, or empty for a file
  } cas[] = {
      {"file", ""},
      {"link to a file", "../dehors.txt"},
      {"link that leads nowhere", "../absent.txt"},
  };
  for (const auto& c : cas) {
    deposerFichier(kCible, kAncien);
    if (c.lien.empty()) {
      deposerFichier(temporaire, "1 99");
      ::chmod(temporaire.c_str(), 0400);
    } else {
      fs::create_symlink(c.lien, temporaire);
    }
    ASSERT_TRUE(remplacerFichier(kCible, kNouveau, systemeReel())) << c.nom;
    EXPECT_EQ(etat("donnee"), (std::map<std::string, std::string>{{"client.txt", kNouveau}}))
        << c.nom;
    EXPECT_EQ(contenuFichier("dehors.txt"), "dehors\n") << c.nom;
    EXPECT_FALSE(fs::exists("absent.txt")) << c.nom;
  }

  // A link that is there again at the creation (its removal answered as if there was nothing, as
  // when another program makes it anew in between) is not followed: the creation fails.
  fs::create_symlink("../dehors.txt", temporaire);
  SystemeSimule systeme;
  systeme.echouer(Appel::Supprimer, temporaire, ENOENT);
  errno = 0;
  EXPECT_FALSE(remplacerFichier(kCible, "1 0.00 0\n", systeme.systeme()));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(contenuFichier("dehors.txt"), "dehors\n");
  EXPECT_EQ(contenuFichier(kCible), kNouveau);
  fs::remove(temporaire);

  // What cannot be removed is reported, and the target stays as it was.
  fs::create_directory(temporaire);
  deposerFichier(temporaire + "/dedans", "x");
  errno = 0;
  EXPECT_FALSE(remplacerFichier(kCible, kNouveau, systemeReel()));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(contenuFichier(kCible), kNouveau);
  EXPECT_EQ(contenuFichier(temporaire + "/dedans"), "x");
}

TEST_F(Remplacement, SavesKilledBeforeTheRenameLeaveOneStrayFileThatTheNextSaveTakesBack) {
  const std::string temporaire = cheminTemporaire(kCible);
  deposerFichier(kCible, kAncien);
  for (int essai = 0; essai < 3; ++essai) {
    // Killed at the rename: the rename is not made and nothing is cleaned up.
    SystemeSimule systeme;
    systeme.echouer(Appel::Renommer, kCible, EINTR);
    systeme.echouer(Appel::Supprimer, temporaire, EINTR, 2);
    EXPECT_FALSE(remplacerFichier(kCible, "partiel " + std::to_string(essai), systeme.systeme()));
    EXPECT_EQ(etat("donnee"),
              (std::map<std::string, std::string>{
                  {"client.txt", kAncien}, {"client.txt.tmp", "partiel " + std::to_string(essai)}}))
        << essai;
  }
  ASSERT_TRUE(remplacerFichier(kCible, kNouveau, systemeReel()));
  EXPECT_EQ(etat("donnee"), (std::map<std::string, std::string>{{"client.txt", kNouveau}}));
}

void surTailleDepassee(int /*signal*/) {}

using Disposition = void (*)(int);

// The disposition of SIGXFSZ now.
Disposition dispositionTaille() {
  struct sigaction actuelle {};
  ::sigaction(SIGXFSZ, nullptr, &actuelle);
  return actuelle.sa_handler;
}

TEST_F(Remplacement, TheFileSizeSignalIsIgnoredForTheLengthOfTheSaveOnly) {
  struct sigaction avant {};
  struct sigaction gestionnaire {};
  gestionnaire.sa_handler = surTailleDepassee;
  sigemptyset(&gestionnaire.sa_mask);
  ASSERT_EQ(::sigaction(SIGXFSZ, &gestionnaire, &avant), 0);

  SystemeSimule simule;
  SystemeFichiers systeme = simule.systeme();
  std::vector<Disposition> pendant;
  systeme.ecrire = [&](int descripteur, const char* octets, std::size_t taille) {
    pendant.push_back(dispositionTaille());
    return simule.systeme().ecrire(descripteur, octets, taille);
  };
  systeme.renommer = [&](const char* ancien, const char* nouveau) {
    pendant.push_back(dispositionTaille());
    return simule.systeme().renommer(ancien, nouveau);
  };
  const bool sauve = remplacerFichier(kCible, kNouveau, systeme);
  const Disposition apres = dispositionTaille();
  ::sigaction(SIGXFSZ, &avant, nullptr);

  EXPECT_TRUE(sauve);
  ASSERT_EQ(pendant.size(), 2U);
  EXPECT_EQ(pendant[0], SIG_IGN) << "at the write";
  EXPECT_EQ(pendant[1], SIG_IGN) << "at the rename";
  EXPECT_EQ(apres, &surTailleDepassee) << "the former disposition is back";
}

}  // namespace
