// Writing numbers: %d and %.2f, as printf writes them.
#include "app/core_logic/ecriture_nombres.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 Naturel128;  // the units of any float below 2^128

// Writes the digits of `valeur` at `dest`; returns their end.
template <typename Entier>
char* ecrireChiffres(char* dest, Entier valeur) {
  char chiffres[40];
  char* debut = chiffres + sizeof chiffres;
  do {
    *--debut = static_cast<char>('0' + static_cast<int>(valeur % 10));
    valeur /= 10;
  } while (valeur != 0);
  const auto nombre = static_cast<std::size_t>(chiffres + sizeof chiffres - debut);
  std::memcpy(dest, debut, nombre);
  return dest + nombre;
}

char* ecrireTexte(char* dest, std::string_view texte) {
  std::memcpy(dest, texte.data(), texte.size());
  return dest + texte.size();
}

// %.2f of a float, exactly, by integer arithmetic: a float is m x 2^e with m below 2^24, so its
// value in cents, rounded half to even as printf rounds, is found without any decimal expansion.
// Returns nullptr, having written nothing, for a value that is no finite float.
char* ecrireMontantFlottant(char* dest, double valeur) {
  const auto flottant = static_cast<float>(valeur);
  if (static_cast<double>(flottant) != valeur) {
    return nullptr;  // nan, or a double that is not a float
  }
  std::uint32_t bits = 0;
  std::memcpy(&bits, &flottant, sizeof bits);
  const bool negatif = (bits >> 31) != 0;
  const int champExposant = static_cast<int>((bits >> 23) & 0xFF);
  if (champExposant == 0xFF) {
    return nullptr;  // an infinity
  }
  const std::uint32_t mantisse =
      (bits & 0x7FFFFF) | (champExposant == 0 ? 0 : std::uint32_t{1} << 23);
  const int exposant = (champExposant == 0 ? 1 : champExposant) - 150;

  Naturel128 unites = 0;
  std::uint64_t centimes = 0;
  if (exposant >= 0) {
    unites = static_cast<Naturel128>(mantisse) << exposant;
  } else if (-exposant < 40) {  // otherwise below half a cent: 100 x m < 2^31
    const int decalage = -exposant;
    const std::uint64_t cents = std::uint64_t{100} * mantisse;
    std::uint64_t arrondi = cents >> decalage;
    const std::uint64_t reste = cents & ((std::uint64_t{1} << decalage) - 1);
    const std::uint64_t moitie = std::uint64_t{1} << (decalage - 1);
    if (reste > moitie || (reste == moitie && (arrondi & 1) != 0)) {
      ++arrondi;
    }
    unites = arrondi / 100;
    centimes = arrondi % 100;
  }
  if (negatif && (unites != 0 || centimes != 0)) {
    *dest++ = '-';
  }
  dest = ecrireChiffres(dest, unites);
  *dest++ = '.';
  *dest++ = static_cast<char>('0' + centimes / 10);
  *dest++ = static_cast<char>('0' + centimes % 10);
  return dest;
}

}  // namespace

char* ecrireEntier(char* dest, int valeur) {
  auto absolu = static_cast<unsigned int>(valeur);
  if (valeur < 0) {
    *dest++ = '-';
    absolu = 0U - absolu;
  }
  return ecrireChiffres(dest, absolu);
}

char* ecrireMontant(char* dest, double valeur) {
  if (char* fin = ecrireMontantFlottant(dest, valeur)) {
    return fin;
  }
  // The rare rest (nan, infinities, doubles that are no float) takes the C library's path.
  char texte[kTailleMaxMontant];
  const int longueur = std::snprintf(texte, sizeof texte, "%.2f", valeur);
  if (std::strcmp(texte, "-0.00") == 0) {
    return ecrireTexte(dest, "0.00");
  }
  std::memcpy(dest, texte, static_cast<std::size_t>(longueur));
  return dest + longueur;
}
