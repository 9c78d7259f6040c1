// The customer screens: what they read and print around the core's rules.
#include "app/interface/interface_client.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "app/core_logic/tables.hpp"
#include "app/interface/saisies_client.hpp"
#include "support/outils.hpp"

namespace {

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
    const ColonneEntiers tRef{20, 30, 10};
    const ColonneReels tPoids{1.0F, 0.5F, 6.0F};
    const ColonneReels tVol{7.0F, 0.25F, 4.0F};
    const ColonneReels tPrixUnitaire{1.0F, 2.0F, 5.0F};
    const ColonneEntiers tNumClient{4};
    ColonneReels tCagnotte{1.5F};
    ColonneEntiers tPanier{};
    ColonneEntiers tQuantite{};
    int tLogPanier = c.tLogPanier;

    EntreeTapee saisie;
    saisie.taper("20\n1\n");
    capturerSortie();
    ajouter_article_au_panier(4, tRef, tPoids, tVol, tPrixUnitaire, tNumClient, tCagnotte,
                              c.tLogArticle, 1, 100.0F, 100.0F, tPanier, tQuantite, tLogPanier,
                              -1.0F);
    const std::string sortie = sortieCapturee();
    EXPECT_EQ(sortie, c.attendu) << c.nom;
    EXPECT_EQ(saisie.enAttente(), 5) << c.nom;
    EXPECT_EQ(tLogPanier, c.tLogPanier) << c.nom;
    EXPECT_EQ(tCagnotte[0], 1.5F) << c.nom;
  }
}

}  // namespace

namespace {

class SaisiesClient : public EssaiAuClavier {};

// Each read of the customer's screens that needs nothing of the session, by itself.
TEST_F(SaisiesClient, EachReadAnswersARefusalWithItsOwnText) {
  const std::string ouiNon = "ERREUR : Veuillez entrer 1 pour Oui ou 0 pour Non : ";
  taper("2\noui\n1\n");
  capturerSortie();
  EXPECT_EQ(lireValide(kOuiUnNonZero), 1);
  EXPECT_EQ(sortieCapturee(), ouiNon + ouiNon);

  // A budget of 0 or below is refused; a nan passes, and counts as no budget later on.
  taper("0\n-3\nnan\n");
  capturerSortie();
  EXPECT_TRUE(std::isnan(lireValide(kBudget)));
  EXPECT_EQ(sortieCapturee(),
            repete("ERREUR : Veuillez entrer un budget valide (nombre positif) : ", 2));

  taper("7\n8\n-1\n9\n");
  capturerSortie();
  EXPECT_EQ(lireValide(kChoixMenuClient), 9);
  EXPECT_EQ(sortieCapturee(), repete("ERREUR : Veuillez entrer un choix valide : ", 3));
}

// A quantity whose line value or kitty would not be finite is refused as a wrong entry: verifInt's
// error text, and a new read.
TEST_F(SaisiesClient, ACartQuantityThatWouldMakeTheKittyNotFiniteIsReadAgain) {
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

}  // namespace
