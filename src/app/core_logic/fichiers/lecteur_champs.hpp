// A data file's fields read as fscanf reads them, from a stream: a file of any size, or one that
// never ends, costs a block of memory and is read only as far as its fields are used.
#pragma once

#include <sys/types.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

#include "app/core_logic/console/flux_descripteur.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"

class LecteurChamps {
 public:
  // Opens `chemin` once standard output is written out: the open may wait (a FIFO), and what the
  // user was told must be on screen by then. On failure ouvert() is false.
  LecteurChamps(const char* chemin, const SystemeFichiers& systeme);
  ~LecteurChamps() = default;
  LecteurChamps(const LecteurChamps&) = delete;
  LecteurChamps& operator=(const LecteurChamps&) = delete;

  bool ouvert() const {
    return fichier_.descripteur() >= 0;
  }

  // errno of the open, when it failed; 0 when the file is open.
  int erreurOuverture() const {
    return erreurOuverture_;
  }

  // Each skips whitespace, then takes what %d or %f takes; false at the end or on no such number.
  bool entier(int& valeur);
  bool reel(float& valeur);

  // A word (%s) of at most `tailleMax` bytes; a longer word's rest stays unread. False at the end.
  bool mot(std::string& valeur, std::size_t tailleMax);

  // Skips whitespace; false at the end, else `debut` is where the next field or record starts.
  bool prochainNonBlanc(off_t& debut);

  // Where the reading stands in the record begun by the last prochainNonBlanc, for boutique-verif's
  // report of where a load stopped: the field read last, the fields read whole, the file's end.
  struct Position {
    off_t champ = -1;
    int champsLus = 0;
    bool finDuFichier = false;
  };
  const Position& position() const {
    return position_;
  }

  // errno of a read that failed after the open, which ended the file there; 0 when none did. A
  // folder in a file's place reads as an empty file, as the C library's streams read it: its
  // save fails, and succeeds once the folder is moved away.
  int erreurLecture() const {
    return flux_.erreurLecture() == EISDIR ? 0 : flux_.erreurLecture();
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
  int erreurOuverture_ = 0;
  DescripteurGarde fichier_;
  std::array<char, kTailleBloc> tampon_;
  FluxDescripteur flux_;
};
