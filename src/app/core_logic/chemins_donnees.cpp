// The paths of a shop's data.
#include "app/core_logic/chemins_donnees.hpp"

// Builds the data paths under racine: "shop" and "shop/" both give "shop/donnee", while an empty
// root or "." gives "donnee".
CheminsDonnees cheminsDonnees(std::string_view racine) {
  std::string dossier;
  if (!racine.empty() && racine != ".") {
    dossier = racine;
    if (dossier.back() != '/') {
      dossier += '/';
    }
  }
  dossier += "donnee";
  return {dossier, dossier + "/articles.txt", dossier + "/client.txt", dossier + "/mdp.txt"};
}
