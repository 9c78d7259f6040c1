// The paths of a shop's data.
#include "app/core_logic/fichiers/chemins_donnees.hpp"

#include <utility>

CheminsDonnees cheminsDonnees(std::string_view racine) {
  std::string dossier;
  if (!racine.empty() && racine != ".") {
    dossier = racine;
    if (dossier.back() != '/') {
      dossier += '/';
    }
  }
  return cheminsDansDossier(dossier + "donnee");
}

CheminsDonnees cheminsDansDossier(std::string dossier) {
  CheminsDonnees chemins{std::move(dossier), {}, {}, {}};
  chemins.articles = chemins.dossier + "/articles.txt";
  chemins.clients = chemins.dossier + "/client.txt";
  chemins.motDePasse = chemins.dossier + "/mdp.txt";
  return chemins;
}
