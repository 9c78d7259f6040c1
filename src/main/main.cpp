// Entry point: runs the program on the console, then ends the console.
#include "app/core_logic/console/console.hpp"
#include "main/boutique.hpp"

int main() {
  // The one place that chooses the real file system and the shop: the working directory's.
  const int statut = boutique(Stockage{systemeReel(), cheminsDonnees(".")});
  terminerConsole();
  return statut;
}
