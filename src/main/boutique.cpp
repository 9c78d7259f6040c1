// The interface choice and the dispatch to the session that the user chose, under the lock of the
// data folder.
#include "main/boutique.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <utility>

#include "app/core_logic/console/console.hpp"
#include "app/interface/interface_client.hpp"
#include "app/interface/interface_resp.hpp"

namespace {

constexpr std::string_view kQuestionInterface = "Vous choisissez l'interface n°: ";

// The interface: 1 or 2. A wrong entry gets the error prompt, then the question again on the
// same line; the rest of the accepted line stays pending.
constexpr SaisieValidee kChoixInterface{
    lireEntier, [](int choix) { return choix == 1 || choix == 2; },
    Refus{Flux::sortie, "ERREUR : Veuillez entrer un choix valide (1 ou 2) : ", Rejet::apresTexte,
          kQuestionInterface}};

// Takes the exclusive lock of the data folder for the run: a second session on the same shop
// would work on tables that the first is about to write over. `verrou` receives the folder's
// descriptor, which holds the lock until it is closed (the system releases it with the process,
// however it ends). Returns false, having said why, when another run holds the lock; true
// otherwise, `verrou` left empty when the folder cannot be opened or its file system cannot lock,
// where the run goes on unlocked.
bool verrouillerDonnees(const Stockage& stockage, DescripteurGarde& verrou) {
  const SystemeFichiers& systeme = stockage.systeme;
  const int dossier =
      systeme.ouvrir(stockage.chemins.dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dossier < 0) {
    return true;
  }
  DescripteurGarde garde(dossier, systeme);
  if (systeme.verrouiller(dossier, LOCK_EX | LOCK_NB) == 0) {
    verrou = std::move(garde);
    return true;
  }
  if (errno != EWOULDBLOCK) {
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
