// Reading numbers: scanf's conversions over a stream, checked against the C library's own
// sscanf and strtod, and the decimal comma of the keyboard.
#include "app/core_logic/console/lecture_nombres.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/outils.hpp"

namespace {

// Reads one number from `texte` with `convertir`; returns what conversion said, the value and the
// bytes left.
template <typename T>
struct Lecture {
  Conversion conversion;
  T valeur;
  std::string reste;
};

template <typename T>
Lecture<T> lire(const std::string& texte, Conversion (*convertir)(FluxOctets&, T&)) {
  FluxTexte flux;
  flux.remplacer(texte);
  T valeur{};
  const Conversion conversion = convertir(flux, valeur);
  return {conversion, valeur, flux.reste()};
}

bool memesBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool memesBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A word of the bytes numbers are made of, each drawn from `alphabet`.
std::string motAuHasard(std::mt19937& hasard, const std::string& alphabet) {
  std::uniform_int_distribution<std::size_t> longueur(1, 9);
  std::uniform_int_distribution<std::size_t> lettre(0, alphabet.size() - 1);
  std::string mot;
  for (std::size_t n = longueur(hasard); n > 0; --n) {
    mot.push_back(alphabet[lettre(hasard)]);
  }
  return mot;
}

// On a word, the C library's sscanf is the reference: same success, same bytes taken, same value.
template <typename T>
void comparerAvecSscanf(const char* format, Conversion (*convertir)(FluxOctets&, T&)) {
  std::mt19937 hasard(12345);
  const std::string alphabet = "0123456789+-.eEpPxXaAfFiInNtTyY";
  for (int essai = 0; essai < 200000; ++essai) {
    const std::string mot = motAuHasard(hasard, alphabet);
    T attendu{};
    int pris = 0;
    const bool reussi = std::sscanf(mot.c_str(), format, &attendu, &pris) == 1;
    const Lecture<T> lu = lire(mot + " ", convertir);
    ASSERT_EQ(lu.conversion == Conversion::reussie, reussi) << mot;
    if (reussi) {
      EXPECT_TRUE(memesBits(lu.valeur, attendu) ||
                  (std::isnan(static_cast<double>(lu.valeur)) && std::isnan(attendu)))
          << mot;
      EXPECT_EQ(lu.reste, mot.substr(static_cast<std::size_t>(pris)) + " ") << mot;
    }
  }
}

// The words hold no comma, so the keyboard's %lf takes what scanf's does.
TEST(LectureNombres, DecimalConversionsTakeWhatScanfTakesOfAnyWord) {
  comparerAvecSscanf<float>("%f%n", convertirFlottant);
  comparerAvecSscanf<double>("%lf%n", convertirDoubleSaisi);
}

TEST(LectureNombres, IntegerConversionTakesWhatScanfTakesWithinTheRangeOfInt) {
  std::mt19937 hasard(6789);
  for (int essai = 0; essai < 100000; ++essai) {
    const std::string mot = motAuHasard(hasard, "0123456789+-x ");
    long attendu = 0;
    int pris = 0;
    const bool lu = std::sscanf(mot.c_str(), "%ld%n", &attendu, &pris) == 1;
    const Lecture<int> resultat = lire(mot, convertirEntier);
    // Beyond the range of int scanf's result is undefined: the conversion refuses it.
    const bool dansBornes =
        attendu >= std::numeric_limits<int>::min() && attendu <= std::numeric_limits<int>::max();
    ASSERT_EQ(resultat.conversion == Conversion::reussie, lu && dansBornes) << mot;
    if (lu && dansBornes) {
      EXPECT_EQ(resultat.valeur, attendu) << mot;
      EXPECT_EQ(resultat.reste, mot.substr(static_cast<std::size_t>(pris))) << mot;
    }
  }
}

// The numbers people type (a few digits, a small exponent) are converted without the C library:
// their values must be its values to the bit, in both precisions, halfway cases and signs
// included.
TEST(LectureNombres, ShortDecimalsHaveTheCLibrarysValueToTheBit) {
  std::vector<std::string> textes = {
      "16777217",
      "16777219",
      "-16777217",
      "33554435",
      "0.1",
      "2.675",
      "1e22",
      "1e-22",
      "1e23",
      "1e-23",
      "-0",
      "-0.0e5",
      "0",
      "nan",
      "-nan",
      "inf",
      "-Infinity",
      "123456789012345",
      "1234567890123456",
      "9007199254740993",
      "0.30000000000000004",
      "3.4028235e38",
      "0.000001",
  };
  // Fifteen digits whose nearest double lies exactly halfway between two floats: the float is
  // then not that double rounded to even, but the value's own rounding.
  for (int decade = -1; decade < 6; ++decade) {
    float f = static_cast<float>(std::pow(10.0, decade));
    for (int pas = 0; pas < 2000; ++pas, f = std::nextafter(f, 1e30F)) {
      const double moitie =
          (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 1e30F))) / 2;
      char texte[40];
      std::snprintf(texte, sizeof texte, "%.14e", moitie);
      if (std::strtod(texte, nullptr) == moitie) {
        textes.emplace_back(texte);
      }
    }
  }
  std::mt19937 hasard(4242);
  std::uniform_int_distribution<int> nombreChiffres(1, 16);
  std::uniform_int_distribution<int> chiffre(0, 9);
  std::uniform_int_distribution<int> exposant(-26, 26);
  for (int essai = 0; essai < 300000; ++essai) {
    std::string texte = essai % 2 == 0 ? "" : "-";
    const int n = nombreChiffres(hasard);
    const int point = std::uniform_int_distribution<int>(0, n)(hasard);
    for (int i = 0; i < n; ++i) {
      texte += i == point ? "." : "";
      texte += static_cast<char>('0' + chiffre(hasard));
    }
    if (essai % 3 != 0) {
      texte += "e" + std::to_string(exposant(hasard));
    }
    textes.push_back(texte);
  }
  for (const std::string& texte : textes) {
    const Lecture<float> flottant = lire(texte, convertirFlottant);
    const Lecture<double> reel = lire(texte, convertirDoubleSaisi);
    ASSERT_EQ(flottant.conversion, Conversion::reussie) << texte;
    ASSERT_TRUE(memesBits(flottant.valeur, std::strtof(texte.c_str(), nullptr))) << texte;
    ASSERT_TRUE(memesBits(reel.valeur, std::strtod(texte.c_str(), nullptr))) << texte;
  }
}

// The smallest float, and a little more: it rounds up in single precision.
constexpr const char* kPlusPetitFlottantEtUnPeu =
    "0.0000000000000000000000000000000000000000000014012984643248170709237295832899161312802619"
    "418765157717570682838897910826858606014866381883621215820312500000001";

// Texts far longer than what is kept of them: the value must be the one the whole text has.
TEST(LectureNombres, LongTextsKeepTheirExactValue) {
  const std::string zeros(1000000, '0');
  // The double halfway between 1 and the next one: it rounds to even, and anything past it up.
  const std::string moitie = "1.00000000000000011102230246251565404236316680908203125";
  const std::string cas[] = {
      zeros + "1.5",
      "-" + zeros + "42",
      "0." + zeros + "1e1000000",
      "0." + zeros + "1e999990",
      "1" + zeros + "e-1000000",
      "1" + zeros,
      moitie,
      moitie + std::string(5000, '0'),
      moitie + std::string(5000, '0') + "1",
      "0x" + zeros + "1.8p1",
      "0x1." + std::string(3000, '0') + "1p0",
      "0x1.00000000000008" + std::string(3000, '0') + "1p0",
      "1e" + zeros + "5",
      "1e-99999999999999999999",
      kPlusPetitFlottantEtUnPeu,
  };
  for (const std::string& texte : cas) {
    const Lecture<double> lu = lire(texte + "x", convertirDoubleSaisi);
    ASSERT_EQ(lu.conversion, Conversion::reussie) << texte.substr(0, 60);
    EXPECT_TRUE(memesBits(lu.valeur, std::strtod(texte.c_str(), nullptr))) << texte.substr(0, 60);
    EXPECT_EQ(lu.reste, "x");
    const Lecture<float> luFlottant = lire(texte + "x", convertirFlottant);
    EXPECT_TRUE(memesBits(luFlottant.valeur, std::strtof(texte.c_str(), nullptr)))
        << texte.substr(0, 60);
  }
  const Lecture<int> entier = lire(zeros + "7 8", convertirEntier);
  EXPECT_EQ(entier.conversion, Conversion::reussie);
  EXPECT_EQ(entier.valeur, 7);
  EXPECT_EQ(entier.reste, " 8");
}

// A decimal comma at the keyboard: each text, what it reads as and what it leaves. The value is
// that of the text with a point, in the precision of the read.
TEST(LectureNombres, TypedDecimalsTakeACommaBetweenDigitsAsAPoint) {
  struct Cas {
    const char* texte;
    bool reussie;
    const char* commePoint;  // the same number written with a point
    const char* reste;
  };
  const Cas cas[] = {
      {"2,5\n", true, "2.5", "\n"},  {"15,50 euros", true, "15.50", " euros"},
      {"  +3,25", true, "3.25", ""}, {"-0,5", true, "-0.5", ""},
      {"00,05x", true, "0.05", "x"}, {"2,5e3", true, "2.5", "e3"},
      {"1,2,3", true, "1.2", ",3"},  {"2,5.3", true, "2.5", ".3"},
      {"0,1", true, "0.1", ""},      {"2,", true, "2", ","},
      {"2,\n5", true, "2", ",\n5"},  {"2,,5", true, "2", ",,5"},
      {"2.5,3", true, "2.5", ",3"},  {"2.,5", true, "2.", ",5"},
      {"1e2,5", true, "1e2", ",5"},  {"2e,5", true, "2", ",5"},
      {"0x1,8", true, "0x1", ",8"},  {"inf,5", true, "inf", ",5"},
      {",5", false, "", ",5"},       {"-,5", false, "", ",5"},
  };
  for (const Cas& c : cas) {
    const Lecture<float> flottant = lire(c.texte, convertirFlottantSaisi);
    const Lecture<double> reel = lire(c.texte, convertirDoubleSaisi);
    ASSERT_EQ(flottant.conversion == Conversion::reussie, c.reussie) << c.texte;
    ASSERT_EQ(reel.conversion == Conversion::reussie, c.reussie) << c.texte;
    EXPECT_EQ(flottant.reste, c.reste) << c.texte;
    EXPECT_EQ(reel.reste, c.reste) << c.texte;
    if (c.reussie) {
      EXPECT_TRUE(memesBits(flottant.valeur, std::strtof(c.commePoint, nullptr))) << c.texte;
      EXPECT_TRUE(memesBits(reel.valeur, std::strtod(c.commePoint, nullptr))) << c.texte;
    }
  }
}

// The data files keep the point: a comma there ends the number, as scanf ends it.
TEST(LectureNombres, FileDecimalsStopAtAComma) {
  const Lecture<float> lu = lire("2,5", convertirFlottant);
  EXPECT_EQ(lu.conversion, Conversion::reussie);
  EXPECT_EQ(lu.valeur, 2.0F);
  EXPECT_EQ(lu.reste, ",5");
}

// Digits after a comma are kept as those after a point: a long text keeps its exact value.
TEST(LectureNombres, ALongCommaTextKeepsItsExactValue) {
  const std::string zeros(1000000, '0');
  const std::string cas[] = {
      zeros + "1," + zeros + "5",
      "0," + zeros + "1",
      "1,00000000000000011102230246251565404236316680908203125" + std::string(5000, '0') + "1",
  };
  for (const std::string& texte : cas) {
    std::string commePoint = texte;
    commePoint[commePoint.find(',')] = '.';
    const Lecture<double> lu = lire(texte + "x", convertirDoubleSaisi);
    ASSERT_EQ(lu.conversion, Conversion::reussie) << texte.substr(0, 60);
    EXPECT_TRUE(memesBits(lu.valeur, std::strtod(commePoint.c_str(), nullptr)))
        << texte.substr(0, 60);
    EXPECT_EQ(lu.reste, "x");
  }
}

// The end of the stream, after blanks or at once, is no number: the blanks are taken and every
// conversion fails.
TEST(LectureNombres, TheEndOfTheStreamBeforeANumberFailsTheConversion) {
  for (const char* texte : {" \n\t", ""}) {
    const Lecture<int> entier = lire(texte, convertirEntier);
    EXPECT_EQ(entier.conversion, Conversion::echouee) << '"' << texte << '"';
    EXPECT_EQ(entier.reste, "");
    EXPECT_EQ(lire(texte, convertirFlottant).conversion, Conversion::echouee);
    EXPECT_EQ(lire(texte, convertirFlottantSaisi).conversion, Conversion::echouee);
    EXPECT_EQ(lire(texte, convertirDoubleSaisi).conversion, Conversion::echouee);
  }
  EXPECT_EQ(lire("-", convertirEntier).conversion, Conversion::echouee);
  EXPECT_EQ(lire("1e", convertirDoubleSaisi).valeur, 1.0);
}

TEST(LectureNombres, MotKeepsAtMostItsBoundAndLeavesTheRest) {
  FluxTexte flux;
  flux.remplacer("  abcdef ghi");
  std::string mot;
  ASSERT_TRUE(convertirMot(flux, mot, 4));
  EXPECT_EQ(mot, "abcd");
  passerMot(flux);
  ASSERT_TRUE(convertirMot(flux, mot, 4));
  EXPECT_EQ(mot, "ghi");
  EXPECT_FALSE(convertirMot(flux, mot, 4));
}

}  // namespace
