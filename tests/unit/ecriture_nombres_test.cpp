// Writing numbers: %d and %.2f checked against the C library's snprintf, and composed texts.
#include "app/core_logic/console/ecriture_nombres.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/outils.hpp"

namespace {

std::string montant(double valeur) {
  return formatMontant(valeur);
}

// The reference text for an amount: what snprintf writes, except that a negative amount rounding
// to zero, such as -0.004, loses its sign, since formatMontant gives "0.00" there. The largest
// double takes 309 digits before the point, so 400 bytes hold it with sign, decimals and
// terminator.
std::string selonPrintf(double valeur) {
  char texte[400];
  std::snprintf(texte, sizeof texte, "%.2f", valeur);
  return std::strcmp(texte, "-0.00") == 0 ? "0.00" : texte;
}

TEST(EcritureNombres, MontantWritesEveryFloatAsPrintfDoes) {
  const float largest = std::numeric_limits<float>::max();
  const float cas[] = {
      0.125F,     0.375F,  2.675F,   1.005F,    0.005F,  -0.005F,  0.015F,
      8388607.5F, 1e-45F,  -1e-45F,  1.17e-38F, largest, -largest, 16777216.0F,
      3e38F,      0.0051F, 123.455F, 0.095F,    -2.5F,   1e15F,
  };
  for (const float valeur : cas) {
    EXPECT_EQ(montant(valeur), selonPrintf(valeur)) << valeur;
  }
  // Every exponent, with mantissas drawn at random.
  std::mt19937 hasard(2024);
  for (int essai = 0; essai < 300000; ++essai) {
    // The 32 random bits are taken as a float's own representation, which spreads the draws over
    // all exponents, where a uniform draw of values would hardly reach the small ones. Infinities
    // and NaNs also come up and are skipped. The fixed seed repeats the same draws on each run.
    const std::uint32_t bits = hasard();
    float valeur = 0;
    std::memcpy(&valeur, &bits, sizeof valeur);
    if (std::isfinite(valeur)) {
      ASSERT_EQ(montant(valeur), selonPrintf(valeur)) << bits;
    }
  }
  // A literal, so this check does not depend on snprintf.
  EXPECT_EQ(montant(largest), "340282346638528859811704183484516925440.00");
}

TEST(EcritureNombres, MontantWritesOtherValuesThroughTheGeneralPath) {
  // None of these doubles is exactly a float.
  const double cas[] = {0.1, -0.004, 1e300, -1.7976931348623157e308, 0.125000001};
  for (const double valeur : cas) {
    EXPECT_EQ(montant(valeur), selonPrintf(valeur)) << valeur;
  }
  EXPECT_EQ(montant(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(montant(-std::numeric_limits<float>::infinity()), "-inf");
  EXPECT_EQ(montant(std::nan("")), "nan");
  EXPECT_EQ(montant(-std::nan("")), "-nan");
}

TEST(EcritureNombres, EntierWritesEveryLengthAsPrintfDoes) {
  std::vector<int> cas = {0,
                          9,
                          10,
                          99,
                          100,
                          999,
                          1000,
                          9999,
                          10000,
                          99999,
                          100000,
                          1234567,
                          -1,
                          -10,
                          -999,
                          -1000,
                          std::numeric_limits<int>::max(),
                          std::numeric_limits<int>::min()};
  std::mt19937 hasard(77);
  for (int essai = 0; essai < 100000; ++essai) {
    // The shift keeps the sign and drops 0 to 31 low bits, so short numbers come up as well as
    // long ones; a shift of 31 leaves only 0 or -1.
    cas.push_back(static_cast<int>(hasard()) >> (hasard() % 32));
  }
  for (const int valeur : cas) {
    char attendu[16];
    std::snprintf(attendu, sizeof attendu, "%d", valeur);
    char texte[kTailleMaxEntier];
    // The string is bounded by what ecrireEntier returns, so no terminator is looked for in the
    // buffer.
    ASSERT_EQ(std::string(texte, ecrireEntier(texte, valeur)), attendu);
  }
}

TEST(EcritureNombres, ComposerWritesTextsIntsAndAmountsInOrder) {
  std::string texte = ">";
  // INT_MIN is written as a subtraction because 2147483648 does not fit an int, and its negation
  // would not have type int. The initial ">" must survive, as composer appends.
  composer(texte, "\t ", 42, "\t  ", Montant{2.5F}, " ", -2147483647 - 1, "|", Montant{-0.001}, "",
           std::string(70000, 'x').substr(69998));
  EXPECT_EQ(texte, ">\t 42\t  2.50 -2147483648|0.00xx");
}

}  // namespace
