// Writing numbers as printf's %d and %.2f write them, and composing a text of pieces: every
// number the program shows or saves goes through here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Room for the text of any int, and of any double written with two decimals.
inline constexpr std::size_t kTailleMaxEntier = 12;
inline constexpr std::size_t kTailleMaxMontant = 320;

// Writes `valeur` as %d does at `dest`; returns the end of what was written.
char* ecrireEntier(char* dest, int valeur);

// Writes `valeur` as %.2f does at `dest`, except that a value that rounds to zero is "0.00",
// never "-0.00". Returns the end of what was written. Every %.2f of the program goes through it.
char* ecrireMontant(char* dest, double valeur);

// An amount to be written with two decimals, as a piece of a composed text.
struct Montant {
  double valeur;
};

// The pieces of a composed text: texts as they stand, ints as %d, amounts as %.2f.
template <typename Destination>
void ajouterMorceau(Destination& destination, std::string_view texte) {
  destination.append(texte.data(), texte.size());
}
template <typename Destination>
void ajouterMorceau(Destination& destination, int valeur) {
  char texte[kTailleMaxEntier];
  destination.append(texte, static_cast<std::size_t>(ecrireEntier(texte, valeur) - texte));
}
template <typename Destination>
void ajouterMorceau(Destination& destination, Montant montant) {
  char texte[kTailleMaxMontant];
  destination.append(texte, static_cast<std::size_t>(ecrireMontant(texte, montant.valeur) - texte));
}

// A float or a double is written as an amount or not at all: never turned into an int.
template <typename Destination>
void ajouterMorceau(Destination& destination, double valeur) = delete;

// Appends the pieces in order to anything with append(const char*, size_t), a std::string or
// the console's output.
template <typename Destination, typename... Morceaux>
void composer(Destination& destination, const Morceaux&... morceaux) {
  (ajouterMorceau(destination, morceaux), ...);
}
