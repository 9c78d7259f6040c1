#include "app/core_logic/console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>

#include "support/outils.hpp"

namespace {

// Installs a string as standard input for the reads of one test, and gives the old buffer back.
class EntreeSimulee : public EssaiAuClavier {};

struct CasEntier {
  const char* saisie;
  bool lu;
  int valeur;  // the variable's value afterwards; it starts at 42
  const char* reste;
};

TEST_F(EntreeSimulee, LireEntierTakesTheLongestPrefixWithinTheRangeOfInt) {
  const CasEntier cas[] = {
      {"7abc", true, 7, "abc"},
      {"  \n\t -12 x\n", true, -12, " x\n"},
      {"+5\n", true, 5, "\n"},
      {"0", true, 0, ""},
      {"3.7", true, 3, ".7"},
      {"0x10", true, 0, "x10"},
      {"2147483647\n", true, 2147483647, "\n"},
      {"-2147483648\n", true, std::numeric_limits<int>::min(), "\n"},
      // A failed read consumes nothing and leaves the variable alone.
      {"abc\n", false, 42, "abc\n"},
      {"-x", false, 42, "-x"},
      {"+ 5", false, 42, "+ 5"},
      {"2147483648\n", false, 42, "2147483648\n"},
      {"-2147483649", false, 42, "-2147483649"},
      {"4294967298", false, 42, "4294967298"},  // would wrap to 2
      {"99999999999999999999999", false, 42, "99999999999999999999999"},
  };
  for (const CasEntier& c : cas) {
    taper(c.saisie);
    int valeur = 42;
    EXPECT_EQ(lireEntier(valeur), c.lu) << c.saisie;
    EXPECT_EQ(valeur, c.valeur) << c.saisie;
    EXPECT_EQ(reste(), c.reste) << c.saisie;
  }
}

struct CasFlottant {
  const char* saisie;
  bool lu;
  float valeur;  // starts at 42
  const char* reste;
};

TEST_F(EntreeSimulee, LireFlottantRefusesNanInfinityAndOverflowLikeAWord) {
  const CasFlottant cas[] = {
      {"2.5 9\n", true, 2.5F, " 9\n"},
      {"-0.5\n", true, -0.5F, "\n"},  // the sign is the caller's business
      {".5x", true, 0.5F, "x"},
      {"1e5kg", true, 1e5F, "kg"},
      {"3.4e38", true, 3.4e38F, ""},
      {"abc", false, 42, "abc"},
      {".", false, 42, "."},
      {"nan\n", false, 42, "nan\n"},
      {"-nan", false, 42, "-nan"},
      {"NAN(1)", false, 42, "NAN(1)"},
      {"inf", false, 42, "inf"},
      {"-infinity", false, 42, "-infinity"},
      {"1e39", false, 42, "1e39"},
      {"-1e39 1", false, 42, "-1e39 1"},
      // Where scanf's %f ends a number: a dangling exponent is taken with it, a bare 0x is not
      // a number, a second point ends it.
      {"2e z", true, 2.0F, " z"},
      {"1e+\n", true, 1.0F, "\n"},
      {"0x\n", false, 42, "0x\n"},
      {"0x1p", true, 1.0F, ""},
      {"0x1.8p1", true, 3.0F, ""},
      {"1.5.3", true, 1.5F, ".3"},
  };
  for (const CasFlottant& c : cas) {
    taper(c.saisie);
    float valeur = 42;
    EXPECT_EQ(lireFlottant(valeur), c.lu) << c.saisie;
    EXPECT_EQ(valeur, c.valeur) << c.saisie;
    EXPECT_EQ(reste(), c.reste) << c.saisie;
  }
}

TEST_F(EntreeSimulee, LireDoubleAcceptsNanAndDoublePrecisionRange) {
  double valeur = 42;
  taper("nan 3");
  ASSERT_TRUE(lireDouble(valeur));
  EXPECT_TRUE(std::isnan(valeur));
  EXPECT_EQ(reste(), " 3");

  taper("1e39\n");
  ASSERT_TRUE(lireDouble(valeur));
  EXPECT_EQ(valeur, 1e39);

  taper(" 0.01x");
  ASSERT_TRUE(lireDouble(valeur));
  EXPECT_EQ(valeur, 0.01);
  EXPECT_EQ(reste(), "x");

  taper("infinit");  // no prefix of it is scanf's infinity
  EXPECT_FALSE(lireDouble(valeur));
  EXPECT_EQ(reste(), "infinit");

  valeur = 42;
  taper("euros");
  EXPECT_FALSE(lireDouble(valeur));
  EXPECT_EQ(valeur, 42);
  EXPECT_EQ(reste(), "euros");
}

TEST_F(EntreeSimulee, LireMotTakesAWholeRunOfNonBlankBytesOfAnyLength) {
  const std::string long_(200000, 'm');
  taper("\n \t" + long_ + "\tsuite\n");
  EXPECT_EQ(lireMot(), long_);
  EXPECT_EQ(lireMot(), "suite");
  EXPECT_EQ(reste(), "\n");

  taper("é-1;x y");
  EXPECT_EQ(lireMot(), "é-1;x");
  EXPECT_EQ(reste(), " y");
}

TEST_F(EntreeSimulee, IgnorerFinDeLigneDropsUpToAndWithTheNewline) {
  taper("reste de ligne\nligne suivante\n");
  ignorerFinDeLigne();
  EXPECT_EQ(reste(), "ligne suivante\n");

  taper("\n\n");
  ignorerFinDeLigne();
  EXPECT_EQ(reste(), "\n");

  // Meeting the end of input just stops: the program goes on.
  taper("sans fin de ligne");
  ignorerFinDeLigne();
  EXPECT_EQ(reste(), "");
}

// The end of input ends the program from inside a read: status 0 and one newline behind what
// standard output already held. The child's standard output goes to a file the test reads.
class FinEntree : public EntreeSimulee {
 protected:
  void SetUp() override {
    char modele[] = "/tmp/boutique-sortie-XXXXXX";
    const int descripteur = ::mkstemp(modele);
    if (descripteur >= 0) {
      ::close(descripteur);
    }
    ASSERT_GE(descripteur, 0);
    sortie_ = modele;
  }

  void TearDown() override {
    ::unlink(sortie_.c_str());
  }

  void detournerSortie() {
    if (std::freopen(sortie_.c_str(), "w", stdout) == nullptr) {
      std::_Exit(3);
    }
  }

  std::string sortie() {
    std::ifstream fichier(sortie_, std::ios::binary);
    return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
  }

  std::string sortie_;
};

TEST_F(FinEntree, EveryReadEndsTheProgramWithANewlineWhenOnlyBlanksAreLeft) {
  taper("  \n\t ");
  EXPECT_EXIT(
      {
        detournerSortie();
        afficherTexte("Vous choisissez: ");
        int entier = 0;
        lireEntier(entier);
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(sortie(), "Vous choisissez: \n");

  taper("\n");
  EXPECT_EXIT(
      {
        detournerSortie();
        float flottant = 0;
        lireFlottant(flottant);
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(sortie(), "\n");

  taper("");
  EXPECT_EXIT(
      {
        detournerSortie();
        double reel = 0;
        lireDouble(reel);
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(sortie(), "\n");

  taper(" \n \n");
  EXPECT_EXIT(
      {
        detournerSortie();
        lireMot();
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(sortie(), "\n");
}

TEST_F(FinEntree, AFailedReadThenTheEndOfInputEndsTheProgram) {
  taper("abc");
  EXPECT_EXIT(
      {
        detournerSortie();
        int entier = 0;
        if (lireEntier(entier)) {
          std::_Exit(2);
        }
        ignorerFinDeLigne();
        afficherTexte("ERREUR : ");
        lireEntier(entier);
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(sortie(), "ERREUR : \n");
}

TEST(Console, FormatMontantNeverWritesNegativeZero) {
  // Seven units at 1.00 credited then taken back, in the kitty's single precision.
  const auto derive = static_cast<float>(static_cast<float>(0.1 * 7.0F) - 0.1 * 7.0F);
  ASSERT_LT(derive, 0.0F);
  const struct {
    double valeur;
    const char* texte;
  } cas[] = {
      {0.0, "0.00"},
      {-0.0, "0.00"},
      {-0.004, "0.00"},
      {-0.00499, "0.00"},
      {-1.19e-08, "0.00"},
      {derive, "0.00"},
      {static_cast<double>(-0.005F), "0.00"},  // -0.004999999888 in single precision
      {-0.005, "-0.01"},                       // the double nearest -0.005 lies just beyond it
      {-0.006, "-0.01"},
      {0.005, "0.01"},
      {0.004, "0.00"},
      {2.5, "2.50"},
      {-2.5, "-2.50"},
      {2.345F, "2.35"},
      {1e15, "1000000000000000.00"},
      {-1e15, "-1000000000000000.00"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(formatMontant(c.valeur), c.texte) << c.valeur;
  }
}

TEST(Console, FormaterWritesTextsOfAnyLength) {
  const std::string long_(100000, 'x');
  EXPECT_EQ(formater("<%s|%d>", long_.c_str(), -3), "<" + long_ + "|-3>");
  EXPECT_EQ(formater("%s", ""), "");
}

TEST(Console, EcrireErreurWritesTheTextAsItStands) {
  ::testing::internal::CaptureStderr();
  ecrireErreur("Tableau plein");
  ecrireErreur("\t /!/ deux /!/ \n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tableau plein\t /!/ deux /!/ \n");
}

TEST(Console, SignalerErreurSystemeWritesThePerrorReport) {
  ::testing::internal::CaptureStderr();
  errno = ENOENT;
  signalerErreurSysteme("fopen");
  errno = EISDIR;
  signalerErreurSysteme("fopen");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "fopen: No such file or directory\nfopen: Is a directory\n");
}

TEST(Console, AfficherLigneAddsOneNewlineAndAfficherTexteNone) {
  ::testing::internal::CaptureStdout();
  afficherLigne("\t Liste des clients");
  afficherTexte("Vous choisissez: ");
  afficherLigne("");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\t Liste des clients\nVous choisissez: \n");
}

// A pipe holding everything at once, so that the buffer's first refill ends at a known byte.
class TamponSurTube : public ::testing::Test {
 protected:
  static constexpr std::size_t kPremierRemplissage = std::size_t{1} << 16;

  void SetUp() override {
    int bouts[2];
    ASSERT_EQ(::pipe(bouts), 0);
    lecture_ = bouts[0];
    ecriture_ = bouts[1];
    ASSERT_GE(::fcntl(ecriture_, F_SETPIPE_SZ, 1 << 20), 1 << 20);
  }

  void TearDown() override {
    if (ancien_ != nullptr) {
      std::cin.rdbuf(ancien_);
    }
    delete tampon_;
    ::close(lecture_);
    if (ecriture_ >= 0) {
      ::close(ecriture_);
    }
  }

  void taper(const std::string& texte) {
    ASSERT_EQ(::write(ecriture_, texte.data(), texte.size()), static_cast<ssize_t>(texte.size()));
    ::close(ecriture_);
    ecriture_ = -1;
    tampon_ = new TamponEntree(lecture_);
    ancien_ = std::cin.rdbuf(tampon_);
  }

  int lecture_ = -1;
  int ecriture_ = -1;
  TamponEntree* tampon_ = nullptr;
  std::streambuf* ancien_ = nullptr;
};

TEST_F(TamponSurTube, ANumberAtTheEndOfALineLongerThanTheBufferIsRead) {
  const std::string blancs(3 * kPremierRemplissage + 5, ' ');
  taper(blancs + "1234 5\n");
  int valeur = 0;
  ASSERT_TRUE(lireEntier(valeur));
  EXPECT_EQ(valeur, 1234);
  ASSERT_TRUE(lireEntier(valeur));
  EXPECT_EQ(valeur, 5);
}

TEST_F(TamponSurTube, AWordCutByARefillIsGivenBackWhole) {
  // The word "x12345abc" starts 4 bytes before the end of the first refill.
  const std::string debut(kPremierRemplissage - 5, 'a');
  taper(debut + " x12345abc 42\n7");
  EXPECT_EQ(lireMot(), debut);
  int valeur = 0;
  EXPECT_FALSE(lireEntier(valeur));  // the whole word goes back, across the refill
  EXPECT_EQ(lireMot(), "x12345abc");
  ASSERT_TRUE(lireEntier(valeur));
  EXPECT_EQ(valeur, 42);
  ignorerFinDeLigne();
  ASSERT_TRUE(lireEntier(valeur));
  EXPECT_EQ(valeur, 7);
}

TEST_F(TamponSurTube, TheRestOfANumberCutByARefillStaysPending) {
  const std::string debut(kPremierRemplissage - 3, 'a');
  taper(debut + " 98765kg\n");
  EXPECT_EQ(lireMot(), debut);
  float valeur = 0;
  ASSERT_TRUE(lireFlottant(valeur));
  EXPECT_EQ(valeur, 98765.0F);
  EXPECT_EQ(lireMot(), "kg");
}

TEST_F(TamponSurTube, TheEndOfInputIsFinalAndLeavesTheLastLineReadable) {
  taper("12abc");
  int valeur = 0;
  ASSERT_TRUE(lireEntier(valeur));
  EXPECT_EQ(valeur, 12);
  EXPECT_EQ(lireMot(), "abc");
  EXPECT_EQ(std::cin.rdbuf()->sgetc(), std::char_traits<char>::eof());
  EXPECT_EQ(std::cin.rdbuf()->sgetc(), std::char_traits<char>::eof());
  // What was read of the last line can still be given back after the end was met.
  EXPECT_EQ(std::cin.rdbuf()->sungetc(), 'c');
}

}  // namespace
