// Writing numbers: %d and %.2f, as printf writes them.
#include "app/core_logic/console/ecriture_nombres.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/core_logic/console/flottants_ieee.hpp"  // the exact arithmetic ecrireMontantFlottant needs

namespace {

// The digits of every number below 100, two by two.
constexpr char kPaires[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";

char* ecrirePaire(char* dest, std::uint32_t valeur) {
  std::memcpy(dest, kPaires + std::size_t{2} * valeur, 2);
  return dest + 2;
}

// The digits of a number of five digits or more: rare, so apart from the path of the others.
[[gnu::noinline]] char* ecrireNaturelLong(char* dest, std::uint32_t valeur) {
  return std::to_chars(dest, dest + kTailleMaxEntier, valeur).ptr;
}

// Writes the digits of `valeur`; returns their end. A shop's numbers are mostly below 10000: those
// go two digits at a time, without a loop, inline. With std::to_chars for every number a run takes
// 1.15 times as long on the customer workload, 1.12 on the mixed one (docs/benchmark.md).
[[gnu::always_inline]] inline char* ecrireNaturel(char* dest, std::uint32_t valeur) {
  if (valeur < 10) {
    *dest = static_cast<char>('0' + valeur);
    return dest + 1;
  }
  if (valeur < 100) {
    return ecrirePaire(dest, valeur);
  }
  if (valeur < 1000) {
    *dest = static_cast<char>('0' + valeur / 100);
    return ecrirePaire(dest + 1, valeur % 100);
  }
  if (valeur < 10000) {
    return ecrirePaire(ecrirePaire(dest, valeur / 100), valeur % 100);
  }
  return ecrireNaturelLong(dest, valeur);
}

// %.2f of a float, exactly: its value times 100 is exact in a double (24 bits times the 7 of 100),
// and adding 2^52 leaves no bit below the units, so the sum is the cents rounded to the nearest,
// ties to even, as printf rounds. Returns nullptr, writing nothing, for a value that is no float
// or of 2^31 cents or more. With the C library's %.2f alone a run takes 13.1 times as long on the
// customer workload, 7.6 on the mixed one, and peaks a fifth higher (docs/benchmark.md).
char* ecrireMontantFlottant(char* dest, double valeur) {
  const double centsExacts = std::fabs(valeur) * 100;
  if (static_cast<double>(static_cast<float>(valeur)) != valeur || !(centsExacts < 0x1p31)) {
    return nullptr;
  }
  const auto cents = static_cast<std::uint32_t>((centsExacts + 0x1p52) - 0x1p52);
  if (std::signbit(valeur) && cents != 0) {
    *dest++ = '-';
  }
  dest = ecrireNaturel(dest, cents / 100);
  *dest = '.';
  return ecrirePaire(dest + 1, cents % 100);
}

// The rest of the amounts (nan, infinities, the largest floats, doubles that are no float): the C
// library's %.2f. Apart, so that the common path keeps no buffer of its own on the stack.
[[gnu::noinline]] char* ecrireMontantGeneral(char* dest, double valeur) {
  char texte[kTailleMaxMontant];
  const int longueur = std::snprintf(texte, sizeof texte, "%.2f", valeur);
  if (std::strcmp(texte, "-0.00") == 0) {
    constexpr std::string_view kZero = "0.00";
    return std::copy(kZero.begin(), kZero.end(), dest);
  }
  std::memcpy(dest, texte, static_cast<std::size_t>(longueur));
  return dest + longueur;
}

}  // namespace

char* ecrireEntier(char* dest, int valeur) {
  auto absolu = static_cast<std::uint32_t>(valeur);
  if (valeur < 0) {
    *dest++ = '-';
    absolu = 0U - absolu;
  }
  return ecrireNaturel(dest, absolu);
}

char* ecrireMontant(char* dest, double valeur) {
  if (char* fin = ecrireMontantFlottant(dest, valeur)) {
    return fin;
  }
  return ecrireMontantGeneral(dest, valeur);
}
