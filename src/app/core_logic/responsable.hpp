// Manager-side core: the article file and the catalogue operations, the addition of clients,
// the cipher and the password file.
#pragma once

#include <span>
#include <string>

#include "app/core_logic/fichiers.hpp"
#include "app/core_logic/tables.hpp"

inline constexpr const char* kFichierArticles = "donnee/articles.txt";

// Loads "donnee/articles.txt" (records "%d %f %f %f") in file order, at most tPhysique of them.
// Returns the number loaded, or -1 with the system's report when the file cannot be opened.
int chargementArticles(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                       std::span<float> tPrix, int tPhysique);

// Returns the content of the article file for the tLogique articles, one
// "\t %d\t  %.2f\t %.2f\t %.2f\n" line each.
std::string texteArticles(std::span<const int> tRef, std::span<const float> tPoids,
                          std::span<const float> tVol, std::span<const float> tPrix, int tLogique);

// Replaces "donnee/articles.txt" by the tLogique articles, one "\t %d\t  %.2f\t %.2f\t %.2f"
// line each. Returns false, with the error text on standard error, when it was not replaced.
bool sauvegardArticles(std::span<const int> tRef, std::span<const float> tPoids,
                       std::span<const float> tVol, std::span<const float> tPrix, int tLogique,
                       const SystemeFichiers& systeme = systemeReel());
