// The customer console's validated readers, the cart quantity among them, and the interface
// choice, on a simulated keyboard.
#include <gtest/gtest.h>

#include <string>

#include "app/core_logic/client.hpp"
#include "app/core_logic/tables.hpp"
#include "main/boutique.hpp"
#include "support/outils.hpp"

namespace {

// Types lines on a simulated keyboard and checks how the console's readers take them. Each case
// queues its input with taper, runs one reader, then compares the value, the messages and what
// reste() still holds. The integer readers drop the rest of an accepted line, while verifFloat and
// choixInterface leave it for the next read.
class Clavier : public EssaiAuClavier {};

std::string repete(const std::string& texte, int fois) {
  std::string tout;
  for (int i = 0; i < fois; ++i) {
    tout += texte;
  }
  return tout;
}

// A refused line costs one error however many words it holds, so "abc def" and "-1 5" make 2.
// 4294967297 is 2^32 + 1, which would pass as 1 if cut to 32 bits. Blank lines are skipped without
// an error.
TEST_F(Clavier, VerifIntRefusesNegativesWordsAndOverflowThenDropsTheRestOfTheLine) {
  const struct {
    const char* saisie;
    int valeur;
    int erreurs;
    const char* reste;
  } cas[] = {
      {"0\nsuite", 0, 0, "suite"},
      {"-4\n7 8\nsuite", 7, 1, "suite"},
      {"abc def\n-1 5\n12abc\nsuite", 12, 2, "suite"},
      {"4294967297\n2147483648\n2147483647", 2147483647, 2, ""},
      {"\n\n  3", 3, 0, ""},
  };
  for (const auto& c : cas) {
    taper(c.saisie);
    int valeur = -1;
    ::testing::internal::CaptureStderr();
    verifInt(valeur);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              repete("Erreur de saisie, veuillez recommencer : ", c.erreurs))
        << c.saisie;
    EXPECT_EQ(valeur, c.valeur) << c.saisie;
    EXPECT_EQ(reste(), c.reste) << c.saisie;
  }
}

// 3e38 lies just under float's maximum, about 3.4e38, so small quantities decide the outcome. With
// the kitty at 3.4e38 even 1 is refused, and 0 is accepted.
TEST_F(Clavier, ACartQuantityThatWouldMakeTheKittyNotFiniteIsReadAgain) {
  const ColonneEntiers tNumClient{4};
  const struct {
    const char* nom;
    int numClient;
    float cagnotte;
    const char* saisie;
    int quantite;
    int erreurs;
  } cas[] = {
      {"overflows, then a word, then too many", 4, 0.0F, "2147483647\nabc\n12\n1\nsuite", 1, 3},
      {"the kitty is full", 4, 3.4e38F, "1\n0 9\nsuite", 0, 1},
      {"no client: only the line counts", 5, 3.4e38F, "1\nsuite", 1, 0},
  };
  for (const auto& c : cas) {
    const ColonneReels tCagnotte{c.cagnotte};
    taper(c.saisie);
    int quantite = -1;
    ::testing::internal::CaptureStderr();
    // The last argument is the number of rows in use: client 4 is found, client 5 is not.
    lireQuantitePanier(quantite, 0, 3e38F, c.numClient, tNumClient, tCagnotte, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              repete("Erreur de saisie, veuillez recommencer : ", c.erreurs))
        << c.nom;
    EXPECT_EQ(quantite, c.quantite) << c.nom;
    EXPECT_EQ(reste(), "suite") << c.nom;
  }
}

// The 2 after inf goes with its refused line, and 1e39 is beyond float. EXPECT_EQ holds -0 and 0
// equal, so the sign of zero is not checked.
TEST_F(Clavier, VerifFloatRefusesNegativesNanAndInfinityAndLeavesTheRestPending) {
  const struct {
    const char* saisie;
    float valeur;
    int erreurs;
    const char* reste;
  } cas[] = {
      {"2.5 9\n", 2.5F, 0, " 9\n"},
      {"0\n", 0.0F, 0, "\n"},
      {"-0.5\n-0 x\n", -0.0F, 1, " x\n"},  // -0 is not below 0
      {"nan\ninf 2\n-inf\n1e39\nlitres\n7.25litres", 7.25F, 5, "litres"},
  };
  for (const auto& c : cas) {
    taper(c.saisie);
    float valeur = -1;
    ::testing::internal::CaptureStderr();
    verifFloat(valeur);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              repete("ERREUR : Veuillez entrer une valeur valide (entier positif) : ", c.erreurs))
        << c.saisie;
    EXPECT_EQ(valeur, c.valeur) << c.saisie;
    EXPECT_EQ(reste(), c.reste) << c.saisie;
  }
}

constexpr const char* kChoix =
    "Choix de l'interface: \n"
    "1. Interface 'responsable': Pour les responsables\n"
    "2. Interface 'Client'     : Pour les clients\n"
    "Vous choisissez l'interface n°: ";

TEST_F(Clavier, ChoixInterfaceLeavesTheRestOfTheAcceptedLinePending) {
  taper("1 motdepasse\n");
  capturerSortie();
  EXPECT_EQ(choixInterface(), 1);
  EXPECT_EQ(sortieCapturee(), std::string(kChoix) + "Vous avez choisi l'interface responsable.\n");
  EXPECT_EQ(reste(), " motdepasse\n");
}

// 4294967298 is 2^32 + 2 and must not wrap to choice 2. The 1 in "0 1" is dropped with its line.
TEST_F(Clavier, ChoixInterfaceAsksAgainUntilItGetsOneOrTwo) {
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
