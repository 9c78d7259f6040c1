// Entry point: asks which interface is wanted and runs that one session.
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "app/core_logic/console.hpp"
#include "app/interface/interface_client.hpp"
#include "app/interface/interface_resp.hpp"

namespace {

constexpr std::size_t kTailleSortie = std::size_t{1} << 16;

// Shows the choice of interface and returns 1 (manager) or 2 (customer); the rest of the line
// after the accepted choice stays pending.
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

}  // namespace

int main() {
  // Standard output is written in large blocks; the input buffer flushes it before every wait.
  std::setvbuf(stdout, nullptr, _IOFBF, kTailleSortie);
  TamponEntree tampon(STDIN_FILENO);
  std::cin.rdbuf(&tampon);

  if (choixInterface() == 2) {
    global_client();
  }
  return 0;
}
