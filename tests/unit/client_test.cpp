// The client-side core: the kitty credit and its rounding to single precision, the quantities
// that would make the kitty not finite, the removal of a cart line, the lookups, and the two
// validated readers of the customer console.
#include "app/core_logic/client.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/core_logic/console.hpp"
#include "app/core_logic/tables.hpp"
#include "app/interface/interface_client.hpp"
#include "support/outils.hpp"

namespace {

// Expected kitties are given by their bit patterns, worked out once by hand from the rule: the
// share 0.1 * line value is added in double precision, the sum is rounded to float.
float depuisBits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

// A small catalogue: references 20 (1.00 euro), 30 (2.00 euros) and 10 (5.00 euros).
struct PetitCatalogue {
  ColonneEntiers tRef{20, 30, 10};
  ColonneReels tPrixUnitaire{1.0F, 2.0F, 5.0F};
  int tLogArticle = 3;
};

// A cart and a one-client table around the catalogue.
struct Session {
  PetitCatalogue catalogue;
  ColonneEntiers tNumClient{4};
  ColonneReels tCagnotte{};
  int tLogClient = 1;
  ColonneEntiers tPanier{};
  ColonneEntiers tQuantite{};
  int tLogPanier = 0;

  void ajouterLigne(int reference, int quantite) {
    tPanier[tLogPanier] = reference;
    tQuantite[tLogPanier] = quantite;
    ++tLogPanier;
  }

  void supprimer(int reference, int numClient = 4) {
    supprimer_article(tPanier, tQuantite, tLogPanier, reference, numClient, tNumClient, tLogClient,
                      catalogue.tRef, catalogue.tLogArticle, catalogue.tPrixUnitaire, tCagnotte);
  }

  std::vector<int> references() const {
    return {tPanier.begin(), tPanier.begin() + tLogPanier};
  }
  std::vector<int> quantites() const {
    return {tQuantite.begin(), tQuantite.begin() + tLogPanier};
  }
};

}  // namespace

TEST(Cagnotte, SevenUnitsAtOneEuroAddedThenRemovedLeaveANegativeCrumb) {
  float cagnotte = 0.0F;
  crediterCagnotte(cagnotte, 7.0F);
  EXPECT_EQ(cagnotte, depuisBits(0x3f333333));  // 0.699999988: 0.7 rounded to float

  crediterCagnotte(cagnotte, -7.0F);
  // 0.699999988 - 0.7000000000000001 in double is about -1.19e-08; float arithmetic alone
  // would have given exactly 0.
  EXPECT_EQ(cagnotte, depuisBits(0xb24ccccd));  // -1.1920929e-08
  EXPECT_LT(cagnotte, 0.0F);
  EXPECT_EQ(formatMontant(cagnotte), "0.00");
}

TEST(Cagnotte, ThreeUnitsAtTwoEurosAddedTwiceThenBothLinesRemoved) {
  Session s;
  crediterCagnotte(s.tCagnotte[0], 3 * 2.0F);
  s.ajouterLigne(30, 3);
  EXPECT_EQ(s.tCagnotte[0], depuisBits(0x3f19999a));  // 0.600000024
  crediterCagnotte(s.tCagnotte[0], 3 * 2.0F);
  s.ajouterLigne(30, 3);
  EXPECT_EQ(s.tCagnotte[0], depuisBits(0x3f99999a));  // 1.20000005
  EXPECT_EQ(formatMontant(s.tCagnotte[0]), "1.20");

  s.supprimer(30);
  EXPECT_EQ(s.tCagnotte[0], depuisBits(0x3f19999a));
  s.supprimer(30);
  EXPECT_EQ(s.tLogPanier, 0);
  EXPECT_EQ(s.tCagnotte[0], depuisBits(0x32cccccd));  // 2.3841858e-08, not 0
  EXPECT_EQ(formatMontant(s.tCagnotte[0]), "0.00");
}

TEST(Cagnotte, KittyChangeIsRoundedToFloatOnce) {
  float cagnotte = 10.0F;
  crediterCagnotte(cagnotte, -8.0F);
  EXPECT_EQ(cagnotte, depuisBits(0x41133333));  // 9.19999981: 9.2 rounded to float
}

// 2^103, half the distance between the largest float and the next power of two: a double sum
// beyond FLT_MAX by more than this is stored as infinity.
constexpr float kDemiEcartMax = 1.0141205e31F;

TEST(Cagnotte, AQuantityThatWouldMakeTheKittyNotFiniteIsRefused) {
  const float kMax = std::numeric_limits<float>::max();
  const float kInfini = std::numeric_limits<float>::infinity();
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* nom;
    float cagnotte;
    int ancienneQuantite;
    int quantite;
    float prixUnitaire;
    bool acceptable;
  } cas[] = {
      {"an ordinary line", 12.5F, 0, 3, 2.0F, true},
      {"the line value overflows", 0.0F, 0, 2147483647, 3e38F, false},
      {"one unit at 3e38", 0.0F, 0, 1, 3e38F, true},
      {"twelve units at 3e38", 0.0F, 0, 12, 3e38F, false},
      {"the kitty would pass the largest float", 3.3e38F, 0, 1, 3e38F, false},
      {"the kitty stays below it", 3.3e38F, 0, 1, 1e37F, true},
      {"a change that rounds back to the largest float", kMax, 0, 1, 9.9F * kDemiEcartMax, true},
      {"a change past the rounding threshold", kMax, 0, 1, 10.1F * kDemiEcartMax, false},
      {"a debit that would pass the lowest float", -3.4e38F, 1, 0, 1e38F, false},
      {"a debit that stays above it", -3.3e38F, 1, 0, 1e38F, true},
      {"a quantity change to the same value", kMax, 2147483647, 2147483647, 1e29F, true},
      {"a new quantity whose line value overflows", 0.0F, 1, 2147483647, 1e30F, false},
      {"an infinite kitty refuses nothing of its own", kInfini, 0, 5, 3e37F, true},
      {"nor does one that is not a number", kNan, 3, 1, 2.0F, true},
      {"but an infinite line is refused whatever the kitty", kInfini, 0, 2147483647, 3e38F, false},
      {"a price that is not a number refuses every quantity", 0.0F, 0, 0, kNan, false},
      {"as does an infinite price, 0 units included", 0.0F, 0, 0, kInfini, false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(quantitePanierAcceptable(c.cagnotte, c.ancienneQuantite, c.quantite, c.prixUnitaire),
              c.acceptable)
        << c.nom;
    if (c.acceptable && std::isfinite(c.cagnotte)) {
      // What the screens then do keeps the kitty finite.
      float cagnotte = c.cagnotte;
      crediterCagnotte(cagnotte,
                       -(static_cast<float>(c.ancienneQuantite - c.quantite) * c.prixUnitaire));
      EXPECT_TRUE(std::isfinite(cagnotte)) << c.nom;
    }
  }
}

TEST(SupprimerArticle, RemovesTheFirstOfTwoLinesWithThatLinesQuantity) {
  Session s;
  s.tCagnotte[0] = 10.0F;
  s.ajouterLigne(30, 4);
  s.ajouterLigne(20, 1);
  s.ajouterLigne(30, 3);

  s.supprimer(30);

  EXPECT_EQ(s.references(), (std::vector<int>{20, 30}));
  EXPECT_EQ(s.quantites(), (std::vector<int>{1, 3}));
  // 0.1 * (4 * 2.00) taken back, not the 0.6 of the second line.
  EXPECT_EQ(s.tCagnotte[0], depuisBits(0x41133333));
}

TEST(SupprimerArticle, KeepsTheOrderOfTheOtherLines) {
  Session s;
  s.ajouterLigne(10, 1);
  s.ajouterLigne(20, 2);
  s.ajouterLigne(30, 3);
  s.ajouterLigne(10, 4);

  s.supprimer(20);

  EXPECT_EQ(s.references(), (std::vector<int>{10, 30, 10}));
  EXPECT_EQ(s.quantites(), (std::vector<int>{1, 3, 4}));
}

TEST(SupprimerArticle, AReferenceNotInTheCartChangesNothing) {
  struct Cas {
    const char* nom;
    std::vector<std::pair<int, int>> lignes;
    int reference;
  };
  const std::array<Cas, 3> cas{{
      {"empty cart", {}, 20},
      {"other references", {{20, 1}, {30, 2}}, 10},
      {"unknown reference", {{20, 1}}, 99},
  }};
  for (const Cas& c : cas) {
    Session s;
    s.tCagnotte[0] = 3.5F;
    for (const auto& [reference, quantite] : c.lignes) {
      s.ajouterLigne(reference, quantite);
    }
    const std::vector<int> referencesAvant = s.references();
    const std::vector<int> quantitesAvant = s.quantites();

    s.supprimer(c.reference);

    EXPECT_EQ(s.references(), referencesAvant) << c.nom;
    EXPECT_EQ(s.quantites(), quantitesAvant) << c.nom;
    EXPECT_EQ(s.tCagnotte[0], 3.5F) << c.nom;
  }
}

TEST(SupprimerArticle, AClientOutsideTheTableLosesTheLineButNoKittyChanges) {
  Session s;
  s.tCagnotte[0] = 3.5F;
  s.ajouterLigne(10, 2);

  s.supprimer(10, /*numClient=*/5);

  EXPECT_EQ(s.tLogPanier, 0);
  EXPECT_EQ(s.tCagnotte[0], 3.5F);
}

TEST(ReinitialiserPanier, TakesBackTheCreditOfEveryLine) {
  Session s;
  s.tCagnotte[0] = 12.5F;
  for (const auto& [reference, quantite] : {std::pair{10, 1}, {20, 3}, {30, 2}}) {
    const int article = trouver_index_article(reference, s.catalogue.tRef, 3);
    crediterCagnotte(s.tCagnotte[0],
                     static_cast<float>(quantite) * s.catalogue.tPrixUnitaire[article]);
    s.ajouterLigne(reference, quantite);
  }
  EXPECT_EQ(s.tCagnotte[0], depuisBits(0x415b3333));  // 13.6999998

  reinitialiser_panier(s.tPanier, s.tQuantite, s.tLogPanier, s.tCagnotte, 4, s.tNumClient,
                       s.tLogClient, s.catalogue.tRef, s.catalogue.tPrixUnitaire,
                       s.catalogue.tLogArticle);

  EXPECT_EQ(s.tLogPanier, 0);
  EXPECT_EQ(s.tCagnotte[0], 12.5F);
}

// Both lookups take the first match among the counted entries only.
TEST(Recherche, FindsTheFirstMatchAmongTheCountedEntriesOnly) {
  const ColonneEntiers premiere{7, 3, 7, 9};
  const ColonneEntiers seconde{4, 9, 4, 7, 0, 0};
  struct Cas {
    const ColonneEntiers& colonne;
    int valeur;
    int tLogique;
    int attendu;
  };
  const Cas cas[] = {
      {premiere, 7, 4, 0},                        // first of two
      {premiere, 3, 4, 1},  {premiere, 9, 4, 3},  // last counted entry
      {premiere, 9, 3, -1},                       // behind the count
      {premiere, 5, 4, -1},                       // absent
      {premiere, 7, 0, -1},                       // empty table
      {seconde, 4, 4, 0},   {seconde, 9, 4, 1},  {seconde, 7, 4, 3}, {seconde, 7, 3, -1},
      {seconde, 5, 4, -1},  {seconde, 0, 4, -1},  // a zero behind the count is no entry
      {seconde, 4, 0, -1},  {seconde, 0, 6, 4},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(trouver_index_article(c.valeur, c.colonne, c.tLogique), c.attendu)
        << c.valeur << " among " << c.tLogique;
    EXPECT_EQ(trouver_index_client(c.valeur, c.colonne, c.tLogique), c.attendu)
        << c.valeur << " among " << c.tLogique;
  }
}

// The customer console's validated readers, on a simulated keyboard.
namespace {

class Clavier : public EssaiAuClavier {};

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
    lireQuantitePanier(quantite, 0, 3e38F, c.numClient, tNumClient, tCagnotte, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              repete("Erreur de saisie, veuillez recommencer : ", c.erreurs))
        << c.nom;
    EXPECT_EQ(quantite, c.quantite) << c.nom;
    EXPECT_EQ(reste(), "suite") << c.nom;
  }
}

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

}  // namespace
