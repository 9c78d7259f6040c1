// The interface choice and the dispatch to the session that the user chose.
#include "main/boutique.hpp"

#include "app/core_logic/console.hpp"
#include "app/interface/interface_client.hpp"
#include "app/interface/interface_resp.hpp"

int choixInterface() {
  afficherLigne("Choix de l'interface: ");
  afficherLigne("1. Interface 'responsable': Pour les responsables");
  afficherLigne("2. Interface 'Client'     : Pour les clients");
  int choix = 0;
  afficherTexte("Vous choisissez l'interface n°: ");
  while (!lireEntier(choix) || (choix != 1 && choix != 2)) {
    afficherTexte("ERREUR : Veuillez entrer un choix valide (1 ou 2) : ");
    ignorerFinDeLigne();
    afficherTexte("Vous choisissez l'interface n°: ");
  }
  afficherLigne(choix == 1 ? "Vous avez choisi l'interface responsable."
                           : "Vous avez choisi l'interface client.");
  return choix;
}

int boutique(const SystemeFichiers& systeme) {
  if (choixInterface() == 1) {
    // A single attempt: a refused login ends the run.
    if (affichageConnexion(systeme) == 0) {
      global_resp(systeme);
    }
  } else {
    global_client(systeme);
  }
  return 0;
}
