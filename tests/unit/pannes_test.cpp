// Every failure the making of a shop can meet, found by running it once to record its calls
// through the seam, then again failing each of them in turn (as SQLite's fault-injection loops
// do): a call added to it is covered without being listed.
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
