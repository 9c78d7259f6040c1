// The interface choice and the dispatch to the session chosen, under the data folder's lock.
#include "main/boutique.hpp"

#include "app/core_logic/console/console.hpp"
#include "app/core_logic/fichiers/stockage.hpp"
#include "app/interface/interface_client.hpp"
#include "app/interface/interface_resp.hpp"

namespace {

constexpr std::string_view kQuestionInterface = "Vous choisissez l'interface n°: ";

constexpr SaisieValidee kChoixInterface{
    lireEntier, [](int choix) { return choix == 1 || choix == 2; },
    Refus{Flux::sortie, "ERREUR : Veuillez entrer un choix valide (1 ou 2) : ", Rejet::apresTexte,
          kQuestionInterface}};

// Takes the data folder's lock into `verrou`: a second session would work on tables the first is
// about to write over. False, having said why, when another run holds it.
bool verrouillerDonnees(const Stockage& stockage, DescripteurGarde& verrou) {
  if (verrouillerSession(stockage.chemins.dossier, stockage.systeme, verrou) == 0) {
    return true;
  }
  ecrireErreur(
      "ERREUR : une autre session utilise déjà le dossier donnee ; réessayez lorsqu'elle sera "
      "terminée.\n");
  return false;
}

}  // namespace

int choixInterface() {
  afficherTexte(
      "Choix de l'interface: \n"
      "1. Interface 'responsable': Pour les responsables\n"
      "2. Interface 'Client'     : Pour les clients\n");
  afficherTexte(kQuestionInterface);
  const int choix = lireValide(kChoixInterface);
  afficherLigne(choix == 1 ? "Vous avez choisi l'interface responsable."
                           : "Vous avez choisi l'interface client.");
  return choix;
}

int boutique(const Stockage& stockage) {
  DescripteurGarde verrou;
  if (!verrouillerDonnees(stockage, verrou)) {
    return 0;
  }
  if (choixInterface() == 1) {
    // A single attempt: a refused login ends the run.
    if (affichageConnexion(stockage) == 0) {
      global_resp(stockage);
    }
  } else {
    global_client(stockage);
  }
  return 0;
}
