#include "app/core_logic/initialisation.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/core_logic/client.hpp"
#include "app/core_logic/fichiers.hpp"
#include "app/core_logic/responsable.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Initialisation, RefusesEveryPasswordTheLoginCouldNeverAccept) {
  struct Cas {
    std::string mdp;
    std::string motif;
  };
  const std::string trop = "il dépasse 20 octets (une lettre accentuée en compte deux)";
  const std::string blanc = "il contient un blanc, alors que la connexion ne lit qu'un mot";
  const std::string nul = "il contient un octet nul, que la connexion ne lit pas";
  const std::vector<Cas> cas = {
      {"", "il est vide"},
      {"boutique", ""},
      {"a", ""},
      {"Ab3-x_!", ""},
      {std::string(20, 'z'), ""},
      {std::string(21, 'z'), trop},
      {"ééééééééééé", trop},  // 11 letters, 22 bytes
      {"éééééééééé", ""},     // 20 bytes
      {"deux mots", blanc},
      {" devant", blanc},
      {"derriere ", blanc},
      {"tab\tulation", blanc},
      {"retour\r", blanc},
      {"saut\vvertical", blanc},
      {"page\f", blanc},
      {"ligne\nsuite", blanc},
      {std::string(21, ' '), trop},
      {std::string("ab\0c", 4), nul},
      {std::string(1, '\0'), nul},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(motifRefusMotDePasse(c.mdp), c.motif) << '"' << c.mdp << '"';
  }
}

TEST(Initialisation, DrawsEveryShiftFromOneToTwentyFiveAndNoOther) {
  std::mt19937 generateur(11);
  std::set<int> vus;
  for (int i = 0; i < 5000; ++i) {
    const int decalage = choisirDecalage(generateur);
    ASSERT_GE(decalage, 1);
    ASSERT_LE(decalage, 25);
    vus.insert(decalage);
  }
  EXPECT_EQ(vus.size(), 25U);
}

// Each test in a fresh working directory; `donnee/` is there at first, as a shop may have it.
class NouvelleBoutique : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

 private:
  DossierTemporaire dossier_{"initialisation"};
};

TEST(Initialisation, TheThreeDataFilesShareTheDataFolder) {
  EXPECT_EQ(dossierDonnees(), "donnee");
  for (const std::string& chemin : fichiersDeDonnees()) {
    EXPECT_EQ(fs::path(chemin).parent_path(), dossierDonnees()) << chemin;
  }
}

TEST_F(NouvelleBoutique, NamesTheDataFilesThatAlreadyExistUnderAFolder) {
  EXPECT_EQ(fichiersExistants("."), std::vector<std::string>{});
  fs::create_directory("boutique");
  EXPECT_EQ(fichiersExistants("boutique"), std::vector<std::string>{});
  EXPECT_EQ(fichiersExistants("absent"), std::vector<std::string>{});

  fs::create_directory("boutique/donnee");
  deposerFichier("boutique/donnee/autre.txt", "gardé");
  deposerFichier("boutique/donnee/mdp.txt", "");
  EXPECT_EQ(fichiersExistants("boutique"), std::vector<std::string>{kFichierMotDePasse});
  // Anything at the name counts: a dangling link, a folder.
  fs::create_symlink("nulle-part", "boutique/donnee/articles.txt");
  fs::create_directory("boutique/donnee/client.txt");
  EXPECT_EQ(fichiersExistants("boutique/"),
            (std::vector<std::string>{kFichierArticles, kFichierClients, kFichierMotDePasse}));
}

TEST_F(NouvelleBoutique, CreatesEmptyTablesAndAPasswordTheLoginAccepts) {
  std::string cheminEnCause;
  ASSERT_EQ(creerBoutique("boutique", 3, cheminEnCause), 0);
  EXPECT_EQ(contenuDossier("donnee"),
            (std::map<std::string, std::string>{
                {"articles.txt", ""}, {"client.txt", ""}, {"mdp.txt", "erxwltxh 3"}}));
  std::string tape = "boutique";
  EXPECT_EQ(decodageMDP(tape), 0);
  std::string autre = "Boutique";
  EXPECT_EQ(decodageMDP(autre), -2);
  // Only the owner may read the password file.
  struct stat etat {};
  ASSERT_EQ(::stat(kFichierMotDePasse, &etat), 0);
  EXPECT_EQ(etat.st_mode & 077, 0U);
}

TEST_F(NouvelleBoutique, MakesTheDataFolderWhenMissing) {
  fs::remove("donnee");
  std::string cheminEnCause;
  ASSERT_EQ(creerBoutique("Zz9", 25, cheminEnCause), 0);
  EXPECT_EQ(contenuDossier("donnee"),
            (std::map<std::string, std::string>{
                {"articles.txt", ""}, {"client.txt", ""}, {"mdp.txt", "Yy9 25"}}));
}

// A file that is there when the names are claimed, whether or not the caller saw it before:
// it is left exactly as it was, and nothing else of the new shop stays.
TEST_F(NouvelleBoutique, NeverTouchesADataFileThatExistsAndLeavesNothingBehind) {
  for (const std::string& present : fichiersDeDonnees()) {
    fs::remove_all("donnee");
    fs::create_directory("donnee");
    deposerFichier("donnee/autre.txt", "à garder");
    deposerFichier(present, "données de la boutique\n");
    const std::map<std::string, std::string> avant = contenuDossier("donnee");
    std::string cheminEnCause;
    EXPECT_EQ(creerBoutique("nouveau", 4, cheminEnCause), -1) << present;
    EXPECT_EQ(cheminEnCause, present);
    EXPECT_EQ(contenuDossier("donnee"), avant) << present;
  }
}

TEST_F(NouvelleBoutique, ADanglingLinkAtADataPathIsNotFollowed) {
  fs::create_symlink("../ailleurs.txt", kFichierClients);
  std::string cheminEnCause;
  EXPECT_EQ(creerBoutique("nouveau", 4, cheminEnCause), -1);
  EXPECT_EQ(cheminEnCause, kFichierClients);
  EXPECT_FALSE(fs::exists("ailleurs.txt"));
  EXPECT_FALSE(fs::exists(kFichierArticles));
}

// Each file is written by its own saver, which reports the failure in its own words.
TEST_F(NouvelleBoutique, AFailedSaveRemovesEverythingTheCreationMade) {
  const std::map<std::string, std::string> erreurs = {
      {kFichierArticles, "\n Problème ouverture ficher\n"},
      {kFichierClients, "fopen: No space left on device\n"},
      {kFichierMotDePasse, "Erreur lors de l'ouverture du fichier.\n"},
  };
  for (const std::string& cible : fichiersDeDonnees()) {
    for (const bool dossierPresent : {true, false}) {
      fs::remove_all("donnee");
      if (dossierPresent) {
        fs::create_directory("donnee");
      }
      std::string cheminEnCause;
      SystemeSimule systeme;  // replacing `cible` fails at its rename
      systeme.echouer(Appel::Renommer, cible, ENOSPC);
      testing::internal::CaptureStderr();
      const int resultat = creerBoutique("nouveau", 4, cheminEnCause, systeme.systeme());
      const int raison = errno;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), erreurs.at(cible));
      EXPECT_EQ(resultat, -2) << cible;
      EXPECT_EQ(raison, ENOSPC) << cible;
      EXPECT_EQ(cheminEnCause, cible);
      EXPECT_EQ(fs::exists("donnee"), dossierPresent) << cible;
      if (dossierPresent) {
        EXPECT_EQ(contenuDossier("donnee"), (std::map<std::string, std::string>{})) << cible;
      }
    }
  }
}

// Every step goes through the file system's seam: a claim refused halfway undoes the others.
TEST_F(NouvelleBoutique, AClaimRefusedHalfwayUndoesTheOthers) {
  fs::remove("donnee");
  SystemeSimule systeme;
  systeme.echouer(Appel::Ouvrir, kFichierMotDePasse, EACCES);
  std::string cheminEnCause;
  EXPECT_EQ(creerBoutique("nouveau", 4, cheminEnCause, systeme.systeme()), -2);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(cheminEnCause, kFichierMotDePasse);
  EXPECT_FALSE(fs::exists("donnee"));
  EXPECT_EQ(systeme.appelsDe(Appel::SupprimerDossier).size(), 1U);
}

TEST_F(NouvelleBoutique, AFileInPlaceOfTheDataFolderIsReported) {
  fs::remove("donnee");
  deposerFichier("donnee", "un fichier");
  std::string cheminEnCause;
  EXPECT_EQ(creerBoutique("nouveau", 4, cheminEnCause), -2);
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(cheminEnCause, kFichierArticles);
  EXPECT_EQ(contenuFichier("donnee"), "un fichier");
}

}  // namespace
