// Entry point: sets up the console's buffers and runs the program.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <iostream>

#include "app/core_logic/console.hpp"
#include "main/boutique.hpp"

int main() {
  // Standard output goes out in large blocks; the input buffer flushes it before every wait.
  // Static: stdio still flushes it at exit, after main has returned.
  static std::array<char, std::size_t{1} << 18> tamponSortie;
  std::setvbuf(stdout, tamponSortie.data(), _IOFBF, tamponSortie.size());
  TamponEntree tampon(STDIN_FILENO);
  std::streambuf* const tamponStandard = std::cin.rdbuf(&tampon);
  const int statut = boutique();
  std::cin.rdbuf(tamponStandard);  // std::cin outlives the buffer
  return statut;
}
