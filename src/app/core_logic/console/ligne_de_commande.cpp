// The command line of the shop's tools.
#include "app/core_logic/console/ligne_de_commande.hpp"

#include <vector>

#include "app/core_logic/console/console.hpp"

namespace {

// Returns the status besides writing the message, so that a caller refuses with a single return.
int refuserAppel(std::string_view programme, const std::string& message) {
  std::string texte(programme);
  texte += " : " + message + "\nEssayez « ";
  texte += programme;
  texte += " --help ».\n";
  ecrireErreur(texte);
  return kStatutUsage;
}

}  // namespace

std::optional<int> lireLigneDeCommande(int argc, const char* const* argv,
                                       std::string_view programme, std::string_view aide,
                                       LigneDeCommande& ligne) {
  // Gathered first and counted after the loop, so that a later --help still wins: "a b --help"
  // shows the help and returns 0, not 2.
  std::vector<std::string> dossiers;
  bool finOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!finOptions && (argument == "-h" || argument == "--help")) {
      afficherTexte(aide);
      return kStatutAide;
    }
    // Only the first "--" is dropped: "-- --" names the folder "--".
    if (!finOptions && argument == "--") {
      finOptions = true;
    } else if (!finOptions && argument.size() > 1 && argument[0] == '-') {
      return refuserAppel(programme, "option inconnue : " + argument);
    } else {
      // A lone "-", too short for an option, lands here as a folder.
      dossiers.push_back(argument);
    }
  }
  if (dossiers.size() > 1) {
    return refuserAppel(programme, "un seul DOSSIER est attendu.");
  }
  // An empty name is no folder: the system refuses it, and its data would be taken for the
  // working directory's.
  if (!dossiers.empty() && dossiers.front().empty()) {
    return refuserAppel(programme, "DOSSIER ne peut pas être vide.");
  }
  // `ligne` is written only past every refusal; with no folder it keeps the caller's values.
  // Naming "." still clears parDefaut.
  if (!dossiers.empty()) {
    ligne.dossier = dossiers.front();
    ligne.parDefaut = false;
  }
  return std::nullopt;
}
