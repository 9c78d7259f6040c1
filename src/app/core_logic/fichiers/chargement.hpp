// The load of a table file, which both tables share, and what it has to say.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <span>
#include <string>

#include "app/core_logic/fichiers/fichiers.hpp"
#include "app/core_logic/fichiers/lecteur_champs.hpp"
#include "app/core_logic/fichiers/reste_du_fichier.hpp"

// What a load came to.
struct RapportChargement {
  int nombre = 0;                 // records stored; -1 when the file could not be opened
  int erreur = 0;                 // errno of the failed open, or of a read that failed after it
  bool auDelaCapacite = false;    // a complete record lay past the capacity
  off_t debutReste = -1;          // offset of the first byte not loaded, blanks skipped; -1: none
  LecteurChamps::Position arret;  // when debutReste >= 0: where and why the load stopped
};

// Writes what a load has to say (the system's report for "fopen" when the file did not open,
// "Tableau plein" when a record lay past the capacity); returns the number of records, or -1.
int rapporterChargement(const RapportChargement& rapport);

// Loads a table file in file order, writing nothing: `lire` reads a record (false when a field does
// not read), `ranger` stores it at an index, up to the end, a record that does not read or a whole
// one past tPhysique. `reste`, if given, receives what the save keeps (refused for good when the
// file is there but not read whole), `debuts` each record's offset.
// REQUIRES: `debuts` empty or of tPhysique entries at least.
template <typename Lire, typename Ranger>
RapportChargement chargerTable(const std::string& chemin, int tPhysique,
                               const SystemeFichiers& systeme, Lire lire, Ranger ranger,
                               ResteDuFichier* reste, std::span<off_t> debuts = {}) {
  RapportChargement rapport;
  LecteurChamps champs(chemin.c_str(), systeme);
  if (!champs.ouvert()) {
    rapport.nombre = -1;
    rapport.erreur = champs.erreurOuverture();
  } else {
    champs.sauterMarqueOrdreOctets();
    off_t debut = 0;
    while (champs.prochainNonBlanc(debut)) {
      const bool enregistrementLu = lire(champs);
      if (!enregistrementLu || rapport.nombre == tPhysique) {
        rapport.debutReste = debut;
        rapport.auDelaCapacite = enregistrementLu;
        rapport.arret = enregistrementLu ? LecteurChamps::Position{debut} : champs.position();
        break;
      }
      if (!debuts.empty()) {
        debuts[static_cast<std::size_t>(rapport.nombre)] = debut;
      }
      ranger(rapport.nombre);
      ++rapport.nombre;
    }
    rapport.erreur = champs.erreurLecture();
  }
  if (reste != nullptr) {
    // A file that is there but not known whole must not be replaced by what was loaded.
    if (rapport.erreur != 0 && rapport.erreur != ENOENT) {
      *reste = ResteDuFichier::refuse(rapport.erreur);
    } else if (rapport.debutReste >= 0) {
      *reste = ResteDuFichier::garder(champs.cederFichier(), rapport.debutReste, systeme);
    } else {
      *reste = ResteDuFichier{};
    }
  }
  return rapport;
}
