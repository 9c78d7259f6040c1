// Storage of the tables: every table of a session, the cart included, is a set of parallel
// columns of one fixed capacity sharing one index, plus a count. Entries [0, count) are valid and
// count <= capacity; what lies behind them is never read as data.
#pragma once

#include <array>
#include <span>

constexpr int kCapacite = 100;

using ColonneEntiers = std::array<int, kCapacite>;
using ColonneReels = std::array<float, kCapacite>;

// Removes entry `index` of a column of tLogique entries, moving every later entry down one place
// so that the order survives. The caller removes the entry from every column of its table, then
// lowers the count. REQUIRES: 0 <= index < tLogique.
template <typename T>
void retirerEntree(std::span<T> colonne, int index, int tLogique) {
  for (int i = index; i + 1 < tLogique; ++i) {
    colonne[i] = colonne[i + 1];
  }
}
