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

#include "app/core_logic/console/console.hpp"
#include "app/core_logic/tables.hpp"
#include "app/interface/interface_client.hpp"
#include "support/outils.hpp"

namespace {

// The client core's rules, some of them read from a typed input.
class Client : public EssaiAuClavier {};

// Expected kitties are given by their bit patterns, worked out once by hand from the rule: the
// share 0.1 * line value is added in double precision, the sum is rounded to float.
float depuisBits(std::uint32_t bits) {
  // The bits are reinterpreted, not converted: 0x3f333333 gives the float nearest 0.7, where a
  // numeric conversion would give about 1.06e9.
  return std::bit_cast<float>(bits);
}

// A small catalogue: references 20 (1.00 euro), 30 (2.00 euros) and 10 (5.00 euros).
struct PetitCatalogue {
  // The columns are parallel: one index describes one article, so reference 30 and its price of
  // 2.00 both sit at index 1. The references are not in ascending order, so a lookup may not rely
  // on sorting.
  ColonneEntiers tRef{20, 30, 10};
  ColonneReels tPrixUnitaire{1.0F, 2.0F, 5.0F};
  int tLogArticle = 3;
};

// A cart and a one-client table around the catalogue.
struct Session {
  PetitCatalogue catalogue;
  // Client 4 sits at index 0, so the kitty of client 4 is tCagnotte[0]: a client number must be
  // looked up before it can serve as an index.
  ColonneEntiers tNumClient{4};
  ColonneReels tCagnotte{};
  int tLogClient = 1;
  ColonneEntiers tPanier{};
  ColonneEntiers tQuantite{};
  // Both the number of lines in the cart and the index where the next line goes.
  int tLogPanier = 0;

  // Fills the two cart columns only and leaves the kitty alone. A test that needs the credit of
  // the line applies cagnotteApres itself, and one that does not starts from any kitty it likes.
  // The count goes up last because both writes use its old value as their index.
  void ajouterLigne(int reference, int quantite) {
    tPanier[tLogPanier] = reference;
    tQuantite[tLogPanier] = quantite;
    ++tLogPanier;
  }

  // The default client is the one in the table; another number, such as 5, plays a client whom the
  // lookup does not find. The reference and the client number are both plain ints, so swapping
  // them would still compile.
  void supprimer(int reference, int numClient = 4) {
    supprimer_article(tPanier, tQuantite, tLogPanier, reference, numClient, tNumClient, tLogClient,
                      catalogue.tRef, catalogue.tLogArticle, catalogue.tPrixUnitaire, tCagnotte);
  }

  // Copies the counted lines only, so that whatever a removal leaves behind the count plays no
  // part in a comparison.
  std::vector<int> references() const {
    return {tPanier.begin(), tPanier.begin() + tLogPanier};
  }
  std::vector<int> quantites() const {
    return {tQuantite.begin(), tQuantite.begin() + tLogPanier};
  }
};

}  // namespace

TEST_F(Client, TheKittyOfSevenUnitsAtOneEuroAddedThenRemovedKeepsANegativeCrumb) {
  float cagnotte = 0.0F;
  cagnotte = cagnotteApres(cagnotte, variationCagnotte(0, 7, 1.0F));
  EXPECT_EQ(cagnotte, depuisBits(0x3f333333));  // 0.699999988: 0.7 rounded to float

  cagnotte = cagnotteApres(cagnotte, variationCagnotte(7, 0, 1.0F));
  // 0.699999988 - 0.7000000000000001 in double is about -1.19e-08; float arithmetic alone
  // would have given exactly 0.
  EXPECT_EQ(cagnotte, depuisBits(0xb24ccccd));  // -1.1920929e-08
  EXPECT_LT(cagnotte, 0.0F);
  EXPECT_EQ(formatMontant(cagnotte), "0.00");
}

TEST_F(Client, TheKittyOfThreeUnitsAtTwoEurosAddedTwiceThenBothLinesRemoved) {
  Session s;
  s.tCagnotte[0] = cagnotteApres(s.tCagnotte[0], variationCagnotte(0, 3, 2.0F));
  s.ajouterLigne(30, 3);
  EXPECT_EQ(s.tCagnotte[0], depuisBits(0x3f19999a));  // 0.600000024
  s.tCagnotte[0] = cagnotteApres(s.tCagnotte[0], variationCagnotte(0, 3, 2.0F));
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

// One rule for the four places that change the kitty with the cart: the addition (from 0), the
// removal (to 0), the quantity change, and the test of an acceptable quantity. The line value's
// change is computed in single precision, its tenth in double.
TEST_F(Client, TheKittysChangeForALineIsATenthOfItsValuesChange) {
  const struct {
    int ancienne;
    int nouvelle;
    float prix;
    double variation;
  } cas[] = {
      {0, 3, 2.0F, 0.1 * 6.0},                           // added: 0.6000000000000001
      {3, 0, 2.0F, -0.1 * 6.0},                          // removed
      {5, 2, 1.0F, -0.1 * 3.0},                          // lowered: -0.30000000000000004
      {2, 5, 1.0F, 0.1 * 3.0},                           // raised
      {4, 4, 9.5F, 0.0},                                 // unchanged
      {0, 3, 0.1F, 0.1 * static_cast<float>(3 * 0.1F)},  // the product in single precision
      {0, 16777217, 1.0F, 0.1 * 16777216.0},             // 2^24 + 1 units: a float rounds them
      {2147483647, 0, 3e38F, -std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(variationCagnotte(c.ancienne, c.nouvelle, c.prix), c.variation)
        << c.ancienne << " -> " << c.nouvelle << " at " << c.prix;
  }
}

TEST_F(Client, KittyChangeIsRoundedToFloatOnce) {
  float cagnotte = 10.0F;
  cagnotte = cagnotteApres(cagnotte, variationCagnotte(8, 0, 1.0F));
  EXPECT_EQ(cagnotte, depuisBits(0x41133333));  // 9.19999981: 9.2 rounded to float
}

// 2^103, half the distance between the largest float and the next power of two: a double sum
// beyond FLT_MAX by more than this is stored as infinity.
constexpr float kDemiEcartMax = 1.0141205e31F;

TEST_F(Client, AQuantityThatWouldMakeTheKittyNotFiniteIsRefused) {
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
      cagnotte = cagnotteApres(cagnotte,
                               variationCagnotte(c.ancienneQuantite, c.quantite, c.prixUnitaire));
      EXPECT_TRUE(std::isfinite(cagnotte)) << c.nom;
    }
  }
}

// The budget is typed in double precision and reaches the cart and the checkout in single: past
// the largest float it is that float up to the midpoint to 2^128, and infinite (a budget no total
// exceeds) from there; a budget too small for a float is no budget.
TEST_F(Client, TheTypedBudgetIsTakenInSinglePrecisionRoundedToTheNearest) {
  const float kMax = std::numeric_limits<float>::max();
  const float kInfini = std::numeric_limits<float>::infinity();
  const struct {
    const char* nom;
    double tape;
    float pris;
    bool fixe;
  } cas[] = {
      {"declined", -1, -1.0F, false},
      {"a cent", 0.01, 0.01F, true},
      {"rounded to the nearest float", 16777217, 16777216.0F, true},
      {"too small for a float", 1e-50, 0.0F, false},
      {"the largest float", kMax, kMax, true},
      {"just below the midpoint to 2^128", 0x1.fffffefffffffp127, kMax, true},
      {"the midpoint", 0x1.ffffffp127, kInfini, true},
      {"past the range of float", 1e39, kInfini, true},
      {"infinite", std::numeric_limits<double>::infinity(), kInfini, true},
      {"the negative midpoint", -0x1.ffffffp127, -kInfini, false},
  };
  for (const auto& c : cas) {
    const float pris = budgetSimplePrecision(c.tape);
    EXPECT_EQ(pris, c.pris) << c.nom;
    EXPECT_EQ(budgetFixe(pris), c.fixe) << c.nom;
  }
  const float nan = budgetSimplePrecision(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_FALSE(budgetFixe(nan));
}

TEST_F(Client, SupprimerArticleRemovesTheFirstOfTwoLinesWithThatLinesQuantity) {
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

TEST_F(Client, SupprimerArticleKeepsTheOrderOfTheOtherLines) {
  Session s;
  s.ajouterLigne(10, 1);
  s.ajouterLigne(20, 2);
  s.ajouterLigne(30, 3);
  s.ajouterLigne(10, 4);

  s.supprimer(20);

  EXPECT_EQ(s.references(), (std::vector<int>{10, 30, 10}));
  EXPECT_EQ(s.quantites(), (std::vector<int>{1, 3, 4}));
}

TEST_F(Client, SupprimerArticleOfAReferenceNotInTheCartChangesNothing) {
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

TEST_F(Client, SupprimerArticleForAClientOutsideTheTableChangesNoKitty) {
  Session s;
  s.tCagnotte[0] = 3.5F;
  s.ajouterLigne(10, 2);

  s.supprimer(10, /*numClient=*/5);

  EXPECT_EQ(s.tLogPanier, 0);
  EXPECT_EQ(s.tCagnotte[0], 3.5F);
}

TEST_F(Client, ReinitialiserPanierTakesBackTheCreditOfEveryLine) {
  Session s;
  s.tCagnotte[0] = 12.5F;
  for (const auto& [reference, quantite] : {std::pair{10, 1}, {20, 3}, {30, 2}}) {
    const int article = trouver_index_article(reference, s.catalogue.tRef, 3);
    s.tCagnotte[0] = cagnotteApres(
        s.tCagnotte[0], variationCagnotte(0, quantite, s.catalogue.tPrixUnitaire[article]));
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
TEST_F(Client, LookupsFindTheFirstMatchAmongTheCountedEntriesOnly) {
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

TEST_F(Client, VerifIntRefusesNegativesWordsAndOverflowThenDropsTheRestOfTheLine) {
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

TEST_F(Client, VerifFloatRefusesNegativesNanAndInfinityAndLeavesTheRestPending) {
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

namespace {

// A catalogue of three articles, by reference: 10 (6 kg, 4 l, 5.00), 20 (1 kg, 7 l, 1.00) and
// 30 (0.5 kg, 0.25 l, 2.00).
struct CatalogueDeTotaux {
  ColonneEntiers tRef{10, 20, 30};
  // The fractions are halves and quarters, exact in binary, so the totals below can be compared
  // without a tolerance.
  ColonneReels tPoid{6.0F, 1.0F, 0.5F};
  ColonneReels tVol{4.0F, 7.0F, 0.25F};
  ColonneReels tPrix{5.0F, 1.0F, 2.0F};
};

}  // namespace

// The recap's totals and warnings, and the checkout's, from one rule: after each line, load,
// volume and budget in that order, each warning with the excess reached at that line.
TEST_F(Client, TheCartsTotalsWarnAtEveryLinePastALimitInLineOrder) {
  const CatalogueDeTotaux catalogue;
  const std::string charge = "Dépassement de la charge autorisée de ";
  const std::string volume = "Dépassement du volume autorisé de ";
  const std::string budget = "Dépassement du budget autorisé de ";
  const struct {
    const char* nom;
    std::vector<std::pair<int, int>> lignes;  // reference, quantity
    float volumeCoffre;
    float chargeMaximale;
    float budget;
    float poids, volumeTotal, montant;
    std::string avertissements;
  } cas[] = {
      {"an empty cart", {}, 10, 10, 5, 0, 0, 0, ""},
      {"three lines of 6 kg under 10 kg",
       {{10, 1}, {10, 1}, {10, 1}},
       100,
       10,
       -1,
       18,
       12,
       15,
       charge + "2.00 kg.\n" + charge + "8.00 kg.\n"},
      {"no budget warns of no price", {{30, 50}}, 100, 100, -1, 25, 12.5F, 100, ""},
      {"totals equal to their limits", {{10, 1}, {20, 1}}, 11, 7, 6, 7, 11, 6, ""},
      {"one line past all three",
       {{20, 2}, {10, 1}},
       15,
       7,
       6,
       8,
       18,
       7,
       charge + "1.00 kg.\n" + volume + "3.00 litres.\n" + budget + "1.00 euros.\n"},
      {"the volume first crossed at the first line, the budget at the second",
       {{20, 1}, {30, 3}},
       5,
       100,
       6.5F,
       2.5F,
       7.75F,
       7,
       volume + "2.00 litres.\n" + volume + "2.75 litres.\n" + budget + "0.50 euros.\n"},
      {"the checkout: the budget alone",
       {{10, 3}, {20, 1}},
       kSansLimite,
       kSansLimite,
       12,
       19,
       19,
       16,
       budget + "3.00 euros.\n" + budget + "4.00 euros.\n"},
      {"a reference not in the catalogue counts as nothing",
       {{99, 4}, {30, 1}},
       1,
       1,
       1,
       0.5F,
       0.25F,
       2,
       budget + "1.00 euros.\n"},
  };
  for (const auto& c : cas) {
    ColonneEntiers tPanier{};
    ColonneEntiers tQuantite{};
    int tLogPanier = 0;
    for (const auto& [reference, quantite] : c.lignes) {
      tPanier[tLogPanier] = reference;
      tQuantite[tLogPanier] = quantite;
      ++tLogPanier;
    }
    const TotauxPanier totaux = totaliserPanier(tPanier, tQuantite, tLogPanier, catalogue.tRef,
                                                catalogue.tPoid, catalogue.tVol, catalogue.tPrix, 3,
                                                c.volumeCoffre, c.chargeMaximale, c.budget);
    EXPECT_EQ(totaux.poids, c.poids) << c.nom;
    EXPECT_EQ(totaux.volume, c.volumeTotal) << c.nom;
    EXPECT_EQ(totaux.montant, c.montant) << c.nom;
    capturerSortie();
    afficherAvertissements(totaux);
    EXPECT_EQ(sortieCapturee(), "Attention : " + c.avertissements) << c.nom;
    EXPECT_EQ(totaux.nombreDepassements == 0, c.avertissements.empty()) << c.nom;
  }
}

TEST_F(Client, ACartLineIsValuedInSinglePrecision) {
  const ColonneEntiers tRef{7};
  const ColonneReels tPoid{0.1F};
  const ColonneReels tVol{3e38F};
  const ColonneReels tPrix{0.3F};
  const ValeursLigne ligne = valeursLigne(7, 3, tRef, tPoid, tVol, tPrix, 1);
  EXPECT_EQ(ligne.poidsUnitaire, 0.1F);
  EXPECT_EQ(ligne.poids, 3.0F * 0.1F);
  EXPECT_EQ(ligne.prix, 3.0F * 0.3F);
  EXPECT_EQ(ligne.volume, std::numeric_limits<float>::infinity());
  const ValeursLigne absente = valeursLigne(8, 3, tRef, tPoid, tVol, tPrix, 1);
  EXPECT_EQ(absente.prix, 0.0F);
  EXPECT_EQ(absente.prixUnitaire, 0.0F);
}

// The checkout's cases, one row for each: what it shows and what it asks at the least.
TEST_F(Client, EachCaseOfTheCheckoutAndItsLeastDeduction) {
  const struct {
    const char* nom;
    float total;
    float budget;
    float cagnotte;
    int statut;
    bool suspendue, affichee, insuffisante, couvert;
    float minimum;
  } cas[] = {
      {"no budget, an active kitty of 5.00, a total of 12.00", 12, -1, 5, 0, false, true, false,
       false, 0},
      {"a suspended kitty", 12, 10, 5, 1, true, false, false, false, 0},
      {"budget 10, total 15, kitty 3: short of money", 15, 10, 3, 0, false, true, true, false, 0},
      {"budget 10, total 15, kitty 8: covered, at least 5", 15, 10, 8, 0, false, true, false, true,
       5},
      {"the kitty equal to the excess: neither", 15, 10, 5, 0, false, true, false, false, 0},
      {"a total within the budget", 9.5F, 10, 0, 0, false, true, false, false, 0},
      {"a total equal to the budget", 10, 10, 0, 0, false, true, false, false, 0},
      {"a budget of 0 is none", 15, 0, 1, 0, false, true, false, false, 0},
      {"a status of 2 shows no kitty and blocks nothing", 15, 10, 8, 2, false, false, false, true,
       5},
      {"a negative kitty short of money", 11, 10, -1, 0, false, true, true, false, 0},
      {"the excess in single precision", 10.3F, 10.1F, 1, 0, false, true, false, true,
       10.3F - 10.1F},
  };
  for (const auto& c : cas) {
    const CasPaiement paiement = casDePaiement(c.total, c.budget, c.cagnotte, c.statut);
    EXPECT_EQ(paiement.carteSuspendue, c.suspendue) << c.nom;
    EXPECT_EQ(paiement.cagnotteAffichee, c.affichee) << c.nom;
    EXPECT_EQ(paiement.cagnotteInsuffisante, c.insuffisante) << c.nom;
    EXPECT_EQ(paiement.couvertParCagnotte, c.couvert) << c.nom;
    EXPECT_EQ(paiement.deductionMinimale, c.minimum) << c.nom;
  }
}
