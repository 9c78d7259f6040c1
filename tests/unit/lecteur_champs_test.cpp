// A data file's fields read one after the other, as fscanf reads them: where each field starts,
// how many of a record's fields read whole, the byte-order mark, a word's bound, and what a
// read that fails, or a folder in the file's place, leaves.
#include "app/core_logic/fichiers/lecteur_champs.hpp"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

namespace fs = std::filesystem;

class LecteurChampsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

  // The file of the test, holding `contenu`.
  std::string deposer(const std::string& contenu) const {
    std::string chemin = dossier_.sous("donnee/fichier.txt");
    deposerFichier(chemin, contenu);
    return chemin;
  }

  DossierTemporaire dossier_{"boutique-champs"};
};

// A field's place is its first byte, past the blanks before it: the place a report shows.
TEST_F(LecteurChampsTest, AFieldsPlaceIsItsFirstBytePastTheBlanks) {
  const std::string chemin = deposer("  7 \n\t x 1");
  LecteurChamps champs(chemin.c_str(), systemeReel());
  ASSERT_TRUE(champs.ouvert());
  off_t debut = -1;
  ASSERT_TRUE(champs.prochainNonBlanc(debut));
  EXPECT_EQ(debut, 2);
  int entier = 0;
  ASSERT_TRUE(champs.entier(entier));
  EXPECT_EQ(entier, 7);
  EXPECT_EQ(champs.position().champ, 2);
  EXPECT_EQ(champs.position().champsLus, 1);
  float reel = 0;
  EXPECT_FALSE(champs.reel(reel));
  EXPECT_EQ(champs.position().champ, 7);  // the x, past " \n\t "
  EXPECT_EQ(champs.position().champsLus, 1);
  EXPECT_FALSE(champs.position().finDuFichier);
}

// The end of the file before a field is told from a field that does not read; a new record
// starts its count again.
TEST_F(LecteurChampsTest, TheEndBeforeAFieldIsToldFromAFieldThatDoesNotRead) {
  const std::string chemin = deposer("1 2\n3 \n");
  LecteurChamps champs(chemin.c_str(), systemeReel());
  off_t debut = -1;
  int entier = 0;
  ASSERT_TRUE(champs.prochainNonBlanc(debut));
  ASSERT_TRUE(champs.entier(entier));
  ASSERT_TRUE(champs.entier(entier));
  ASSERT_TRUE(champs.prochainNonBlanc(debut));
  EXPECT_EQ(debut, 4);
  EXPECT_EQ(champs.position().champsLus, 0);
  ASSERT_TRUE(champs.entier(entier));
  EXPECT_FALSE(champs.entier(entier));
  EXPECT_TRUE(champs.position().finDuFichier);
  EXPECT_EQ(champs.position().champ, 7);
  EXPECT_EQ(champs.position().champsLus, 1);
  EXPECT_FALSE(champs.prochainNonBlanc(debut));
}

// A byte-order mark is taken only whole and only at the start; a word keeps its first bytes.
TEST_F(LecteurChampsTest, TakesAByteOrderMarkAtTheStartAndAWordUpToItsBound) {
  const struct {
    std::string contenu;
    std::string mot;
  } cas[] = {
      {"\xEF\xBB\xBF"
       "abc 1",
       "abc"},
      {"\xEF\xBB"
       "abc 1",
       "\xEF\xBB"
       "ab"},
      {"abcdefgh 1", "abcd"},
  };
  for (const auto& c : cas) {
    const std::string chemin = deposer(c.contenu);
    LecteurChamps champs(chemin.c_str(), systemeReel());
    champs.sauterMarqueOrdreOctets();
    std::string mot;
    ASSERT_TRUE(champs.mot(mot, 4)) << c.contenu;
    EXPECT_EQ(mot, c.mot.substr(0, 4)) << c.contenu;
  }
}

// A read that fails ends the file there and is told; a folder reads as an empty file, with no
// failure to tell; a file that cannot be opened says why through errno.
TEST_F(LecteurChampsTest, AFailedReadIsToldAndAFolderReadsEmpty) {
  const std::string chemin = deposer("1 2 3\n");
  {
    SystemeSimule systeme;
    systeme.echouer(Appel::Lire, chemin, EIO);
    LecteurChamps champs(chemin.c_str(), systeme.systeme());
    off_t debut = -1;
    EXPECT_FALSE(champs.prochainNonBlanc(debut));
    EXPECT_EQ(champs.erreurLecture(), EIO);
  }
  fs::remove(chemin);
  fs::create_directory(chemin);
  {
    LecteurChamps champs(chemin.c_str(), systemeReel());
    ASSERT_TRUE(champs.ouvert());
    off_t debut = -1;
    EXPECT_FALSE(champs.prochainNonBlanc(debut));
    EXPECT_EQ(champs.erreurLecture(), 0);
  }
  {
    SystemeSimule systeme;
    systeme.echouer(Appel::Ouvrir, chemin, EACCES);
    errno = 0;
    const LecteurChamps champs(chemin.c_str(), systeme.systeme());
    EXPECT_FALSE(champs.ouvert());
    EXPECT_EQ(errno, EACCES);
  }
}

}  // namespace
