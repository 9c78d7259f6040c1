// Reading a descriptor in blocks: numbers and words across refills, the end, giving back.
#include "app/core_logic/console/flux_descripteur.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

#include "app/core_logic/console/console.hpp"
#include "app/core_logic/console/lecture_nombres.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "support/outils.hpp"

namespace {

// A file holding `texte`, read through a buffer of a few bytes so that every refill shows.
class FluxDescripteurTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

  void TearDown() override {
    if (descripteur_ >= 0) {
      ::close(descripteur_);
    }
  }

  FluxDescripteur& ouvrir(const std::string& texte) {
    deposerFichier(dossier_.sous("saisie"), texte);
    descripteur_ = ::open(dossier_.sous("saisie").c_str(), O_RDONLY);
    flux_.emplace(descripteur_, tampon_);
    return *flux_;
  }

  DossierTemporaire dossier_{"boutique-flux"};
  int descripteur_ = -1;
  std::array<char, 7> tampon_{};
  std::optional<FluxDescripteur> flux_;
};

TEST_F(FluxDescripteurTest, NumbersAndWordsCutByRefillsAreReadWhole) {
  FluxDescripteur& flux = ouvrir("  123456789 -98765.4321e2kg\n motdepasse 7");
  int entier = 0;
  ASSERT_EQ(convertirEntier(flux, entier), Conversion::reussie);
  EXPECT_EQ(entier, 123456789);
  double reel = 0;
  ASSERT_EQ(convertirDoubleSaisi(flux, reel), Conversion::reussie);
  EXPECT_EQ(reel, -98765.4321e2);
  std::string mot;
  ASSERT_TRUE(convertirMot(flux, mot, 50));
  EXPECT_EQ(mot, "kg");
  ASSERT_TRUE(convertirMot(flux, mot, 50));
  EXPECT_EQ(mot, "motdepasse");
  EXPECT_EQ(flux.position(), 39);
  ASSERT_EQ(convertirEntier(flux, entier), Conversion::reussie);
  EXPECT_EQ(entier, 7);
  EXPECT_EQ(convertirEntier(flux, entier), Conversion::echouee);
  EXPECT_EQ(entier, 7);
}

// A comma that ends a block: the byte after it comes from the next read, and the position and
// the giving back still count every byte.
TEST_F(FluxDescripteurTest, ACommaAtTheEndOfABlockIsLookedPast) {
  FluxDescripteur& flux = ouvrir("1234 2,5 7,\n");
  int entier = 0;
  ASSERT_EQ(convertirEntier(flux, entier), Conversion::reussie);
  float reel = 0;
  ASSERT_EQ(convertirFlottantSaisi(flux, reel), Conversion::reussie);
  EXPECT_EQ(reel, 2.5F);
  EXPECT_EQ(flux.position(), 8);
  ASSERT_EQ(convertirFlottantSaisi(flux, reel), Conversion::reussie);
  EXPECT_EQ(reel, 7.0F);
  EXPECT_EQ(flux.regarder(), ',');
  EXPECT_EQ(flux.regarderApres(), '\n');
  flux.prendre();
  EXPECT_EQ(flux.regarderApres(), -1);  // the end after the newline
  EXPECT_EQ(flux.position(), 11);
  flux.rendreAvance();
  EXPECT_EQ(::lseek(descripteur_, 0, SEEK_CUR), 11);
}

// The console's own block size: a comma that is the last byte of a block and is followed by no
// digit is no decimal comma, and stays in the stream, looked past and kept, for the next read.
TEST_F(FluxDescripteurTest, ACommaEndingABlockBeforeNoDigitStaysAComma) {
  constexpr std::size_t kBloc = 4096;
  DossierTemporaire dossier("boutique-flux-blocs");
  ASSERT_TRUE(dossier.cree());
  const std::string avant(kBloc - 2, ' ');
  deposerFichier(dossier.sous("saisie"), avant + "2,x\n");
  const DescripteurGarde fichier(::open(dossier.sous("saisie").c_str(), O_RDONLY), systemeReel());
  ASSERT_GE(fichier.descripteur(), 0);
  std::array<char, kBloc> tampon{};
  FluxDescripteur flux(fichier.descripteur(), tampon);
  float reel = 0;
  ASSERT_EQ(convertirFlottantSaisi(flux, reel), Conversion::reussie);
  EXPECT_EQ(reel, 2.0F);
  EXPECT_EQ(flux.position(), static_cast<off_t>(kBloc - 1));
  EXPECT_EQ(flux.regarder(), ',');
  flux.prendre();
  EXPECT_EQ(flux.regarder(), 'x');
}

// A read that finds nothing although poll said there was something (another reader took it in
// between) writes out what standard output holds before it waits, as any wait does.
TEST_F(FluxDescripteurTest, AReadThatMustWaitAfterAllWritesTheOutputFirst) {
  int bouts[2];
  ASSERT_EQ(::pipe(bouts), 0);
  ASSERT_EQ(::write(bouts[1], "42\n", 3), 3);  // poll finds the pipe ready
  static int vidages = 0;
  vidages = 0;
  int essais = 0;
  std::array<char, 16> tampon{};
  FluxDescripteur flux(
      bouts[0], tampon, [] { ++vidages; },
      [&essais](int descripteur, char* octets, std::size_t taille) -> ssize_t {
        if (essais++ == 0) {
          EXPECT_EQ(vidages, 0);  // ready: nothing was written out before this read
          errno = EAGAIN;
          return -1;
        }
        return ::read(descripteur, octets, taille);
      });
  int entier = 0;
  ASSERT_EQ(convertirEntier(flux, entier), Conversion::reussie);
  EXPECT_EQ(entier, 42);
  EXPECT_EQ(vidages, 1);
  EXPECT_EQ(essais, 2);
  ::close(bouts[0]);
  ::close(bouts[1]);
}

TEST_F(FluxDescripteurTest, TheEndIsFinalEvenWhenTheFileGrowsAfterIt) {
  FluxDescripteur& flux = ouvrir("12");
  int entier = 0;
  ASSERT_EQ(convertirEntier(flux, entier), Conversion::reussie);
  EXPECT_EQ(flux.regarder(), -1);
  deposerFichier(dossier_.sous("saisie"),
                 "12 34");  // a closed terminal must not be waited on again
  EXPECT_EQ(flux.regarder(), -1);
}

TEST_F(FluxDescripteurTest, WhatWasReadAheadIsGivenBackToTheFile) {
  FluxDescripteur& flux = ouvrir("5 suite du fichier");
  int entier = 0;
  ASSERT_EQ(convertirEntier(flux, entier), Conversion::reussie);
  flux.rendreAvance();
  EXPECT_EQ(::lseek(descripteur_, 0, SEEK_CUR), 1);
  char suite[6] = {};
  ASSERT_EQ(::read(descripteur_, suite, 5), 5);
  EXPECT_STREQ(suite, " suit");
}

// Reads an int from a non-blocking pipe that a child fills after a pause; the exit status says
// whether 42 was read. Runs in a process of its own.
[[noreturn]] void lireSurTubeNonBloquant() {
  int bouts[2];
  if (::pipe(bouts) != 0 || ::fcntl(bouts[0], F_SETFL, O_NONBLOCK) != 0) {
    std::_Exit(5);
  }
  if (::fork() == 0) {
    const timespec pause{0, 100000000};
    ::nanosleep(&pause, nullptr);
    std::_Exit(::write(bouts[1], "42\n", 3) == 3 ? 0 : 4);
  }
  ::close(bouts[1]);
  std::array<char, 16> tampon{};
  FluxDescripteur flux(bouts[0], tampon, viderSortie);
  int entier = 0;
  std::_Exit(convertirEntier(flux, entier) == Conversion::reussie && entier == 42 ? 0 : 3);
}

// A descriptor with nothing to read yet is waited on, a non-blocking one too, instead of being
// taken for the end.
TEST_F(FluxDescripteurTest, ANonBlockingDescriptorIsWaitedOn) {
  EXPECT_EXIT(lireSurTubeNonBloquant(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
