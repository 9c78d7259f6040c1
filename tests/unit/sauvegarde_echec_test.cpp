// Each step of replacing a data file made to fail in turn: the target must stay byte for byte
// what it was, no temporary file may remain, the error text must be the file's own, and the
// manager's quit must not announce a save that was not made.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "app/core_logic/client.hpp"
#include "app/core_logic/fichiers.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/interface/interface_resp.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

namespace fs = std::filesystem;

enum class Etape { Creation, Ecriture, Synchronisation, Fermeture, Renommage };

const char* nom(Etape etape) {
  switch (etape) {
    case Etape::Creation:
      return "creating the temporary file";
    case Etape::Ecriture:
      return "a write";
    case Etape::Synchronisation:
      return "putting it on disk";
    case Etape::Fermeture:
      return "the close";
    case Etape::Renommage:
      return "the rename";
  }
  return "";
}

constexpr Etape kEtapes[] = {Etape::Creation, Etape::Ecriture, Etape::Synchronisation,
                             Etape::Fermeture, Etape::Renommage};

// Makes the replacement of `cible` through `systeme` fail at `etape` with `raison`. Every step
// that does happen is real, so a temporary file left behind would be found on disk.
void echouerA(SystemeSimule& systeme, const std::string& cible, Etape etape, int raison) {
  const std::string temporaire = cheminTemporaire(cible);
  switch (etape) {
    case Etape::Creation:
      systeme.echouer(Appel::Ouvrir, temporaire, raison);
      break;
    case Etape::Ecriture:
      systeme.echouer(Appel::Ecrire, temporaire, raison);
      break;
    case Etape::Synchronisation:
      systeme.echouer(Appel::Synchroniser, temporaire, raison);
      break;
    case Etape::Fermeture:
      systeme.echouer(Appel::Fermer, temporaire, raison);
      break;
    case Etape::Renommage:
      systeme.echouer(Appel::Renommer, cible, raison);
      break;
  }
}

const std::map<std::string, std::string> kDepart = {
    {"articles.txt", "\t 101\t  1.20\t 1.50\t 2.50\n\t 102\t  0.50\t 0.80\t 1.00\n"},
    {"client.txt", "1 12.50 0\n2 0.00 1\n"},
    {"mdp.txt", "erxwltxh 3"},
};

class SauvegardeEchouee : public EssaiAuClavier {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
    remettre();
  }

  static void remettre() {
    for (const auto& [fichier, contenu] : kDepart) {
      deposerFichier(fs::path("donnee") / fichier, contenu);
    }
  }

  // Every file of donnee/ with its bytes.
  static std::map<std::string, std::string> donnees() {
    return contenuDossier("donnee");
  }

 private:
  DossierTemporaire dossier_{"echec"};
};

ColonneEntiers tRef{201, 202};
ColonneReels tPoids{1.0F, 2.0F};
ColonneReels tVol{1.5F, 2.5F};
ColonneReels tPrix{3.0F, 4.0F};
ColonneEntiers tNumClient{7, 8};
ColonneReels tCagnotte{1.25F, 0.0F};
ColonneEntiers tSus{0, 1};

TEST_F(SauvegardeEchouee, ArticleFileStaysAsItWasAtEveryStep) {
  for (const Etape etape : kEtapes) {
    SystemeSimule systeme;
    echouerA(systeme, "donnee/articles.txt", etape, EIO);
    testing::internal::CaptureStderr();
    const bool sauve =
        sauvegardArticles(tRef, tPoids, tVol, tPrix, 2, SuiteChargement{}, systeme.systeme());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n Problème ouverture ficher\n")
        << nom(etape);
    EXPECT_FALSE(sauve) << nom(etape);
    EXPECT_EQ(donnees(), kDepart) << nom(etape);
  }
}

TEST_F(SauvegardeEchouee, ClientFileStaysAsItWasAndTheReasonIsTheFailingStepOne) {
  const int raisons[] = {EACCES, ENOSPC, EDQUOT, EIO, EXDEV};
  for (const Etape etape : kEtapes) {
    const int raison = raisons[static_cast<int>(etape)];
    SystemeSimule systeme;
    echouerA(systeme, "donnee/client.txt", etape, raison);
    testing::internal::CaptureStderr();
    const bool sauve =
        sauvegarde_clients(tNumClient, tCagnotte, tSus, 2, SuiteChargement{}, systeme.systeme());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("fopen: ") + std::strerror(raison) + "\n")
        << nom(etape);
    EXPECT_FALSE(sauve) << nom(etape);
    EXPECT_EQ(donnees(), kDepart) << nom(etape);
  }
}

TEST_F(SauvegardeEchouee, PasswordFileStaysAsItWasAtEveryStep) {
  for (const Etape etape : kEtapes) {
    std::string mdp = "nouveau";
    SystemeSimule systeme;
    echouerA(systeme, "donnee/mdp.txt", etape, EIO);
    testing::internal::CaptureStderr();
    const int resultat = enregistrerMotDePasse(mdp, 4, systeme.systeme());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erreur lors de l'ouverture du fichier.\n")
        << nom(etape);
    EXPECT_EQ(resultat, -1) << nom(etape);
    EXPECT_EQ(donnees(), kDepart) << nom(etape);
  }
}

TEST_F(SauvegardeEchouee, ManagerQuitAnnouncesNoSaveThatFailed) {
  const std::string articles = "Sauvegarde des articles effectuée.\n";
  const std::string clients = "Sauvegarde des clients effectuée.\n";
  for (const char* cible : {"donnee/articles.txt", "donnee/client.txt"}) {
    for (const Etape etape : kEtapes) {
      SystemeSimule systeme;
      echouerA(systeme, cible, etape, EIO);
      taper("12\n");
      capturerSortie();
      testing::internal::CaptureStderr();
      global_resp(systeme.systeme());
      std::fflush(stdout);
      const std::string sortie = sortieCapturee();
      const std::string erreur = testing::internal::GetCapturedStderr();
      const bool articlesEchoue = std::string(cible) == "donnee/articles.txt";
      const std::string attendu =
          (articlesEchoue ? "" : articles) + (articlesEchoue ? clients : "") + "Au revoir !\n";
      ASSERT_GE(sortie.size(), attendu.size()) << cible << ", " << nom(etape);
      EXPECT_EQ(sortie.substr(sortie.size() - attendu.size()), attendu)
          << cible << ", " << nom(etape);
      EXPECT_EQ(erreur, articlesEchoue ? "\n Problème ouverture ficher\n"
                                       : std::string("fopen: ") + std::strerror(EIO) + "\n")
          << cible << ", " << nom(etape);
      EXPECT_EQ(donnees(), kDepart) << cible << ", " << nom(etape);
    }
  }
}

}  // namespace
