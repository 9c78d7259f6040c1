// The cart's core: the kitty credit and its rounding to single precision, the quantities that
// would make the kitty not finite, the removal of a cart line, the lookups, and the cases where
// an addition reads nothing.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/core_logic/client.hpp"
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
struct Catalogue {
  ColonneEntiers tRef{20, 30, 10};
  ColonneReels tPoids{1.0F, 0.5F, 6.0F};
  ColonneReels tVol{7.0F, 0.25F, 4.0F};
  ColonneReels tPrixUnitaire{1.0F, 2.0F, 5.0F};
  int tLogArticle = 3;
};

// A cart and a one-client table around the catalogue.
struct Session {
  Catalogue catalogue;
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

TEST(Recherche, FindsTheFirstMatchAmongTheCountedEntriesOnly) {
  const ColonneEntiers colonne{7, 3, 7, 9};
  struct Cas {
    int valeur;
    int tLogique;
    int attendu;
  };
  const std::array<Cas, 6> cas{{
      {7, 4, 0},  // first of two
      {3, 4, 1},
      {9, 4, 3},   // last counted entry
      {9, 3, -1},  // behind the count
      {5, 4, -1},  // absent
      {7, 0, -1},  // empty table
  }};
  for (const Cas& c : cas) {
    EXPECT_EQ(trouver_index_article(c.valeur, colonne, c.tLogique), c.attendu)
        << c.valeur << " among " << c.tLogique;
    EXPECT_EQ(trouver_index_client(c.valeur, colonne, c.tLogique), c.attendu)
        << c.valeur << " among " << c.tLogique;
  }
}

// An addition that cannot succeed reads nothing: a reference and a quantity are offered on the
// input and must still be there afterwards.
TEST(AjouterArticle, AFullCartIsReportedBeforeAnEmptyCatalogue) {
  struct Cas {
    const char* nom;
    int tLogPanier;
    int tLogArticle;
    std::string attendu;
  };
  const std::array<Cas, 3> cas{{
      {"full cart, empty catalogue", kCapacite, 0, "ERREUR : Le panier est plein.\n"},
      {"full cart", kCapacite, 3, "ERREUR : Le panier est plein.\n"},
      {"empty catalogue", 0, 0, "Aucun article n'est disponible.\n"},
  }};
  for (const Cas& c : cas) {
    Session s;
    s.tCagnotte[0] = 1.5F;
    s.tLogPanier = c.tLogPanier;

    EntreeTapee saisie;
    saisie.taper("20\n1\n");
    capturerSortie();
    ajouter_article_au_panier(4, s.catalogue.tRef, s.catalogue.tPoids, s.catalogue.tVol,
                              s.catalogue.tPrixUnitaire, s.tNumClient, s.tCagnotte, c.tLogArticle,
                              s.tLogClient, 100.0F, 100.0F, s.tPanier, s.tQuantite, s.tLogPanier,
                              -1.0F);
    const std::string sortie = sortieCapturee();
    EXPECT_EQ(sortie, c.attendu) << c.nom;
    EXPECT_EQ(saisie.enAttente(), 5) << c.nom;
    EXPECT_EQ(s.tLogPanier, c.tLogPanier) << c.nom;
    EXPECT_EQ(s.tCagnotte[0], 1.5F) << c.nom;
  }
}
