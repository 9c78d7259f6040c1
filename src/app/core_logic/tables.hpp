// The tables of a session, the cart included: parallel columns of one fixed capacity sharing one
// index, and a count. Entries [0, count) are valid, count <= capacity; nothing past them is read.
#pragma once

#include <array>
#include <cstddef>

constexpr int kCapacite = 100;

using ColonneEntiers = std::array<int, kCapacite>;
using ColonneReels = std::array<float, kCapacite>;

// The article catalogue of a session, as loaded from its file.
struct Catalogue {
  ColonneEntiers tRef{};  // reference of each article
  ColonneReels tPoids{};  // weight of one unit, in kg
  ColonneReels tVol{};    // volume of one unit, in litres
  ColonneReels tPrix{};   // price of one unit, in euros
  int tLogArticle = 0;    // number of articles
};

// The client table of a session, as loaded from its file.
struct TableClients {
  ColonneEntiers tNumClient{};  // number of each client
  ColonneReels tCagnotte{};     // the client's kitty, in euros
  ColonneEntiers tSus{};        // kitty status: 0 active, 1 suspended
  int tLogClient = 0;           // number of clients
};

// Removes entry `index` from every column, the later entries moved down one place in order.
// REQUIRES: 0 <= index < tLogique, and the columns are all of one table.
template <typename... Colonnes>
void retirerEntree(int index, int& tLogique, Colonnes&... colonnes) {
  for (int i = index; i + 1 < tLogique; ++i) {
    ((colonnes[static_cast<std::size_t>(i)] = colonnes[static_cast<std::size_t>(i) + 1]), ...);
  }
  --tLogique;
}
