// Storage of the tables: every table of a session, the cart included, is a set of parallel
// columns of one fixed capacity sharing one index, plus a count. Entries [0, count) are valid and
// count <= capacity; what lies behind them is never read as data.
#pragma once

#include <sys/types.h>

#include <array>
#include <span>

constexpr int kCapacite = 100;

using ColonneEntiers = std::array<int, kCapacite>;
using ColonneReels = std::array<float, kCapacite>;

// What loading a table learnt of its file, which the table's save must respect: a file that
// exists but could not be read is never replaced, and what was not loaded of a file is kept.
struct SuiteChargement {
  int raisonIllisible = 0;      // errno of the open or read that failed, unless ENOENT; else 0
  off_t debutReste = -1;        // offset of the first non-blank byte not loaded, or -1: none
  bool auDelaCapacite = false;  // a complete record was found past the capacity
};

// The article catalogue of a session, as loaded from its file.
struct Catalogue {
  ColonneEntiers tRef{};  // reference of each article, above 0, unique
  ColonneReels tPoids{};  // weight of one unit, in kg
  ColonneReels tVol{};    // volume of one unit, in litres
  ColonneReels tPrix{};   // price of one unit, in euros
  int tLogArticle = 0;    // number of articles
  SuiteChargement suite;  // what the load left of the file
};

// The client table of a session, as loaded from its file.
struct TableClients {
  ColonneEntiers tNumClient{};  // number of each client, above 0
  ColonneReels tCagnotte{};     // the client's kitty, in euros
  ColonneEntiers tSus{};        // kitty status: 0 active, 1 suspended
  int tLogClient = 0;           // number of clients
  SuiteChargement suite;        // what the load left of the file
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
