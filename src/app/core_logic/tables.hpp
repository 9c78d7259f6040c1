// Storage of the tables: every table of a session, the cart included, is a set of parallel
// columns of one fixed capacity sharing one index, plus a count. Entries [0, count) are valid and
// count <= capacity; what lies behind them is never read as data.
#pragma once

#include <array>
#include <span>

constexpr int kCapacite = 100;

using ColonneEntiers = std::array<int, kCapacite>;
using ColonneReels = std::array<float, kCapacite>;
