// Manager screens and session loop, and the two table listings (the catalogue listing also
// serves the customer).
#pragma once

#include <span>

#include "app/core_logic/tables.hpp"

// Prints the catalogue's tLogique articles under its two heading lines.
void affichArticles(std::span<const int> tRef, std::span<const float> tPoids,
                    std::span<const float> tVol, std::span<const float> tPrix, int tLogique);

// Prints the tLogique clients between the heading lines and the closing line.
void affichClients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                   std::span<const int> tSus, int tLogique);
