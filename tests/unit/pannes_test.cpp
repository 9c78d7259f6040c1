// Every failure a save, a load or the making of a shop can meet, found by running it once to
// record its calls through the seam, then again failing each of them in turn (as SQLite's
// fault-injection loops do): a call added to one of them is covered without being listed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/core_logic/client.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "app/core_logic/fichiers/stockage.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/core_logic/tables.hpp"
#include "init/initialisation.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

namespace fs = std::filesystem;

// The client file of a shop of the tests' own, loaded, then saved with one client more.
class PannesDeSauvegarde : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

  std::string fichier() const {
    return dossier_.sous("donnee/client.txt");
  }

  // Loads `contenu` through `systeme`; returns the loader's result.
  int charger(const std::string& contenu, const SystemeFichiers& systeme) {
    deposerFichier(fichier(), contenu);
    ::testing::internal::CaptureStderr();
    const int nombre =
        charger_clients(tNumClient, tCagnotte, tSus, kCapacite, reste, dossier_.stockage(systeme));
    ::testing::internal::GetCapturedStderr();
    return nombre;
  }

  // Saves the `nombre` clients loaded and client 9 through `systeme`; its error text goes to
  // `erreur`.
  bool sauver(int nombre, const SystemeFichiers& systeme, std::string& erreur) {
    tNumClient[static_cast<std::size_t>(nombre)] = 9;
    tCagnotte[static_cast<std::size_t>(nombre)] = 0;
    tSus[static_cast<std::size_t>(nombre)] = 0;
    ::testing::internal::CaptureStderr();
    const bool sauve = sauvegarde_clients(tNumClient, tCagnotte, tSus, nombre + 1, reste,
                                          dossier_.stockage(systeme));
    erreur = ::testing::internal::GetCapturedStderr();
    return sauve;
  }

  DossierTemporaire dossier_{"boutique-pannes"};
  ColonneEntiers tNumClient{};
  ColonneReels tCagnotte{};
  ColonneEntiers tSus{};
  ResteDuFichier reste;
};

// A file with a small rest and one with a large one (copied at the load): for each call of the
// save failing, the file is entirely old or entirely new, a save reported failed left it old and
// said so, and the next save, which succeeds, leaves no temporary file.
TEST_F(PannesDeSauvegarde, EveryCallOfASaveThatFailsLeavesTheFileOldOrNew) {
  for (const std::string& suite : {std::string("x\n"), "x\n" + std::string(100000, ' ')}) {
    const std::string ancien = "1 5 0\n2 3 1\n" + suite;
    const std::string nouveau = "1 5.00 0\n2 3.00 1\n9 0.00 0\n" + suite;
    std::string erreur;
    std::size_t appels = 0;
    {
      SystemeSimule systeme;
      ASSERT_EQ(charger(ancien, systemeReel()), 2);
      ASSERT_TRUE(sauver(2, systeme.systeme(), erreur));
      appels = systeme.appels().size();
    }
    ASSERT_GT(appels, 10U);
    for (std::size_t k = 1; k <= appels; ++k) {
      ASSERT_EQ(charger(ancien, systemeReel()), 2);
      SystemeSimule systeme;
      systeme.echouerAppelNumero(k, EIO);
      const bool sauve = sauver(2, systeme.systeme(), erreur);
      const AppelVu vu = systeme.appels().at(k - 1);
      const std::string quoi = "call " + std::to_string(k) + " (" + nomAppel(vu.appel) + " " +
                               vu.chemin + ") of " + std::to_string(suite.size());
      const std::string apres = contenuFichier(fichier());
      EXPECT_EQ(apres, sauve ? nouveau : ancien) << quoi;
      if (!sauve) {
        EXPECT_EQ(erreur, "fopen: " + std::string(std::strerror(EIO)) + "\n") << quoi;
      }
      EXPECT_TRUE(systeme.toutFerme()) << quoi;
      ASSERT_TRUE(sauver(2, systemeReel(), erreur)) << quoi;
      EXPECT_EQ(contenuFichier(fichier()), nouveau) << quoi;
      EXPECT_EQ(nomsDansDossier(dossier_.sous("donnee")), std::set<std::string>{"client.txt"})
          << quoi;
    }
  }
}

// For each call of the load failing, the load says so (the file unknown, or nothing loaded), and a
// save after it never loses a byte: the file is then as it was, or as the sound load saves it.
TEST_F(PannesDeSauvegarde, EveryCallOfALoadThatFailsLosesNothingAtTheNextSave) {
  for (const std::string& suite : {std::string("x\n"), "x\n" + std::string(100000, ' ')}) {
    const std::string ancien = "1 5 0\n2 3 1\n" + suite;
    const std::string nouveau = "1 5.00 0\n2 3.00 1\n9 0.00 0\n" + suite;
    std::size_t appels = 0;
    {
      SystemeSimule systeme;
      ASSERT_EQ(charger(ancien, systeme.systeme()), 2);
      appels = systeme.appels().size();
      reste = ResteDuFichier{};  // closed through this seam, before it goes
    }
    for (std::size_t k = 1; k <= appels; ++k) {
      SystemeSimule systeme;
      systeme.echouerAppelNumero(k, EIO);
      const int nombre = charger(ancien, systeme.systeme());
      const std::string quoi = "call " + std::to_string(k) + " of " + std::to_string(suite.size());
      EXPECT_TRUE(nombre == -1 || nombre == 2 || reste.illisible()) << quoi;
      std::string erreur;
      const bool sauve = sauver(std::max(nombre, 0), systemeReel(), erreur);
      const std::string apres = contenuFichier(fichier());
      EXPECT_EQ(apres, sauve ? nouveau : ancien) << quoi << ": loaded " << nombre;
      reste = ResteDuFichier{};
      EXPECT_TRUE(systeme.toutFerme()) << quoi;
    }
  }
}

// The making of a new shop, in a folder that does not exist yet and in an empty data folder: for
// each call failing, either the shop is made whole, or nothing of it is there and the failure is
// said, the data folder as it was, its permissions too.
TEST(PannesDeCreation, EveryCallOfTheMakingOfAShopThatFailsLeavesItWholeOrAbsent) {
  for (const bool donneePresent : {false, true}) {
    DossierTemporaire dossier("boutique-pannes-creation");
    ASSERT_TRUE(dossier.cree());
    const std::string racine = dossier.sous("b");
    const auto preparer = [&] {
      fs::remove_all(racine);
      if (donneePresent) {
        fs::create_directories(racine + "/donnee");
        fs::permissions(racine + "/donnee", fs::perms(0750));
      }
    };
    std::size_t appels = 0;
    {
      preparer();
      SystemeSimule systeme;
      std::string cheminEnCause;
      ASSERT_EQ(creerBoutique("abc", 3, racine, systeme.systeme(), cheminEnCause), 0);
      appels = systeme.appels().size();
    }
    const std::map<std::string, std::string> entiere = {
        {"articles.txt", ""}, {"client.txt", ""}, {"mdp.txt", "def 3"}};
    for (std::size_t k = 1; k <= appels; ++k) {
      preparer();
      SystemeSimule systeme;
      systeme.echouerAppelNumero(k, EIO);
      std::string cheminEnCause;
      ::testing::internal::CaptureStderr();
      const int resultat = creerBoutique("abc", 3, racine, systeme.systeme(), cheminEnCause);
      const int raison = errno;
      ::testing::internal::GetCapturedStderr();
      const AppelVu vu = systeme.appels().at(k - 1);
      const std::string quoi = "call " + std::to_string(k) + " (" + nomAppel(vu.appel) + " " +
                               vu.chemin + "), donnee " + (donneePresent ? "there" : "absent");
      // A failure of the last clean-up may leave the preparation folder: the next set-up takes it
      // back, the data as they are.
      if (fs::exists(racine + "/donnee/boutique-init.tmp") ||
          fs::exists(racine + "/boutique-init.tmp")) {
        reprendreCreationInterrompue(racine, systemeReel());
      }
      if (resultat == 0) {
        EXPECT_EQ(contenuDossier(racine + "/donnee"), entiere) << quoi;
        EXPECT_EQ(nomsDansDossier(racine), std::set<std::string>{"donnee"}) << quoi;
      } else if (donneePresent) {
        EXPECT_EQ(nomsDansDossier(racine + "/donnee"), std::set<std::string>{}) << quoi;
        EXPECT_EQ(nomsDansDossier(racine), std::set<std::string>{"donnee"}) << quoi;
      } else {
        EXPECT_FALSE(fs::exists(racine)) << quoi;
      }
      if (donneePresent) {
        EXPECT_EQ(fs::status(racine + "/donnee").permissions(), fs::perms(0750)) << quoi;
      }
      EXPECT_TRUE(resultat == 0 || raison == EIO) << quoi << ": errno " << raison;
      EXPECT_TRUE(systeme.toutFerme()) << quoi;
    }
  }
}

}  // namespace
