// Reading a data file's fields one after the other, as fscanf reads them, from a stream: a file
// of any size, or one that never ends, costs a block of memory and is read only as far as its
// fields are used.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <string>

#include "app/core_logic/flux_descripteur.hpp"

class LecteurChamps {
 public:
  // Opens `chemin` for reading. When that fails, ouvert() is false and errno tells why.
  explicit LecteurChamps(const char* chemin);
  ~LecteurChamps();
  LecteurChamps(const LecteurChamps&) = delete;
  LecteurChamps& operator=(const LecteurChamps&) = delete;

  bool ouvert() const {
    return descripteur_ >= 0;
  }

  // Each skips the whitespace before its field, then takes what %d or %f takes. Returns false at
  // the end of the file or on text that is not such a number.
  bool entier(int& valeur);
  bool reel(float& valeur);

  // A word (%s) of at most `tailleMax` bytes; a longer word's rest stays unread. False at the end.
  bool mot(std::string& valeur, std::size_t tailleMax);

  // Skips whitespace and returns the offset in the file of the byte that ends it.
  off_t positionApresBlancs();

 private:
  static constexpr std::size_t kTailleBloc = 8192;

  int descripteur_;
  std::array<char, kTailleBloc> tampon_;
  FluxDescripteur flux_;
};
