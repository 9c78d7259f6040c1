// The interface choice, on a simulated keyboard.
#include "main/boutique.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/outils.hpp"

namespace {

class ChoixAuClavier : public EssaiAuClavier {};

constexpr const char* kChoix =
    "Choix de l'interface: \n"
    "1. Interface 'responsable': Pour les responsables\n"
    "2. Interface 'Client'     : Pour les clients\n"
    "Vous choisissez l'interface n°: ";

TEST_F(ChoixAuClavier, ChoixInterfaceLeavesTheRestOfTheAcceptedLinePending) {
  taper("1 motdepasse\n");
  capturerSortie();
  EXPECT_EQ(choixInterface(), 1);
  EXPECT_EQ(sortieCapturee(), std::string(kChoix) + "Vous avez choisi l'interface responsable.\n");
  EXPECT_EQ(reste(), " motdepasse\n");
}

TEST_F(ChoixAuClavier, ChoixInterfaceAsksAgainUntilItGetsOneOrTwo) {
  taper("3\n0 1\nabc\n2147483649\n4294967298\n2x\n");
  capturerSortie();
  EXPECT_EQ(choixInterface(), 2);
  const std::string erreur =
      "ERREUR : Veuillez entrer un choix valide (1 ou 2) : Vous choisissez l'interface n°: ";
  EXPECT_EQ(sortieCapturee(),
            std::string(kChoix) + repete(erreur, 5) + "Vous avez choisi l'interface client.\n");
  EXPECT_EQ(reste(), "x\n");
}

}  // namespace
