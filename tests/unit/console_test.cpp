#include "app/core_logic/console/console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "support/outils.hpp"

namespace {

// Installs a string as standard input for the reads of one test, and gives the old buffer back.
// A death test's child ends the program from inside a read, as the program does at the end of
// input (status 0 and one newline behind what standard output already held), with its standard
// output in a file the test then reads.
class Console : public EssaiAuClavier {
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

  // In a death test's child: the program's own end of input, and standard output into the file.
  void commeLeProgramme() {
    definirFinEntree(nullptr);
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

struct CasEntier {
  const char* saisie;
  bool lu;
  int valeur;  // the variable's value afterwards; it starts at 42
  const char* reste;
};

TEST_F(Console, LireEntierTakesTheLongestPrefixWithinTheRangeOfInt) {
  const CasEntier cas[] = {
      {"7abc", true, 7, "abc"},
      {"  \n\t -12 x\n", true, -12, " x\n"},
      {"+5\n", true, 5, "\n"},
      {"0", true, 0, ""},
      {"3.7", true, 3, ".7"},
      {"0x10", true, 0, "x10"},
      {"2147483647\n", true, 2147483647, "\n"},
      {"-2147483648\n", true, std::numeric_limits<int>::min(), "\n"},
      // A failed read leaves the variable alone, and takes what %d takes: never the byte that
      // ends it, so the rest of the line is still there to be dropped.
      {"abc\n", false, 42, "abc\n"},
      {"-x", false, 42, "x"},
      {"+ 5", false, 42, " 5"},
      {"2147483648\n", false, 42, "\n"},
      {"-2147483649", false, 42, ""},
      // The largest magnitudes, then one more digit: past the range however near its end they
      // stand, never saturated to INT_MAX or INT_MIN.
      {"21474836470\n", false, 42, "\n"},
      {"-21474836480", false, 42, ""},
      {"4294967298 1", false, 42, " 1"},  // would wrap to 2
      {"99999999999999999999999", false, 42, ""},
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

TEST_F(Console, LireFlottantRefusesNanInfinityAndOverflowLikeAWord) {
  const CasFlottant cas[] = {
      {"2.5 9\n", true, 2.5F, " 9\n"},
      {"-0.5\n", true, -0.5F, "\n"},  // the sign is the caller's business
      {".5x", true, 0.5F, "x"},
      {"1e5kg", true, 1e5F, "kg"},
      {"3.4e38", true, 3.4e38F, ""},
      {"abc", false, 42, "abc"},
      {".", false, 42, ""},
      {"nan\n", false, 42, "\n"},
      {"-nan", false, 42, ""},
      {"NAN(1)", false, 42, "(1)"},
      {"inf", false, 42, ""},
      {"-infinity", false, 42, ""},
      {"1e39", false, 42, ""},
      {"-1e39 1", false, 42, " 1"},
      {"na\n", false, 42, "\n"},  // the newline that ends a word of letters stays
      // Where scanf's %f ends a number: a dangling exponent is taken with it, a bare 0x is not
      // a number, a second point ends it.
      {"2e z", true, 2.0F, " z"},
      {"1e+\n", true, 1.0F, "\n"},
      {"0x\n", false, 42, "\n"},
      {"0x.p1", true, 0.0F, "p1"},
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

TEST_F(Console, LireDoubleAcceptsNanAndDoublePrecisionRange) {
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

  taper("infinit y");  // no prefix of it is scanf's infinity
  EXPECT_FALSE(lireDouble(valeur));
  EXPECT_EQ(reste(), " y");

  valeur = 42;
  taper("euros");
  EXPECT_FALSE(lireDouble(valeur));
  EXPECT_EQ(valeur, 42);
  EXPECT_EQ(reste(), "euros");
}

TEST_F(Console, LireMotTakesAWholeRunOfNonBlankBytesAndKeepsOnlyWhatCanMatter) {
  const std::string long_(200000, 'm');
  taper("\n \t" + long_ + "\tsuite\n");
  EXPECT_EQ(lireMot(20), std::string(21, 'm'));  // enough to tell it is too long
  EXPECT_EQ(lireMot(20), "suite");
  EXPECT_EQ(reste(), "\n");

  taper("é-1;x y");
  EXPECT_EQ(lireMot(20), "é-1;x");
  EXPECT_EQ(reste(), " y");

  taper(std::string(20, 'v') + " " + std::string(21, 'w') + "\n");
  EXPECT_EQ(lireMot(20), std::string(20, 'v'));
  EXPECT_EQ(lireMot(20), std::string(21, 'w'));
  EXPECT_EQ(reste(), "\n");
}

TEST_F(Console, IgnorerFinDeLigneDropsUpToAndWithTheNewline) {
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

bool auDessusDeDix(int valeur) {
  return valeur > 10;
}

// The one loop of the validated reads, on each way of answering a refusal: the text on its
// stream, the rest of the refused line dropped or not, the question again, and the rest of the
// accepted line dropped or left.
TEST_F(Console, LireValideAnswersEachRefusalAsItsDescriptionSays) {
  // A table of cases, in the order they read best; its padding costs nothing.
  struct Cas {  // NOLINT(clang-analyzer-optin.performance.Padding)
    const char* nom;
    Refus refus;
    bool rejetApres;
    const char* saisie;
    int valeur;
    const char* sortie;
    const char* erreur;
    const char* reste;
  };
  const Cas cas[] = {
      {"a line, the rest dropped after it",
       {Flux::sortie, "non\n", Rejet::apresTexte},
       false,
       "abc 5\n3\n12 13\n",
       12,
       "non\nnon\n",
       "",
       " 13\n"},
      {"dropped before it",
       {Flux::sortie, "non\n", Rejet::avantTexte},
       false,
       "5 x\n11\n",
       11,
       "non\n",
       "",
       "\n"},
      {"then the question again",
       {Flux::sortie, "E ", Rejet::apresTexte, "Q? "},
       false,
       "1\n2\n30\n",
       30,
       "E Q? E Q? ",
       "",
       "\n"},
      {"on standard error",
       {Flux::erreur, "erreur", Rejet::apresTexte},
       true,
       "x\n20 21\nsuite",
       20,
       "",
       "erreur",
       "suite"},
  };
  for (const Cas& c : cas) {
    taper(c.saisie);
    capturerSortie();
    testing::internal::CaptureStderr();
    const int valeur = lireValide(SaisieValidee{lireEntier, auDessusDeDix, c.refus, c.rejetApres});
    EXPECT_EQ(sortieCapturee(), c.sortie) << c.nom;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.erreur) << c.nom;
    EXPECT_EQ(valeur, c.valeur) << c.nom;
    EXPECT_EQ(reste(), c.reste) << c.nom;
  }
}

// A read asked again: its reader always ends with a value, and a refused one gets its text and
// the question again, nothing of the input dropped: the next read takes the rest of the line.
TEST_F(Console, ARefusedValueOfAReadAskedAgainDropsNothing) {
  taper("1 2 3 40\n");
  capturerSortie();
  const int valeur =
      lireValide(SaisieRedemandee{+[] {
                                    int lu = 0;
                                    EXPECT_TRUE(lireEntier(lu));
                                    return lu;
                                  },
                                  auDessusDeDix, RefusSansRejet{Flux::sortie, ".", "Q? "}});
  EXPECT_EQ(valeur, 40);
  EXPECT_EQ(sortieCapturee(), ".Q? .Q? .Q? ");
  EXPECT_EQ(reste(), "\n");
}

// Texts joined when the program is built.
TEST_F(Console, JoindreJoinsTextsWithoutTheirTerminators) {
  constexpr char kDebut[] = "ab\n";
  constexpr auto kTout = joindre(kDebut, "", "cd", "\te\n");
  static_assert(kTout.size() == 8);
  EXPECT_EQ(enTexte(kTout), "ab\ncd\te\n");
}

void lireUnEntier() {
  int entier = 0;
  lireEntier(entier);
}
void lireUnFlottant() {
  float flottant = 0;
  lireFlottant(flottant);
}
void lireUnDouble() {
  double reel = 0;
  lireDouble(reel);
}
void lireUnMot() {
  lireMot(20);
}

TEST_F(Console, EveryReadEndsTheProgramWithANewlineWhenOnlyBlanksAreLeft) {
  const struct {
    const char* nom;
    void (*lire)();
    const char* tape;
    const char* avant;  // what standard output holds before the read
    const char* sortie;
  } cas[] = {
      {"an integer", lireUnEntier, "  \n\t ", "Vous choisissez: ", "Vous choisissez: \n"},
      {"a float", lireUnFlottant, "\n", "", "\n"},
      {"a double", lireUnDouble, "", "", "\n"},
      {"a word", lireUnMot, " \n \n", "", "\n"},
  };
  for (const auto& c : cas) {
    taper(c.tape);
    EXPECT_EXIT(
        {
          commeLeProgramme();
          afficherTexte(c.avant);
          c.lire();
          std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "")
        << c.nom;
    EXPECT_EQ(sortie(), c.sortie) << c.nom;
  }
}

TEST_F(Console, AFailedReadThenTheEndOfInputEndsTheProgram) {
  taper("abc");
  EXPECT_EXIT(
      {
        commeLeProgramme();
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

TEST_F(Console, FormatMontantNeverWritesNegativeZero) {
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

TEST_F(Console, EcrireErreurWritesTheTextAsItStands) {
  ::testing::internal::CaptureStderr();
  ecrireErreur("Tableau plein");
  ecrireErreur("\t /!/ deux /!/ \n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tableau plein\t /!/ deux /!/ \n");
}

TEST_F(Console, SignalerErreurSystemeWritesThePerrorReport) {
  ::testing::internal::CaptureStderr();
  signalerErreurSysteme("fopen", ENOENT);
  signalerErreurSysteme("fopen", EISDIR);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "fopen: No such file or directory\nfopen: Is a directory\n");
}

TEST_F(Console, AfficherLigneAddsOneNewlineAndAfficherTexteNone) {
  capturerSortie();
  afficherLigne("\t Liste des clients");
  afficherTexte("Vous choisissez: ");
  afficherLigne("");
  EXPECT_EQ(sortieCapturee(), "\t Liste des clients\nVous choisissez: \n");
}

// A char array is a text up to its first NUL, whatever its size: a buffer holding a short text
// writes that text, not its padding.
TEST_F(Console, AfficherWritesACharArrayUpToItsFirstNul) {
  char tampon[16] = "abc";
  capturerSortie();
  afficher(tampon, "|", 7, "\n");
  std::string texte;
  composer(texte, tampon, "|");
  EXPECT_EQ(sortieCapturee(), "abc|7\n");
  EXPECT_EQ(texte, "abc|");
}

}  // namespace
