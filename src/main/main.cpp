// Entry point: runs the program on the console, then ends the console as the C library ends its
// streams at exit.
#include "app/core_logic/console.hpp"
#include "main/boutique.hpp"

int main() {
  const int statut = boutique();
  terminerConsole();
  return statut;
}
