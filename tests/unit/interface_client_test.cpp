// The customer screens: what they read and print around the core's rules.
#include "app/interface/interface_client.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/core_logic/tables.hpp"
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
