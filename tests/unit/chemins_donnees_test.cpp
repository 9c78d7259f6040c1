// The paths of a shop's files, and the one way a path is joined.
#include "app/core_logic/fichiers/chemins_donnees.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CheminsDonnees, APathIsJoinedWithOneSlashAsTheUserWroteTheFolder) {
  const struct {
    const char* dossier;
    const char* relatif;
    const char* chemin;
  } cas[] = {
      {"boutique", "donnee", "boutique/donnee"},
      {"boutique/", "donnee", "boutique/donnee"},
      {"/", "donnee", "/donnee"},
      {".", "donnee", "./donnee"},
      {"../a b", "x.txt", "../a b/x.txt"},
      {"", "donnee", "donnee"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(cheminDans(c.dossier, c.relatif), c.chemin) << c.dossier;
  }
}

// The working directory's shop keeps the relative paths the program has always used; any other
// folder's paths start with it as written.
TEST(CheminsDonnees, TheShopsFilesAreInItsDataFolder) {
  const struct {
    const char* racine;
    const char* dossier;
  } cas[] = {
      {".", "donnee"},
      {"epicerie", "epicerie/donnee"},
      {"epicerie/", "epicerie/donnee"},
      {"/srv/epicerie", "/srv/epicerie/donnee"},
  };
  for (const auto& c : cas) {
    const CheminsDonnees chemins = cheminsDonnees(c.racine);
    const std::string dossier = c.dossier;
    EXPECT_EQ(chemins.dossier, dossier) << c.racine;
    EXPECT_EQ(chemins.articles, dossier + "/articles.txt") << c.racine;
    EXPECT_EQ(chemins.clients, dossier + "/client.txt") << c.racine;
    EXPECT_EQ(chemins.motDePasse, dossier + "/mdp.txt") << c.racine;
  }
  EXPECT_EQ(cheminsDansDossier("b/boutique-init.tmp").clients, "b/boutique-init.tmp/client.txt");
}

}  // namespace
