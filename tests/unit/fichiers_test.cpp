// The replacement of a data file, driven through the file-system seam: each call failing in
// turn, links, files that are not regular, owner, group and permissions, the fixed temporary
// file, the order that makes a save durable, and the file-size signal.
#include "app/core_logic/fichiers/fichiers.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

class Fichiers : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

  // `relatif` in the test's folder.
  std::string ici(const std::string& relatif) const {
    return dossier_.sous(relatif);
  }

  DossierTemporaire dossier_{"fichiers"};
  const std::string cible_ = ici("donnee/client.txt");  // the file each test replaces
};

struct CasPanne {
  std::string chemin;
  Appel appel;
  int raison;
};

// Replaces `cible` through a file system that fails at the call of `c`: the replacement must
// fail with that call's reason, change nothing in `dossiers` and leave no descriptor open.
void verifierPanne(const std::string& cible, const CasPanne& c,
                   const std::vector<std::string>& dossiers) {
  std::vector<std::map<std::string, std::string>> avant;
  std::transform(dossiers.begin(), dossiers.end(), std::back_inserter(avant),
                 [](const std::string& dossier) { return etat(dossier); });
  SystemeSimule systeme;
  systeme.echouer(c.appel, c.chemin, c.raison);
  EXPECT_EQ(remplacerFichier(cible, kNouveau, systeme.systeme()), c.raison) << nomAppel(c.appel);
  for (std::size_t i = 0; i < dossiers.size(); ++i) {
    EXPECT_EQ(etat(dossiers[i]), avant[i]) << nomAppel(c.appel) << " in " << dossiers[i];
  }
  EXPECT_TRUE(systeme.toutFerme()) << nomAppel(c.appel);
}

TEST_F(Fichiers, EveryCallThatFailsBeforeTheRenameLeavesTheTargetAsItWas) {
  const std::string temporaire = cheminTemporaire(cible_);
  const CasPanne cas[] = {
      {cible_, Appel::EtatLien, EIO},         {cible_, Appel::Acceder, EACCES},
      {ici("donnee"), Appel::Ouvrir, EMFILE}, {temporaire, Appel::Supprimer, EPERM},
      {temporaire, Appel::Ouvrir, ENOSPC},    {temporaire, Appel::ChangerMode, EIO},
      {temporaire, Appel::Ecrire, EFBIG},     {temporaire, Appel::Synchroniser, EIO},
      {temporaire, Appel::Fermer, EDQUOT},    {cible_, Appel::Renommer, EXDEV},
  };
  for (const CasPanne& c : cas) {
    deposerFichier(cible_, kAncien);
    verifierPanne(cible_, c, {ici("donnee")});
  }
}

TEST_F(Fichiers, EveryCallThatFailsOnTheWayThroughALinkLeavesBothAsTheyWere) {
  fs::create_directory(ici("reel"));
  deposerFichier(ici("reel/clients.txt"), kAncien);
  fs::create_symlink("../reel/clients.txt", cible_);
  const CasPanne cas[] = {
      {cible_, Appel::LireLien, EIO},
      {ici("donnee/../reel/clients.txt"), Appel::EtatLien, EACCES},
      {ici("donnee/../reel/clients.txt"), Appel::Acceder, EROFS},
      {ici("donnee/../reel"), Appel::Ouvrir, EMFILE},
      {ici("donnee/../reel/clients.txt.tmp"), Appel::Ouvrir, ENOSPC},
      {ici("donnee/../reel/clients.txt"), Appel::Renommer, EXDEV},
  };
  for (const CasPanne& c : cas) {
    verifierPanne(cible_, c, {ici("donnee"), ici("reel")});
  }
}

// Durability: the content is on disk before the rename, the rename once the folder is.
TEST_F(Fichiers, TheFileIsOnDiskBeforeTheRenameAndTheFolderAfterIt) {
  const std::string temporaire = cheminTemporaire(cible_);
  for (const bool existe : {true, false}) {
    fs::remove(cible_);
    if (existe) {
      deposerFichier(cible_, kAncien);
    }
    SystemeSimule systeme;
    ASSERT_EQ(remplacerFichier(cible_, kNouveau, systeme.systeme()), 0) << existe;
    std::vector<std::string> ordre;
    for (const AppelVu& vu : systeme.appels()) {
      if (vu.appel == Appel::Synchroniser || vu.appel == Appel::Fermer ||
          vu.appel == Appel::Renommer) {
        ordre.push_back(std::string(nomAppel(vu.appel)) + " " + vu.chemin);
      }
    }
    const std::vector<std::string> attendu = {"fsync " + temporaire, "close " + temporaire,
                                              "rename " + temporaire, "fsync " + ici("donnee"),
                                              "close " + ici("donnee")};
    EXPECT_EQ(ordre, attendu) << existe;
    const std::vector<AppelVu> ouvertures = systeme.appelsDe(Appel::Ouvrir);
    ASSERT_FALSE(ouvertures.empty());
    EXPECT_EQ(ouvertures.front().chemin, ici("donnee"));
    EXPECT_EQ(ouvertures.front().argument & (O_ACCMODE | O_DIRECTORY), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(contenuFichier(cible_), kNouveau);
    EXPECT_TRUE(systeme.toutFerme());
  }
}

// Once the rename is made the file is replaced: a folder that cannot then be put on disk does
// not make the save a failure.
TEST_F(Fichiers, AFolderThatCannotBePutOnDiskAfterTheRenameStillSaves) {
  for (const int raison : {EIO, EINVAL, ENOSPC}) {
    deposerFichier(cible_, kAncien);
    SystemeSimule systeme;
    systeme.echouer(Appel::Synchroniser, ici("donnee"), raison);
    EXPECT_EQ(remplacerFichier(cible_, kNouveau, systeme.systeme()), 0) << raison;
    EXPECT_EQ(systeme.appelsDe(Appel::Synchroniser).back().raison, raison);
    EXPECT_EQ(etat(ici("donnee")), (std::map<std::string, std::string>{{"client.txt", kNouveau}}))
        << raison;
    EXPECT_TRUE(systeme.toutFerme()) << raison;
  }
}

// The temporary file is created with the final file's permissions, never wider ones narrowed
// afterwards: a password file kept to its owner is never readable by others, even for a moment.
TEST_F(Fichiers, TheTemporaryFileIsNeverMoreOpenThanTheFinalFile) {
  for (const mode_t mode : {0600U, 0640U, 0604U, 0660U}) {
    deposerFichier(cible_, kAncien);
    ASSERT_EQ(::chmod(cible_.c_str(), mode), 0);
    SystemeSimule systeme;
    ASSERT_EQ(remplacerFichier(cible_, kNouveau, systeme.systeme()), 0) << mode;
    for (const AppelVu& vu : systeme.appelsDe(Appel::Ouvrir)) {
      if (vu.chemin == cheminTemporaire(cible_)) {
        EXPECT_EQ(vu.autreArgument, mode) << std::oct << mode;
      }
    }
    for (const AppelVu& vu : systeme.appelsDe(Appel::ChangerMode)) {
      EXPECT_EQ(vu.argument, mode) << std::oct << mode;
    }
  }
}

TEST_F(Fichiers, AFileSystemThatCannotChangePermissionsStillSaves) {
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
    deposerFichier(cible_, kAncien);
    SystemeSimule systeme;
    systeme.echouer(Appel::ChangerMode, "", c.raison, 0);
    EXPECT_EQ(remplacerFichier(cible_, kNouveau, systeme.systeme()), c.sauve ? 0 : c.raison)
        << c.raison;
    EXPECT_EQ(contenuFichier(cible_), c.sauve ? kNouveau : kAncien) << c.raison;
    EXPECT_EQ(etat(ici("donnee")).size(), 1U) << "no temporary file left, " << c.raison;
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

TEST_F(Fichiers, OwnerAndGroupAreKeptAsFarAsTheUserMay) {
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
    deposerFichier(cible_, kAncien);
    ::chmod(cible_.c_str(), 0640);
    SystemeSimule systeme;
    systeme.simulerProprietaire(cible_, kProprietaire, kGroupe, c.droits);
    const auto numero = static_cast<int>(c.droits);
    ASSERT_EQ(remplacerFichier(cible_, kNouveau, systeme.systeme()), 0) << numero;
    std::vector<Tentative> tentatives;
    for (const AppelVu& vu : systeme.appelsDe(Appel::ChangerProprietaire)) {
      EXPECT_EQ(vu.chemin, cheminTemporaire(cible_)) << numero;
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
    EXPECT_EQ(contenuFichier(cible_), kNouveau) << numero;
  }

  // A new file is the user's, with the permissions the umask allows: nothing to keep.
  fs::remove(cible_);
  SystemeSimule systeme;
  ASSERT_EQ(remplacerFichier(cible_, kNouveau, systeme.systeme()), 0);
  EXPECT_TRUE(systeme.appelsDe(Appel::ChangerProprietaire).empty());
  EXPECT_TRUE(systeme.appelsDe(Appel::ChangerMode).empty());
}

TEST_F(Fichiers, AsRootAFileKeepsItsOwnerGroupAndSetIdBits) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "SKIP: needs root to give a file to another user";
  }
  deposerFichier(cible_, kAncien);
  ASSERT_EQ(::chown(cible_.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(cible_.c_str(), 04750), 0);
  ASSERT_EQ(remplacerFichier(cible_, kNouveau, systemeReel()), 0);
  struct stat apres {};
  ASSERT_EQ(::stat(cible_.c_str(), &apres), 0);
  EXPECT_EQ(apres.st_uid, 65534U);
  EXPECT_EQ(apres.st_gid, 65534U);
  EXPECT_EQ(apres.st_mode & 07777, 04750U);
  EXPECT_EQ(contenuFichier(cible_), kNouveau);
}

TEST_F(Fichiers, ALinkIsSavedThroughAndStays) {
  const fs::path reel = fs::path(ici("reel"));
  const struct {
    const char* nom;
    std::vector<std::pair<std::string, std::string>> liens;  // link, text
    std::string fichier;                                     // the file they lead to
  } cas[] = {
      {"relative", {{cible_, "../reel/clients.txt"}}, ici("donnee/../reel/clients.txt")},
      {"absolute", {{cible_, (reel / "clients.txt").string()}}, (reel / "clients.txt").string()},
      {"chain",
       {{cible_, "../liens/etape"}, {"liens/etape", "../reel/clients.txt"}},
       ici("donnee/../liens/../reel/clients.txt")},
      {"same folder", {{cible_, "vrai.txt"}}, ici("donnee/vrai.txt")},
  };
  for (const auto& c : cas) {
    fs::remove_all(ici("reel"));
    fs::remove_all(ici("liens"));
    fs::remove_all(ici("donnee"));
    fs::create_directories(ici("reel"));
    fs::create_directories(ici("liens"));
    fs::create_directories(ici("donnee"));
    deposerFichier(c.fichier, kAncien);
    ::chmod(c.fichier.c_str(), 0604);
    for (const auto& [lien, texte] : c.liens) {
      fs::create_symlink(texte, lien == cible_ ? lien : ici(lien));
    }
    const auto donneeAvant = etat(ici("donnee"));
    const auto liensAvant = etat(ici("liens"));
    SystemeSimule systeme;
    ASSERT_EQ(remplacerFichier(cible_, kNouveau, systeme.systeme()), 0) << c.nom;
    EXPECT_EQ(contenuFichier(c.fichier), kNouveau) << c.nom;
    struct stat apres {};
    ASSERT_EQ(::stat(c.fichier.c_str(), &apres), 0);
    EXPECT_EQ(apres.st_mode & 07777, 0604U) << c.nom;
    // The links stay as they were, and nothing else appears anywhere.
    auto donneeApres = donneeAvant;
    if (c.fichier == ici("donnee/vrai.txt")) {
      donneeApres["vrai.txt"] = kNouveau;
    }
    EXPECT_EQ(etat(ici("donnee")), donneeApres) << c.nom;
    EXPECT_EQ(etat(ici("liens")), liensAvant) << c.nom;
    if (c.fichier != ici("donnee/vrai.txt")) {
      EXPECT_EQ(etat(ici("reel")), (std::map<std::string, std::string>{{"clients.txt", kNouveau}}))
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

// A chain of links is followed as far as the system itself follows one, 40 links: one more,
// or a link to itself, is refused with ELOOP and nothing changes.
TEST_F(Fichiers, AChainOfLinksIsFollowedAsFarAsTheSystemFollowsOne) {
  const struct {
    const char* nom;
    int liens;  // in the chain, the link at cible_ included; 0: a link to itself
    bool sauve;
  } cas[] = {{"40 links", 40, true}, {"41 links", 41, false}, {"a link to itself", 0, false}};
  for (const auto& c : cas) {
    fs::remove_all(ici("liens"));
    fs::create_directories(ici("liens"));
    fs::remove(cible_);
    deposerFichier(ici("liens/fin"), kAncien);
    if (c.liens == 0) {
      fs::create_symlink("client.txt", cible_);
    } else {
      fs::create_symlink("../liens/1", cible_);
      for (int i = 1; i < c.liens; ++i) {
        fs::create_symlink(i + 1 == c.liens ? "fin" : std::to_string(i + 1),
                           ici("liens/" + std::to_string(i)));
      }
    }
    const auto avant = etat(ici("liens"));
    EXPECT_EQ(remplacerFichier(cible_, kNouveau, systemeReel()), c.sauve ? 0 : ELOOP) << c.nom;
    auto apres = avant;
    if (c.sauve) {
      apres["fin"] = kNouveau;
    }
    EXPECT_EQ(etat(ici("liens")), apres) << c.nom;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(cible_))) << c.nom;
  }
}

TEST_F(Fichiers, WhatIsNotARegularFileIsNeverReplaced) {
  fs::create_directory(ici("ailleurs"));
  fs::create_directory(ici("ailleurs/dossier"));
  ASSERT_EQ(::mkfifo(ici("ailleurs/tube").c_str(), 0600), 0);
  const struct {
    const char* nom;
    std::string lien;  // the text of the link at the target, or empty for a thing in its place
    int raison;
  } cas[] = {
      {"folder", "", EISDIR},
      {"pipe", "", EINVAL},
      {"link to a folder", "../ailleurs/dossier", EISDIR},
      {"link to a pipe", "../ailleurs/tube", EINVAL},
      {"link to itself", "client.txt", ELOOP},
      {"link to a link to a folder", "../ailleurs/vers-dossier", EISDIR},
  };
  fs::create_directory_symlink("dossier", ici("ailleurs/vers-dossier"));
  for (const auto& c : cas) {
    fs::remove_all(cible_);
    if (!c.lien.empty()) {
      fs::create_symlink(c.lien, cible_);
    } else if (c.raison == EISDIR) {
      fs::create_directory(cible_);
      deposerFichier(cible_ + "/dedans", "x");
    } else {
      ASSERT_EQ(::mkfifo(cible_.c_str(), 0600), 0);
    }
    const auto avant = etat(ici("donnee"));
    const auto avantAilleurs = etat(ici("ailleurs"));
    SystemeSimule systeme;
    const int erreur = remplacerFichier(cible_, kNouveau, systeme.systeme());
    EXPECT_EQ(erreur, c.raison) << c.nom << ": " << std::strerror(erreur);
    EXPECT_EQ(etat(ici("donnee")), avant) << c.nom;
    EXPECT_EQ(etat(ici("ailleurs")), avantAilleurs) << c.nom;
    EXPECT_TRUE(systeme.appelsDe(Appel::Ouvrir).empty()) << c.nom << ": nothing opened";
  }
}

// A node of the test's own that reads as /dev/null, made as root: the machine's devices are never
// a save's target, even with this check broken.
TEST_F(Fichiers, ALinkToADeviceIsNeverReplaced) {
  fs::create_directory(ici("ailleurs"));
  if (::mknod(ici("ailleurs/peripherique").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    GTEST_SKIP() << "mknod refused (" << std::strerror(errno) << "): needs root";
  }
  fs::create_symlink("../ailleurs/peripherique", cible_);
  const auto avant = etat(ici("donnee"));
  SystemeSimule systeme;
  EXPECT_EQ(remplacerFichier(cible_, kNouveau, systeme.systeme()), EINVAL);
  EXPECT_EQ(etat(ici("donnee")), avant);
  EXPECT_TRUE(fs::is_character_file(ici("ailleurs/peripherique")));
  EXPECT_TRUE(systeme.appelsDe(Appel::Ouvrir).empty());
}

// A link to a file not made yet (a shop's data kept on another disk, set up before the first
// save) makes the file where the link leads; a link into a folder that is missing (that disk not
// mounted) makes nothing.
TEST_F(Fichiers, ALinkToAFileNotMadeYetMakesItWhereTheLinkLeads) {
  const struct {
    const char* nom;
    std::vector<std::pair<std::string, std::string>> liens;  // link, text
    std::string fichier;  // the file they lead to, or empty when it cannot be made
  } cas[] = {
      {"relative", {{cible_, "../stock/clients.txt"}}, "stock/clients.txt"},
      {"absolute", {{cible_, ici("stock/clients.txt")}}, "stock/clients.txt"},
      {"chain",
       {{cible_, "../liens/etape"}, {"liens/etape", "../stock/clients.txt"}},
       "stock/clients.txt"},
      {"into a missing folder", {{cible_, "../absent/clients.txt"}}, ""},
      {"into a missing folder, by a chain",
       {{cible_, "../liens/etape"}, {"liens/etape", "../absent/clients.txt"}},
       ""},
  };
  for (const auto& c : cas) {
    for (const char* dossier : {"stock", "liens", "donnee"}) {
      fs::remove_all(ici(dossier));
      fs::create_directories(ici(dossier));
    }
    for (const auto& [lien, texte] : c.liens) {
      fs::create_symlink(texte, lien == cible_ ? lien : ici(lien));
    }
    const auto donneeAvant = etat(ici("donnee"));
    const auto liensAvant = etat(ici("liens"));
    SystemeSimule systeme;
    EXPECT_EQ(remplacerFichier(cible_, kNouveau, systeme.systeme()), c.fichier.empty() ? ENOENT : 0)
        << c.nom;
    EXPECT_EQ(etat(ici("donnee")), donneeAvant) << c.nom;
    EXPECT_EQ(etat(ici("liens")), liensAvant) << c.nom;
    if (c.fichier.empty()) {
      EXPECT_TRUE(etat(ici("stock")).empty()) << c.nom;
      EXPECT_FALSE(fs::exists(ici("absent"))) << c.nom;
    } else {
      EXPECT_EQ(etat(ici("stock")), (std::map<std::string, std::string>{{"clients.txt", kNouveau}}))
          << c.nom;
    }
    EXPECT_TRUE(systeme.toutFerme()) << c.nom;
  }
}

TEST_F(Fichiers, AStaleTemporaryFileIsRemovedNeverWrittenThrough) {
  const std::string temporaire = cheminTemporaire(cible_);
  deposerFichier(ici("dehors.txt"), "dehors\n");
  const struct {
    const char* nom;
    std::string lien;  // a link in its place, or empty for a file
  } cas[] = {
      {"file", ""},
      {"link to a file", "../dehors.txt"},
      {"link that leads nowhere", "../absent.txt"},
  };
  for (const auto& c : cas) {
    deposerFichier(cible_, kAncien);
    if (c.lien.empty()) {
      deposerFichier(temporaire, "1 99");
      ::chmod(temporaire.c_str(), 0400);
    } else {
      fs::create_symlink(c.lien, temporaire);
    }
    ASSERT_EQ(remplacerFichier(cible_, kNouveau, systemeReel()), 0) << c.nom;
    EXPECT_EQ(etat(ici("donnee")), (std::map<std::string, std::string>{{"client.txt", kNouveau}}))
        << c.nom;
    EXPECT_EQ(contenuFichier(ici("dehors.txt")), "dehors\n") << c.nom;
    EXPECT_FALSE(fs::exists(ici("absent.txt"))) << c.nom;
  }

  // A link that is there again at the creation (its removal answered as if there was nothing, as
  // when another program makes it anew in between) is not followed: the creation fails.
  fs::create_symlink("../dehors.txt", temporaire);
  SystemeSimule systeme;
  systeme.echouer(Appel::Supprimer, temporaire, ENOENT);
  EXPECT_EQ(remplacerFichier(cible_, "1 0.00 0\n", systeme.systeme()), EEXIST);
  EXPECT_EQ(contenuFichier(ici("dehors.txt")), "dehors\n");
  EXPECT_EQ(contenuFichier(cible_), kNouveau);
  fs::remove(temporaire);

  // What cannot be removed is reported, and the target stays as it was.
  fs::create_directory(temporaire);
  deposerFichier(temporaire + "/dedans", "x");
  EXPECT_EQ(remplacerFichier(cible_, kNouveau, systemeReel()), EISDIR);
  EXPECT_EQ(contenuFichier(cible_), kNouveau);
  EXPECT_EQ(contenuFichier(temporaire + "/dedans"), "x");
}

TEST_F(Fichiers, SavesKilledBeforeTheRenameLeaveOneStrayFileThatTheNextSaveTakesBack) {
  const std::string temporaire = cheminTemporaire(cible_);
  deposerFichier(cible_, kAncien);
  for (int essai = 0; essai < 3; ++essai) {
    // Killed at the rename: the rename is not made and nothing is cleaned up.
    SystemeSimule systeme;
    systeme.echouer(Appel::Renommer, cible_, EINTR);
    systeme.echouer(Appel::Supprimer, temporaire, EINTR, 2);
    EXPECT_EQ(remplacerFichier(cible_, "partiel " + std::to_string(essai), systeme.systeme()),
              EINTR);
    EXPECT_EQ(etat(ici("donnee")),
              (std::map<std::string, std::string>{
                  {"client.txt", kAncien}, {"client.txt.tmp", "partiel " + std::to_string(essai)}}))
        << essai;
  }
  ASSERT_EQ(remplacerFichier(cible_, kNouveau, systemeReel()), 0);
  EXPECT_EQ(etat(ici("donnee")), (std::map<std::string, std::string>{{"client.txt", kNouveau}}));
}

void surTailleDepassee(int /*signal*/) {}

using Disposition = void (*)(int);

// The disposition of SIGXFSZ now.
Disposition dispositionTaille() {
  struct sigaction actuelle {};
  ::sigaction(SIGXFSZ, nullptr, &actuelle);
  return actuelle.sa_handler;
}

TEST_F(Fichiers, TheFileSizeSignalIsIgnoredForTheLengthOfTheSaveOnly) {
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
  const bool sauve = remplacerFichier(cible_, kNouveau, systeme) == 0;
  const Disposition apres = dispositionTaille();
  ::sigaction(SIGXFSZ, &avant, nullptr);

  EXPECT_TRUE(sauve);
  ASSERT_EQ(pendant.size(), 2U);
  EXPECT_EQ(pendant[0], SIG_IGN) << "at the write";
  EXPECT_EQ(pendant[1], SIG_IGN) << "at the rename";
  EXPECT_EQ(apres, &surTailleDepassee) << "the former disposition is back";
}

// A write that takes nothing is no success: the save fails (EIO) and the target stays as it was.
// An interrupted read is read again: a slice of a file is read whole.
TEST_F(Fichiers, AWriteThatTakesNothingFailsAndAnInterruptedReadIsReadAgain) {
  deposerFichier(cible_, kAncien);
  SystemeSimule simule;
  SystemeFichiers systeme = simule.systeme();
  systeme.ecrire = [](int, const char*, std::size_t) -> ssize_t { return 0; };
  EXPECT_EQ(remplacerFichier(cible_, kNouveau, systeme), EIO);
  EXPECT_EQ(etat(ici("donnee")), (std::map<std::string, std::string>{{"client.txt", kAncien}}));

  const std::string texte(20000, 'x');
  deposerFichier(ici("tranche"), texte);
  SystemeSimule lecture;
  lecture.echouer(Appel::Lire, ici("tranche"), EINTR, 2);
  const DescripteurGarde fichier(
      lecture.systeme().ouvrir(ici("tranche").c_str(), O_RDONLY | O_CLOEXEC, 0), lecture.systeme());
  std::string lu;
  EXPECT_EQ(lireTranche(lecture.systeme(), fichier.descripteur(), 5, 19000,
                        [&](std::string_view bloc) {
                          lu.append(bloc);
                          return 0;
                        }),
            0);
  EXPECT_EQ(lu, texte.substr(5, 19000 - 5));
}

}  // namespace
