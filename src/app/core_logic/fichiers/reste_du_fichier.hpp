// What the save of a table keeps of its file: what followed the loaded records (a record that did
// not read, those past the capacity), written after the table as it stood at the load.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "app/core_logic/fichiers/fichiers.hpp"

class ResteDuFichier {
 public:
  // Nothing follows the table: its file was read to its end, or was not there.
  ResteDuFichier() = default;

  // A file whose saves are all refused, for good, with `raison` (an errno): one the load could
  // not read (what the failed read hid is not known), or one that is no regular file.
  static ResteDuFichier refuse(int raison);

  // Keeps the rest of `fichier` from `debut` on: up to 64 KiB in memory, else in `fichier` kept
  // open with the rest's length and checksum, writing nothing. A failed read refuses it for good.
  static ResteDuFichier garder(DescripteurGarde fichier, off_t debut,
                               const SystemeFichiers& systeme);

  // Why every save of the file is refused, for good, as an errno; 0 when a save may go on.
  // ESTALE once a save found the loaded file no longer holding the rest's bytes.
  int refus() const {
    return refus_;
  }

  // Writes the rest, as it stood at the load, into the open file `destination`. Returns 0, or the
  // reason it could not: ESTALE, and refus() from then on, when the loaded file no longer holds
  // those bytes (cut short, changed in place). REQUIRES: refus() == 0.
  int ecrireDans(int destination, const SystemeFichiers& systeme);

 private:
  std::string octets_;        // a small rest
  DescripteurGarde fichier_;  // a large one: the loaded file itself, open since the load
  off_t debut_ = 0;           // where the large rest starts in fichier_
  off_t longueur_ = 0;        // its length at the load
  std::uint64_t somme_ = 0;   // the checksum of its bytes at the load
  int refus_ = 0;
};
