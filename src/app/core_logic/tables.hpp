// Storage of the tables: every table of a session, the cart included, is a set of parallel
// columns of one fixed capacity sharing one index, plus a count. Entries [0, count) are valid and
// count <= capacity; what lies behind them is never read as data.
#pragma once

#include <sys/types.h>

#include <array>
#include <ctime>
#include <span>

#include "app/core_logic/fichiers.hpp"

constexpr int kCapacite = 100;

using ColonneEntiers = std::array<int, kCapacite>;
using ColonneReels = std::array<float, kCapacite>;

// What the save of a table must keep of its file, as the load found it: a file that exists but
// could not be read stays whole, and what was not loaded of it follows the saved records, as it
// stood at the load. The file stays open from the load to the save when there is such a rest, so
// that a file replaced meanwhile (an editor's save) does not lend its bytes; a file changed in
// place meanwhile (its size or modification time) makes the rest untrustworthy.
struct ResteDuFichier {
  int raisonIllisible = 0;      // errno of the open or read that failed, unless ENOENT; else 0
  off_t debut = -1;             // offset of the first non-blank byte not loaded, or -1: none
  bool auDelaCapacite = false;  // a complete record was found past the capacity
  DescripteurGarde fichier;     // the file, open from the load while there is a rest
  off_t taille = 0;             // its size when the rest was found, in bytes
  timespec modification{};      // its modification time then

  // What the save copies after the records.
  ResteACopier aCopier() const {
    return {debut < 0 ? -1 : fichier.descripteur(), debut};
  }
};

// The article catalogue of a session, as loaded from its file.
struct Catalogue {
  ColonneEntiers tRef{};  // reference of each article, above 0, unique
  ColonneReels tPoids{};  // weight of one unit, in kg
  ColonneReels tVol{};    // volume of one unit, in litres
  ColonneReels tPrix{};   // price of one unit, in euros
  int tLogArticle = 0;    // number of articles
  ResteDuFichier reste;   // what the save must keep of the file
};

// The client table of a session, as loaded from its file.
struct TableClients {
  ColonneEntiers tNumClient{};  // number of each client, above 0
  ColonneReels tCagnotte{};     // the client's kitty, in euros
  ColonneEntiers tSus{};        // kitty status: 0 active, 1 suspended
  int tLogClient = 0;           // number of clients
  ResteDuFichier reste;         // what the save must keep of the file
};

// Removes entry `index` of a column of tLogique entries, moving every later entry down one place
// so that the order survives. The caller removes the entry from every column of its table, then
// lowers the count. REQUIRES: 0 <= index < tLogique.
template <typename T>
void retirerEntree(std::span<T> colonne, int index, int tLogique) {
  for (int i = index; i + 1 < tLogique; ++i) {
    colonne[i] = colonne[i + 1];
  }
}
