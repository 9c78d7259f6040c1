// boutique-init: sets up a new shop on the real file system, then ends the console.
#include "app/core_logic/console/console.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "init/initialisation.hpp"

int main(int argc, char** argv) {
  const int statut = initialiserBoutique(argc, argv, systemeReel());
  terminerConsole();
  return statut;
}
