// What the save of a table keeps of the file the table was loaded from. The loaded records are
// replaced by the table as it then stands; what followed them (a record that did not read, the
// records past the capacity) is written after it exactly as it stood at the load, whatever
// another program did to the file since. A session owns one beside each table, from its load to
// its save.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

#include "app/core_logic/fichiers/fichiers.hpp"

// Where and why a load stopped before the end of its file, for a report of it (boutique-verif):
// the offset of the field that did not read, or of the complete record past the capacity; how
// many fields of that record read whole; whether the file ended before the field.
struct ArretDuChargement {
  off_t champ = -1;
  int champsLus = 0;
  bool finDuFichier = false;
};

struct ResteDuFichier {
  // Where the bytes of the rest are kept until the save.
  enum class Garde {
    aucune,      // no rest: the load read the file to its end
    enMemoire,   // a small rest, held in `octets`
    copie,       // a large rest, copied at the load into `fichier`, an unnamed file of its own
    original,    // a large rest that could not be copied: `fichier` is the loaded file itself
    impossible,  // the file is no regular file (a device, a pipe): its rest may never end
  };

  // Set before a load that no save follows (the customer's catalogue, a check of the files): the
  // rest is then found, but neither read nor copied.
  bool sansSauvegarde = false;

  int raisonIllisible = 0;      // errno of the open or read that failed, unless ENOENT; else 0
  bool auDelaCapacite = false;  // a complete record was found past the capacity
  off_t debut = -1;  // offset in the loaded file of the first non-blank byte not loaded; -1: none
  ArretDuChargement arret{};  // when debut >= 0: where and why the load stopped
  Garde garde = Garde::aucune;
  std::string octets{};        // enMemoire: the rest's bytes
  DescripteurGarde fichier{};  // copie: the copy, from offset 0; original: the file, from `debut`
  off_t fin = 0;               // the loaded file's size at the load: the rest ends there
  timespec modification{};     // original: the file's modification time at the load

  // Whether the file exists but its records are not all known: every save of it is refused, as
  // the table the session holds would replace records it never saw.
  bool illisible() const {
    return raisonIllisible != 0;
  }
};

// Keeps in `reste` the rest of the loaded file `fichier`, the data file `chemin`, from
// reste.debut to its end: in memory when it is small, else in a private copy beside `chemin`,
// else by keeping the file open. A read that fails makes the file illisible. `fichier` is closed
// here unless the rest keeps it. REQUIRES: reste.debut >= 0.
void garderReste(ResteDuFichier& reste, DescripteurGarde fichier, const std::string& chemin,
                 const SystemeFichiers& systeme);

// Why a save must be refused because of what the load left, as an errno; 0 when it may go on.
// The file illisible: the load's reason. No regular file: EINVAL, as for any save over it. A rest
// kept by the loaded file itself, which has changed since (its size or modification time): ESTALE.
int refusDuReste(const ResteDuFichier& reste, const SystemeFichiers& systeme);

// What the save writes after the table.
ResteACopier aCopier(const ResteDuFichier& reste);
