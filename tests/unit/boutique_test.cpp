// The interface choice, on a simulated keyboard, and one session at a time on a shop.
#include "main/boutique.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

// The interface choice on a typed input, and the lock of a shop of the test's own.
class Boutique : public EssaiAuClavier {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

  DossierTemporaire dossier_{"verrou"};
};

constexpr const char* kChoix =
    "Choix de l'interface: \n"
    "1. Interface 'responsable': Pour les responsables\n"
    "2. Interface 'Client'     : Pour les clients\n"
    "Vous choisissez l'interface n°: ";

TEST_F(Boutique, ChoixInterfaceLeavesTheRestOfTheAcceptedLinePending) {
  taper("1 motdepasse\n");
  capturerSortie();
  EXPECT_EQ(choixInterface(), 1);
  EXPECT_EQ(sortieCapturee(), std::string(kChoix) + "Vous avez choisi l'interface responsable.\n");
  EXPECT_EQ(reste(), " motdepasse\n");
}

TEST_F(Boutique, ChoixInterfaceAsksAgainUntilItGetsOneOrTwo) {
  taper("3\n0 1\nabc\n2147483649\n4294967298\n2x\n");
  capturerSortie();
  EXPECT_EQ(choixInterface(), 2);
  const std::string erreur =
      "ERREUR : Veuillez entrer un choix valide (1 ou 2) : Vous choisissez l'interface n°: ";
  EXPECT_EQ(sortieCapturee(),
            std::string(kChoix) + repete(erreur, 5) + "Vous avez choisi l'interface client.\n");
  EXPECT_EQ(reste(), "x\n");
}

// One session at a time on a shop: a run whose data folder another run has locked says so on
// standard error and ends, having read, written and saved nothing; a folder that cannot be
// opened or locked for another reason leaves the run unlocked, as before.
TEST_F(Boutique, ARunRefusesAShopThatAnotherRunHolds) {
  const int autre = ::open(dossier_.sous("donnee").c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(::flock(autre, LOCK_EX | LOCK_NB), 0);
  taper("2\n");
  SystemeSimule systeme;
  capturerSortie();
  testing::internal::CaptureStderr();
  EXPECT_EQ(boutique(dossier_.stockage(systeme.systeme())), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERREUR : une autre session utilise déjà le dossier donnee ; réessayez lorsqu'elle "
            "sera terminée.\n");
  EXPECT_EQ(sortieCapturee(), "");
  EXPECT_EQ(reste(), "2\n");
  EXPECT_TRUE(systeme.toutFerme());
  ::close(autre);
}

TEST_F(Boutique, AFolderThatCannotBeLockedLeavesTheRunUnlocked) {
  const struct {
    Appel appel;
    int raison;
  } cas[] = {{Appel::Ouvrir, ENOENT}, {Appel::Ouvrir, EACCES}, {Appel::Verrouiller, ENOLCK}};
  for (const auto& c : cas) {
    taper("3\n");  // a wrong choice: the run reaches the interface choice
    SystemeSimule systeme;
    systeme.echouer(c.appel, dossier_.sous("donnee"), c.raison);
    capturerSortie();
    try {
      boutique(dossier_.stockage(systeme.systeme()));
      ADD_FAILURE() << nomAppel(c.appel) << ": the run did not read the choice";
    } catch (const SaisieEpuisee&) {
    }
    EXPECT_NE(sortieCapturee().find("Vous choisissez l'interface n°: "), std::string::npos)
        << nomAppel(c.appel);
    EXPECT_TRUE(systeme.toutFerme()) << nomAppel(c.appel);
  }
  // The lock of a run is gone with it: the next one takes it.
  taper("3\n");
  SystemeSimule systeme;
  capturerSortie();
  EXPECT_THROW(boutique(dossier_.stockage(systeme.systeme())), SaisieEpuisee);
  sortieCapturee();
  EXPECT_EQ(systeme.appelsDe(Appel::Verrouiller).size(), 1U);
  EXPECT_TRUE(systeme.toutFerme());
  const int autre = ::open(dossier_.sous("donnee").c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(::flock(autre, LOCK_EX | LOCK_NB), 0);
  ::close(autre);
}

}  // namespace
