// boutique-verif: tells what boutique will make of the three files of a shop's folder (the
// current one by default), without changing anything. Runs the check on the real file system,
// then ends the console as the C library ends its streams.
#include "app/core_logic/console/console.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "verif/verification.hpp"

int main(int argc, char** argv) {
  const int statut = verifierBoutique(argc, argv, systemeReel());
  terminerConsole();
  return statut;
}
