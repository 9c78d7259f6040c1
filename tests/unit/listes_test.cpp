// The two table listings, as printed on standard output.
#include <gtest/gtest.h>

#include <string>

#include "app/core_logic/tables.hpp"
#include "app/interface/interface_resp.hpp"
#include "support/outils.hpp"

namespace {

// With a count of 0 no row may appear, so one zeroed column can stand for weight, volume and price
// alike.
TEST(Listes, AnEmptyCatalogueShowsItsTwoHeadingLinesOnly) {
  ColonneEntiers tRef{};
  ColonneReels tPoids{};
  capturerSortie();
  affichArticles(tRef, tPoids, tPoids, tPoids, 0);
  EXPECT_EQ(sortieCapturee(), "\t Liste des articles\n\n\t Ref\t Poids\t Volume\t Prix\n");
}

// Amounts are rounded to two decimals, 1234.567 giving 1234.57. A volume of -0.001 must show as
// 0.00, without a minus sign.
TEST(Listes, EachArticleIsFollowedByABlankLine) {
  ColonneEntiers tRef{};
  ColonneReels tPoids{};
  ColonneReels tVol{};
  ColonneReels tPrix{};
  tRef[0] = 11;
  tPoids[0] = 1.25F;
  tVol[0] = -0.001F;
  tPrix[0] = 1234.567F;
  tRef[1] = 12;
  tPoids[1] = 0.5F;
  tVol[1] = 2.0F;
  tPrix[1] = 10.0F;
  tRef[2] = 99;  // behind the count: never shown
  capturerSortie();
  affichArticles(tRef, tPoids, tVol, tPrix, 2);
  EXPECT_EQ(sortieCapturee(),
            "\t Liste des articles\n\n\t Ref\t Poids\t Volume\t Prix\n"
            "\t 11\t  1.25\t  0.00\t  1234.57\n\n"
            "\t 12\t  0.50\t  2.00\t  10.00\n\n");
}

// The closing line is expected with no client at all as well as after the last one, so the same
// columns are listed twice, first with a count of 0 and then with 2.
TEST(Listes, TheClientListingEndsWithItsClosingLine) {
  ColonneEntiers tNumClient{};
  ColonneReels tCagnotte{};
  ColonneEntiers tSus{};
  capturerSortie();
  affichClients(tNumClient, tCagnotte, tSus, 0);
  EXPECT_EQ(sortieCapturee(),
            "\t Liste des clients\n\t NumClient\t Cagnotte\t Etat\n\t Fin de la liste !\n");

  // A tiny negative kitty, such as an addition followed by its removal can leave, must print as
  // 0.00 and not -0.00. The status is printed as its bare number.
  tNumClient[0] = 3;
  tCagnotte[0] = -1.19e-08F;
  tSus[0] = 1;
  tNumClient[1] = 41;
  tCagnotte[1] = 12.5F;
  tSus[1] = 0;
  capturerSortie();
  affichClients(tNumClient, tCagnotte, tSus, 2);
  EXPECT_EQ(sortieCapturee(),
            "\t Liste des clients\n\t NumClient\t Cagnotte\t Etat\n"
            "\t 3\t\t 0.00\t\t 1\n\n"
            "\t 41\t\t 12.50\t\t 0\n\n"
            "\t Fin de la liste !\n");
}

}  // namespace
