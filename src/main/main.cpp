// Entry point: sets up the console's buffers and runs the program.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <iostream>

#include "app/core_logic/console.hpp"
#include "main/boutique.hpp"

int main() {
  // Standard output goes out in large blocks; the input buffer flushes it before every wait.
  constexpr std::size_t kTailleSortie = std::size_t{1} << 18;
  std::setvbuf(stdout, nullptr, _IOFBF, kTailleSortie);
  TamponEntree tampon(STDIN_FILENO);
  std::streambuf* const tamponStandard = std::cin.rdbuf(&tampon);
  const int statut = boutique();
  std::cin.rdbuf(tamponStandard);  // std::cin outlives the buffer
  return statut;
}
