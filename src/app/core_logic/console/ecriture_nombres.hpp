// Writing numbers as printf's %d and %.2f write them, and composing a text of pieces: every
// number the program shows or saves goes through here.
#pragma once

#include <cstddef>
#include <cstring>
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

// The pieces of a composed text: texts as they stand, ints as %d, amounts as %.2f, each saying the
// most it may take (tailleMax) and writing itself at a position (ecrireMorceau). A char array is a
// text up to its first NUL, never its size: a buffer holding a short text would write its padding.
inline std::size_t tailleMax(std::string_view texte) {
  return texte.size();
}
constexpr std::size_t tailleMax(int /*valeur*/) {
  return kTailleMaxEntier;
}
constexpr std::size_t tailleMax(Montant /*montant*/) {
  return kTailleMaxMontant;
}

inline char* ecrireMorceau(char* dest, std::string_view texte) {
  std::memcpy(dest, texte.data(), texte.size());
  return dest + texte.size();
}
inline char* ecrireMorceau(char* dest, int valeur) {
  return ecrireEntier(dest, valeur);
}
inline char* ecrireMorceau(char* dest, Montant montant) {
  return ecrireMontant(dest, montant.valeur);
}

// The same pieces appended to anything with append(const char*, size_t), one by one.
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

// Appends the pieces in order to a std::string, the console's output, or any other such.
template <typename Destination, typename... Morceaux>
void composer(Destination& destination, const Morceaux&... morceaux) {
  (ajouterMorceau(destination, morceaux), ...);
}
