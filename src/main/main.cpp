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
  // The C library ignores the size asked of setvbuf unless the caller gives the buffer, and
  // this one must outlive main: stdout is flushed for the last time after main has returned.
  static std::array<char, std::size_t{1} << 16> tamponSortie;
  std::setvbuf(stdout, tamponSortie.data(), _IOFBF, tamponSortie.size());
  TamponEntree tampon(STDIN_FILENO);
  std::streambuf* const tamponStandard = std::cin.rdbuf(&tampon);
  const int statut = boutique();
  std::cin.rdbuf(tamponStandard);  // std::cin outlives the buffer
  return statut;
}
