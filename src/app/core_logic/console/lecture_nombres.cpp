// scanf's conversions over a stream of bytes. A decimal takes the bytes glibc's scanf takes ("2e"
// is taken, a bare "0x" is no number), giving back only the byte looked at: a failed read leaves
// the byte that ended it, and its newline, in the stream. What can change the value is kept and
// converted by the C library, to the value scanf gives at any length.
#include "app/core_logic/console/lecture_nombres.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#include "app/core_logic/console/ecriture_nombres.hpp"
#include "app/core_logic/console/flottants_ieee.hpp"  // the exact arithmetic valeurDirecte needs

namespace {

bool estChiffre(int c) {
  return c >= '0' && c <= '9';
}

int enMinuscule(int c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

int valeurHexa(int c) {
  if (estChiffre(c)) {
    return c - '0';
  }
  const int minuscule = enMinuscule(c);
  return minuscule >= 'a' && minuscule <= 'f' ? minuscule - 'a' + 10 : -1;
}

bool prendreLettre(FluxOctets& flux, char attendu) {
  if (enMinuscule(flux.regarder()) != attendu) {
    return false;
  }
  flux.prendre();
  return true;
}

bool prendreMot(FluxOctets& flux, const char* lettres) {
  for (; *lettres != '\0'; ++lettres) {
    if (!prendreLettre(flux, *lettres)) {
      return false;
    }
  }
  return true;
}

// Significant digits kept of a mantissa. The halfway points between doubles, where rounding
// turns, have at most 767 significant decimal digits and 15 hexadecimal ones; past the bound
// the digits only matter by being zero or not, which one digit standing for them preserves.
constexpr std::size_t kChiffresDecimaux = 800;
constexpr std::size_t kChiffresHexa = 40;

// Beyond these exponents every kept mantissa overflows or vanishes, in any precision.
constexpr std::int64_t kExposantBorne = 100000;
constexpr std::int64_t kExposantSature = 1000000000000;

// What the bytes of a decimal number say, reduced to what its value depends on.
struct NombreLu {
  enum class Genre { fini, pasUnNombre, infini };
  Genre genre = Genre::fini;
  bool negatif = false;
  bool hexa = false;
  bool pointPris = false;
  bool chiffreDansMantisse = false;
  bool lettreExposantPrise = false;  // an exponent letter was taken, digits after it or not
  // The significant digits, as text, nombreChiffres of them; left uncleared at each number.
  std::array<char, kChiffresDecimaux + 1> chiffres;
  std::size_t nombreChiffres = 0;
  bool chiffreNonNulPerdu = false;
  // Digits before the point (from the first significant one) less zeros after the point that
  // precede the first significant digit: the position of the point in the kept digits.
  std::int64_t positionPoint = 0;
  bool exposantEcrit = false;  // an exponent letter followed by at least one digit
  bool exposantNegatif = false;
  std::int64_t exposant = 0;  // saturated at kExposantSature
};

void ajouterChiffreMantisse(NombreLu& nombre, int chiffre, char texte) {
  nombre.chiffreDansMantisse = true;
  if (nombre.nombreChiffres == 0 && chiffre == 0) {
    if (nombre.pointPris) {
      --nombre.positionPoint;
    }
    return;  // a leading zero
  }
  const std::size_t borne = nombre.hexa ? kChiffresHexa : kChiffresDecimaux;
  if (nombre.nombreChiffres < borne) {
    nombre.chiffres[nombre.nombreChiffres++] = texte;
  } else if (chiffre != 0) {
    nombre.chiffreNonNulPerdu = true;
  }
  if (!nombre.pointPris) {
    ++nombre.positionPoint;
  }
}

void ajouterChiffreExposant(NombreLu& nombre, int chiffre) {
  nombre.exposantEcrit = true;
  if (nombre.exposant < kExposantSature) {
    nombre.exposant = nombre.exposant * 10 + chiffre;
  }
}

// The mantissa and exponent of a number, byte by byte, as scanf's loop takes them.
void lireMantisseEtExposant(FluxOctets& flux, NombreLu& nombre) {
  const int lettreExposant = nombre.hexa ? int{'p'} : int{'e'};
  bool exposantPris = false;
  int dernier = 0;  // the last byte taken, the exponent letter in lower case
  bool chiffrePris = nombre.chiffreDansMantisse;
  for (int c = flux.regarder();; c = flux.regarder()) {
    if (estChiffre(c) && exposantPris) {
      ajouterChiffreExposant(nombre, c - '0');
    } else if (!exposantPris && (estChiffre(c) || (nombre.hexa && valeurHexa(c) >= 0))) {
      ajouterChiffreMantisse(nombre, valeurHexa(c), static_cast<char>(c));
      chiffrePris = true;
    } else if (exposantPris && dernier == lettreExposant && (c == '-' || c == '+')) {
      nombre.exposantNegatif = c == '-';
    } else if (chiffrePris && !exposantPris && enMinuscule(c) == lettreExposant) {
      exposantPris = true;
      nombre.lettreExposantPrise = true;
      c = lettreExposant;
    } else if (!nombre.pointPris && !exposantPris && c == '.') {
      nombre.pointPris = true;
    } else {
      return;  // the byte that ends the number stays in the stream
    }
    dernier = c;
    flux.prendre();
  }
}

// Whether the digits taken so far, decimal alone, are followed by a decimal comma and a digit.
bool virguleDecimaleSuit(FluxOctets& flux, const NombreLu& nombre) {
  return !nombre.hexa && !nombre.pointPris && !nombre.lettreExposantPrise &&
         nombre.chiffreDansMantisse && flux.regarder() == ',' && estChiffre(flux.regarderApres());
}

void lireDecimalesApresVirgule(FluxOctets& flux, NombreLu& nombre) {
  flux.prendre();
  nombre.pointPris = true;
  for (int c = flux.regarder(); estChiffre(c); c = flux.regarder()) {
    ajouterChiffreMantisse(nombre, c - '0', static_cast<char>(c));
    flux.prendre();
  }
}

// Takes a decimal's bytes as %f and %lf do, a decimal comma too if `virgule`; echouee for none.
Conversion lireDecimal(FluxOctets& flux, NombreLu& nombre, bool virgule) {
  sauterBlancs(flux);  // at the end of the stream no byte is a number's: the read fails below
  int c = flux.regarder();
  if (c == '-' || c == '+') {
    nombre.negatif = c == '-';
    flux.prendre();
    c = flux.regarder();
  }
  const int minuscule = enMinuscule(c);
  if (minuscule == 'n') {
    nombre.genre = NombreLu::Genre::pasUnNombre;
    return prendreMot(flux, "nan") ? Conversion::reussie : Conversion::echouee;
  }
  if (minuscule == 'i') {
    nombre.genre = NombreLu::Genre::infini;
    if (!prendreMot(flux, "inf")) {
      return Conversion::echouee;
    }
    if (enMinuscule(flux.regarder()) == 'i') {
      return prendreMot(flux, "inity") ? Conversion::reussie : Conversion::echouee;
    }
    return Conversion::reussie;
  }
  if (c == '0') {
    flux.prendre();
    if (enMinuscule(flux.regarder()) == 'x') {
      flux.prendre();
      nombre.hexa = true;
    } else {
      nombre.chiffreDansMantisse = true;
    }
  }
  lireMantisseEtExposant(flux, nombre);
  if (virgule && virguleDecimaleSuit(flux, nombre)) {
    lireDecimalesApresVirgule(flux, nombre);
  }
  if (nombre.chiffreDansMantisse) {
    return Conversion::reussie;
  }
  // "0x" alone is no number; "0x." is zero, as the C library reads it.
  return nombre.hexa && nombre.pointPris ? Conversion::reussie : Conversion::echouee;
}

std::int64_t exposantEcrit(const NombreLu& nombre) {
  if (!nombre.exposantEcrit) {
    return 0;
  }
  return nombre.exposantNegatif ? -nombre.exposant : nombre.exposant;
}

char* ecrireTexte(char* dest, std::string_view texte) {
  std::memcpy(dest, texte.data(), texte.size());
  return dest + texte.size();
}

constexpr std::size_t kTailleTexteCourt = kChiffresDecimaux + 40;

// Writes the number, NUL-terminated, as a short text the C library converts to the same value:
// 0.DIGITS x 10^e, or 0x0.DIGITS x 2^e (a hexadecimal digit is four binary places).
// REQUIRES: `texte` has room for kTailleTexteCourt bytes.
void ecrireTexteCourt(const NombreLu& nombre, char* texte) {
  char* fin = nombre.negatif ? ecrireTexte(texte, "-") : texte;
  if (nombre.genre != NombreLu::Genre::fini || nombre.nombreChiffres == 0) {
    const bool nan = nombre.genre == NombreLu::Genre::pasUnNombre;
    fin = ecrireTexte(fin, nan ? "nan" : nombre.genre == NombreLu::Genre::infini ? "inf" : "0");
    *fin = '\0';
    return;
  }
  std::int64_t exposant = exposantEcrit(nombre);
  exposant += nombre.hexa ? 4 * nombre.positionPoint : nombre.positionPoint;
  exposant = std::clamp(exposant, -kExposantBorne, kExposantBorne);
  fin = ecrireTexte(fin, nombre.hexa ? "0x0." : "0.");
  fin = ecrireTexte(fin, std::string_view(nombre.chiffres.data(), nombre.nombreChiffres));
  if (nombre.chiffreNonNulPerdu) {
    fin = ecrireTexte(fin, "1");
  }
  fin = ecrireTexte(fin, nombre.hexa ? "p" : "e");
  fin = ecrireEntier(fin, static_cast<int>(exposant));
  *fin = '\0';
}

constexpr std::array<double, 23> kPuissancesExactes = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number as a user types it (few digits, a small exponent), valued as strtod does; false for the
// others. Digits below 2^53 and a power of ten a double holds are exact: one product or quotient
// rounds once, as strtod does; a float is that double rounded, unless it lies halfway between two
// floats. Without it the C library's tables raise the peak memory by 15 % on the customer workload
// and 16 % on the mixed one (docs/benchmark.md).
template <typename T>
bool valeurDirecte(const NombreLu& nombre, T& valeur) {
  // The sign is the sign bit, as the C library sets it: "-nan" and "-0" keep it.
  const auto signe = [&nombre](T absolu) { return nombre.negatif ? -absolu : absolu; };
  if (nombre.genre != NombreLu::Genre::fini) {
    const bool nan = nombre.genre == NombreLu::Genre::pasUnNombre;
    valeur = signe(nan ? std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::infinity());
    return true;
  }
  if (nombre.nombreChiffres == 0) {
    valeur = signe(T{0});
    return true;
  }
  constexpr std::size_t kChiffresExacts = 15;  // 10^15 < 2^53
  if (nombre.hexa || nombre.chiffreNonNulPerdu || nombre.nombreChiffres > kChiffresExacts) {
    return false;
  }
  std::uint64_t chiffres = 0;
  for (std::size_t i = 0; i < nombre.nombreChiffres; ++i) {
    chiffres = chiffres * 10 + static_cast<std::uint64_t>(nombre.chiffres[i] - '0');
  }
  const std::int64_t exposant = exposantEcrit(nombre) + nombre.positionPoint -
                                static_cast<std::int64_t>(nombre.nombreChiffres);
  const std::int64_t borne = kPuissancesExactes.size() - 1;
  if (exposant < -borne || exposant > borne) {
    return false;
  }
  const auto mantisse = static_cast<double>(chiffres);
  const double exact = exposant >= 0 ? mantisse * kPuissancesExactes[exposant]
                                     : mantisse / kPuissancesExactes[-exposant];
  if constexpr (std::is_same_v<T, float>) {
    // Halfway between two floats: 25 significant bits, the last one set, then 28 zero bits.
    constexpr std::uint64_t kBitsSousFlottant = (std::uint64_t{1} << 29) - 1;
    if ((std::bit_cast<std::uint64_t>(exact) & kBitsSousFlottant) == std::uint64_t{1} << 28) {
      return false;
    }
  }
  valeur = signe(static_cast<T>(exact));
  return true;
}

template <typename T>
Conversion convertirDecimal(FluxOctets& flux, T& valeur, T (*convertir)(const char*, char**),
                            bool virgule) {
  NombreLu nombre;
  const Conversion conversion = lireDecimal(flux, nombre, virgule);
  if (conversion != Conversion::reussie) {
    return conversion;
  }
  if (valeurDirecte(nombre, valeur)) {
    return Conversion::reussie;
  }
  char texte[kTailleTexteCourt];
  ecrireTexteCourt(nombre, texte);
  valeur = convertir(texte, nullptr);
  return Conversion::reussie;
}

float versFlottant(const char* texte, char** fin) {
  return std::strtof(texte, fin);
}

double versDouble(const char* texte, char** fin) {
  return std::strtod(texte, fin);
}

}  // namespace

bool estBlanc(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');  // isspace in the C locale
}

bool sauterBlancs(FluxOctets& flux) {
  for (int c = flux.regarder(); c >= 0; c = flux.regarder()) {
    if (!estBlanc(c)) {
      return true;
    }
    flux.prendre();
  }
  return false;
}

Conversion convertirEntier(FluxOctets& flux, int& valeur) {
  sauterBlancs(flux);  // at the end of the stream no byte is a digit: the read fails below
  bool negatif = false;
  int c = flux.regarder();
  if (c == '-' || c == '+') {
    negatif = c == '-';
    flux.prendre();
    c = flux.regarder();
  }
  if (!estChiffre(c)) {
    return Conversion::echouee;
  }
  // Beyond this magnitude no int is left to reach; the digits are still taken.
  constexpr std::int64_t kHorsBornes = std::int64_t{INT_MAX} + 2;
  std::int64_t absolu = 0;
  for (; estChiffre(c); c = flux.regarder()) {
    if (absolu < kHorsBornes) {
      absolu = absolu * 10 + (c - '0');
    }
    flux.prendre();
  }
  const std::int64_t lu = negatif ? -absolu : absolu;
  if (lu < INT_MIN || lu > INT_MAX) {
    return Conversion::echouee;
  }
  valeur = static_cast<int>(lu);
  return Conversion::reussie;
}

Conversion convertirFlottant(FluxOctets& flux, float& valeur) {
  return convertirDecimal(flux, valeur, versFlottant, false);
}

Conversion convertirFlottantSaisi(FluxOctets& flux, float& valeur) {
  return convertirDecimal(flux, valeur, versFlottant, true);
}

Conversion convertirDoubleSaisi(FluxOctets& flux, double& valeur) {
  return convertirDecimal(flux, valeur, versDouble, true);
}

bool convertirMot(FluxOctets& flux, std::string& mot, std::size_t tailleMax) {
  mot.clear();
  if (!sauterBlancs(flux)) {
    return false;
  }
  for (int c = flux.regarder(); c >= 0 && !estBlanc(c) && mot.size() < tailleMax;
       c = flux.regarder()) {
    mot.push_back(static_cast<char>(c));
    flux.prendre();
  }
  return true;
}

void passerMot(FluxOctets& flux) {
  for (int c = flux.regarder(); c >= 0 && !estBlanc(c); c = flux.regarder()) {
    flux.prendre();
  }
}
