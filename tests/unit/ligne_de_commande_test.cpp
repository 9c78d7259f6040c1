// The tools' command line: the help, one folder, "--", and the refusals with their hint.
#include "app/core_logic/console/ligne_de_commande.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/outils.hpp"

namespace {

// One command line and everything it must produce. `dossier` and `parDefaut` are compared only
// when `statut` is empty, so in rows that end with a status the "." and `true` are mere fillers.
struct CasLigne {
  std::vector<const char*> arguments;  // after the program's name
  std::optional<int> statut;           // nothing: the tool goes on
  std::string dossier;                 // the folder it goes on with
  bool parDefaut;
  std::string sortie;
  std::string erreur;
};

constexpr const char* kAideEssai = "Usage : outil [DOSSIER]\n";
// Starts with a newline because it is appended to the refusal, which has no line end of its own.
const std::string kIndice = "\nEssayez « outil --help ».\n";

// Several rows settle which argument wins. {"", "--help"} gives the help although the empty folder
// comes first, whereas {"-x", "--help"} is refused for its unknown option. {"a", ""} is reported
// as one folder too many, not as an empty one.
TEST(LigneDeCommande, ReadsTheHelpOneFolderAndRefusesTheRest) {
  const std::vector<CasLigne> cas = {
      {{}, std::nullopt, ".", true, "", ""},
      {{"boutique"}, std::nullopt, "boutique", false, "", ""},
      {{"."}, std::nullopt, ".", false, "", ""},
      {{"-"}, std::nullopt, "-", false, "", ""},
      {{"--", "-h"}, std::nullopt, "-h", false, "", ""},
      {{"--", "--"}, std::nullopt, "--", false, "", ""},
      {{""}, kStatutUsage, ".", true, "", "outil : DOSSIER ne peut pas être vide." + kIndice},
      {{"--", ""}, kStatutUsage, ".", true, "", "outil : DOSSIER ne peut pas être vide." + kIndice},
      {{"", "--help"}, kStatutAide, ".", true, kAideEssai, ""},
      {{"a", ""}, kStatutUsage, ".", true, "", "outil : un seul DOSSIER est attendu." + kIndice},
      {{"/"}, std::nullopt, "/", false, "", ""},
      {{"neuve/"}, std::nullopt, "neuve/", false, "", ""},
      {{"-h"}, kStatutAide, ".", true, kAideEssai, ""},
      {{"a", "b", "--help"}, kStatutAide, ".", true, kAideEssai, ""},
      {{"-x", "--help"}, kStatutUsage, ".", true, "", "outil : option inconnue : -x" + kIndice},
      {{"--aide"}, kStatutUsage, ".", true, "", "outil : option inconnue : --aide" + kIndice},
      {{"a", "b"}, kStatutUsage, ".", true, "", "outil : un seul DOSSIER est attendu." + kIndice},
      {{"a", "--", "b"},
       kStatutUsage,
       ".",
       true,
       "",
       "outil : un seul DOSSIER est attendu." + kIndice},
  };
  for (const CasLigne& c : cas) {
    // Laid out as main receives it: the name, the arguments, then a null pointer that the count
    // leaves out. For {"a", "b"} the vector has 4 entries and the count passed is 3.
    std::vector<const char*> argv = {"outil"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    argv.push_back(nullptr);
    LigneDeCommande ligne;
    // Both streams are captured in every row, so help sent to the error stream, or a refusal sent
    // to the output, fails the comparison.
    capturerSortie();
    ::testing::internal::CaptureStderr();
    const std::optional<int> statut = lireLigneDeCommande(static_cast<int>(argv.size() - 1),
                                                          argv.data(), "outil", kAideEssai, ligne);
    const std::string erreur = ::testing::internal::GetCapturedStderr();
    const std::string sortie = sortieCapturee();
    const std::string appel = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(statut, c.statut) << appel;
    EXPECT_EQ(sortie, c.sortie) << appel;
    EXPECT_EQ(erreur, c.erreur) << appel;
    if (!statut) {
      EXPECT_EQ(ligne.dossier, c.dossier) << appel;
      EXPECT_EQ(ligne.parDefaut, c.parDefaut) << appel;
    }
  }
}

}  // namespace
