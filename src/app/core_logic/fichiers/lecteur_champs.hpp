// Reading a data file's fields one after the other, as fscanf reads them, from a stream: a file
// of any size, or one that never ends, costs a block of memory and is read only as far as its
// fields are used.
#pragma once

#include <sys/types.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "app/core_logic/console/console.hpp"
#include "app/core_logic/console/flux_descripteur.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "app/core_logic/fichiers/reste_du_fichier.hpp"

class LecteurChamps {
 public:
  // Opens `chemin` for reading through `systeme`. When that fails, ouvert() is false and errno
  // tells why.
  LecteurChamps(const char* chemin, const SystemeFichiers& systeme);
  ~LecteurChamps() = default;
  LecteurChamps(const LecteurChamps&) = delete;
  LecteurChamps& operator=(const LecteurChamps&) = delete;

  bool ouvert() const {
    return fichier_.descripteur() >= 0;
  }

  // Each skips the whitespace before its field, then takes what %d or %f takes. Returns false at
  // the end of the file or on text that is not such a number.
  bool entier(int& valeur);
  bool reel(float& valeur);

  // A word (%s) of at most `tailleMax` bytes; a longer word's rest stays unread. False at the end.
  bool mot(std::string& valeur, std::size_t tailleMax);

  // Skips whitespace; returns false at the end of the file, else stores in `debut` the offset of
  // the byte that ends the whitespace, where the next field or record starts.
  bool prochainNonBlanc(off_t& debut);

  // Where the reading stands in the record begun by the last prochainNonBlanc: the first byte of
  // the field read last, how many of the record's fields read whole, whether the file ended
  // before that field. A report of where a load stopped needs it (boutique-verif).
  struct Position {
    off_t champ = -1;
    int champsLus = 0;
    bool finDuFichier = false;
  };
  const Position& position() const {
    return position_;
  }

  // errno of a read that failed after the open, which ended the file there; 0 when none did.
  int erreurLecture() const {
    return flux_.erreurLecture();
  }

  // At the start of the file, takes a UTF-8 byte-order mark when the file starts with one.
  void sauterMarqueOrdreOctets();

  // Hands the open file over, once its fields are read: the reader reads nothing more.
  DescripteurGarde cederFichier() {
    return std::move(fichier_);
  }

 private:
  static constexpr std::size_t kTailleBloc = 8192;

  // Skips the blanks before a field and notes where it starts.
  FluxOctets& auChamp();
  // Counts a field read whole; returns `lu`.
  bool compter(bool lu);

  Position position_;
  DescripteurGarde fichier_;
  std::array<char, kTailleBloc> tampon_;
  FluxDescripteur flux_;
};

// Writes what the load of a table has to say, as both loaders do: the system's report for
// "fopen" when nombre is -1 (errno still set by the open), "Tableau plein" when a record lay
// past the capacity. Returns nombre.
int rapporterChargement(int nombre, const ResteDuFichier& reste);

// Loads a table file through `systeme`, in file order: `lire` reads one record's fields from the
// reader (false when they cannot all be read), `ranger` stores the record just read at an index.
// Stops at the end, at the first record that cannot be read, or at a complete record past
// tPhysique; `reste` receives what the save must keep of the file (unless reste.sansSauvegarde:
// then only where the rest starts). What standard output holds is written out first: opening a
// file may wait (a FIFO), and what the user was told must be on screen by then. When `debuts` is
// given (a check of the files), it receives the offset of each record stored. Returns the number
// of records stored, or -1 with errno set when the file cannot be opened.
// REQUIRES: `debuts` empty or of tPhysique entries at least.
template <typename Lire, typename Ranger>
int chargerTable(const std::string& chemin, int tPhysique, ResteDuFichier& reste,
                 const SystemeFichiers& systeme, Lire lire, Ranger ranger,
                 std::span<off_t> debuts = {}) {
  reste = ResteDuFichier{.sansSauvegarde = reste.sansSauvegarde};
  viderSortie();
  LecteurChamps champs(chemin.c_str(), systeme);
  if (!champs.ouvert()) {
    reste.raisonIllisible = errno == ENOENT ? 0 : errno;
    return -1;
  }
  champs.sauterMarqueOrdreOctets();
  int nombre = 0;
  off_t debut = 0;
  while (champs.prochainNonBlanc(debut)) {
    const bool enregistrementLu = lire(champs);
    if (!enregistrementLu || nombre == tPhysique) {
      reste.debut = debut;
      reste.auDelaCapacite = enregistrementLu;
      reste.arret = {enregistrementLu ? debut : champs.position().champ,
                     enregistrementLu ? 0 : champs.position().champsLus,
                     champs.position().finDuFichier};
      break;
    }
    if (!debuts.empty()) {
      debuts[static_cast<std::size_t>(nombre)] = debut;
    }
    ranger(nombre);
    ++nombre;
  }
  // What a failed read hid is not known: the file must not be replaced by what was loaded.
  reste.raisonIllisible = champs.erreurLecture();
  if (reste.debut >= 0 && !reste.illisible() && !reste.sansSauvegarde) {
    garderReste(reste, champs.cederFichier(), chemin, systeme);
  }
  return nombre;
}
