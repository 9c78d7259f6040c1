// boutique-init: sets up a new shop in a folder (the current one by default): its data folder,
// an empty catalogue, an empty client table and the manager password, typed twice. Runs the
// set-up on the real file system, then ends the console as the C library ends its streams.
#include "app/core_logic/console/console.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "init/initialisation.hpp"

int main(int argc, char** argv) {
  const int statut = initialiserBoutique(argc, argv, systemeReel());
  terminerConsole();
  return statut;
}
