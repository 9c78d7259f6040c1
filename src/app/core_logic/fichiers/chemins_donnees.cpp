// The paths of a shop's data.
#include "app/core_logic/fichiers/chemins_donnees.hpp"

#include <utility>

// Joins strings without touching the disk; cheminsDonnees picks the folder and cheminsDansDossier
// derives the file paths from it.
std::string cheminDans(std::string_view dossier, std::string_view relatif) {
  std::string chemin(dossier);
  // An empty folder gets no slash, which would make the path absolute.
  if (!chemin.empty() && chemin.back() != '/') {
    chemin += '/';
  }
  return chemin.append(relatif);
}

CheminsDonnees cheminsDonnees(std::string_view racine) {
  // Only "." exactly is special: "./" gives "./donnee".
  return cheminsDansDossier(racine == "." ? "donnee" : cheminDans(racine, "donnee"));
}

CheminsDonnees cheminsDansDossier(std::string dossier) {
  CheminsDonnees chemins{std::move(dossier), {}, {}, {}};
  // Reads chemins.dossier because `dossier` has been moved from.
  chemins.articles = cheminDans(chemins.dossier, "articles.txt");
  chemins.clients = cheminDans(chemins.dossier, "client.txt");
  chemins.motDePasse = cheminDans(chemins.dossier, "mdp.txt");
  return chemins;
}
