/*
 * Checks the password's cipher, its file and the login check, then the changes made to the article
 * and client tables. The password tests share one file in the fixture's folder: they write it raw
 * or through the code under test, then read it back raw or through `decodageMDP`. The cipher and
 * table tests work on values in memory and never look at that folder. Expected results are literal
 * return codes and texts, so a changed code or message must be changed here too.
 */
#include "app/core_logic/responsable.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core_logic/fichiers/fichiers.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

// Runs each test in a fresh folder holding an empty "donnee".
class Responsable : public testing::Test {
 protected:
  // A fatal failure here keeps the test's body from running, so no test goes on without its
  // folder.
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

  // Writes the bytes as given, with no enciphering, which lets a test store a damaged or
  // hand-written file.
  void ecrireMdp(const std::string& contenu) const {
    deposerFichier(reel_.chemins.motDePasse, contenu);
  }

  std::string lireMdp() const {
    return contenuFichier(reel_.chemins.motDePasse);
  }

  // Must stay declared before `reel_`: members are initialised in declaration order, and `reel_`
  // is made from this one.
  DossierTemporaire dossier_{"responsable"};
  const Stockage reel_ = dossier_.stockage(systemeReel());  // the folder's shop, on the real disk
};

struct CasChiffrement {
  std::string clair;
  int decalage;
  std::string chiffre;
};

// The last shifts are the ends of int, where adding a letter to the shift in plain int arithmetic
// could overflow. With INT_MAX acting as 23, a (0) becomes x (23) and z (25) becomes 48 - 26 = 22,
// w.
TEST_F(Responsable, TheCipherShiftsLettersWithinTheirCaseAndKeepsOtherBytes) {
  const CasChiffrement cas[] = {
      {"abc", 1, "bcd"},
      {"xyz", 3, "abc"},  // past z back to a
      {"XYZ", 3, "ABC"},  // past Z back to A
      {"Boutique", 3, "Erxwltxh"},
      {"zZ", 1, "aA"},
      {"a1-_ é!", 5, "f1-_ é!"},  // digits, signs and UTF-8 bytes pass through
      {"2024", 7, "2024"},
      {"abc", 27, "bcd"},  // 27 acts as 1
      {"abc", -1, "zab"},
      {"ABC", -27, "ZAB"},
      {"MotDePasse", 0, "MotDePasse"},
      {"MotDePasse", 26, "MotDePasse"},
      {"MotDePasse", 52, "MotDePasse"},
      {"MotDePasse", -26, "MotDePasse"},
      {"az", INT_MAX, "xw"},  // INT_MAX is 23 modulo 26
      {"az", INT_MIN, "cb"},  // INT_MIN is 2 modulo 26
      {"", 4, ""},
  };
  for (const CasChiffrement& c : cas) {
    std::string mdp = c.clair;
    chiffrementCesar(mdp, c.decalage);
    EXPECT_EQ(mdp, c.chiffre) << c.clair << " shift " << c.decalage;
    // Held to the same result as `chiffrementCesar`, not to its inverse: "abc" with shift 1 gives
    // "bcd" here too, and "bcd" would not come back to "abc".
    std::string texte = c.clair;
    dechiffrerCesar(texte, c.decalage);
    EXPECT_EQ(texte, c.chiffre) << "dechiffrerCesar shifts forward too: " << c.clair;
  }
}

TEST_F(Responsable, CipherShiftsThatDifferBy26GiveTheSameWord) {
  // The range has both signs and crosses several multiples of 26. It includes pairs whose sign
  // differs, such as -1 and 25.
  for (int decalage = -60; decalage <= 60; ++decalage) {
    std::string a = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string b = a;
    chiffrementCesar(a, decalage);
    chiffrementCesar(b, decalage + 26);
    EXPECT_EQ(a, b) << decalage;
    // Equal words alone would not show that the letters stayed letters, since both could leave the
    // alphabet in the same way. The first 26 positions must stay lower case, the others upper
    // case.
    for (std::size_t i = 0; i < a.size(); ++i) {
      const char c = a[i];
      EXPECT_TRUE(i < 26 ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
          << "shift " << decalage << " gives byte " << static_cast<int>(c);
    }
  }
}

// `attendu` is 0 for an accepted entry and -2 for a refused one, a file that cannot be understood
// included. The -1 of an absent file has its own test.
struct CasConnexion {
  const char* fichier;
  std::string entree;
  int attendu;
};

// The entry is enciphered with the file's shift and compared with the stored word: "boutique"
// moved by 3, or by 29, is "erxwltxh". The rows of 20 and 21 letters fix the length limit: the
// longer entry is refused even though it equals the stored word.
TEST_F(Responsable, DecodageMdpComparesEncipheredForms) {
  const std::string vingt(20, 'a');
  const std::string vingtEtUn(21, 'a');
  const CasConnexion cas[] = {
      {"erxwltxh 3", "boutique", 0},
      {"erxwltxh 3", "Boutique", -2},  // case counts
      {"erxwltxh 3", "boutiqu", -2},
      {"erxwltxh 3", "erxwltxh", -2},  // the stored form is not the password
      {"erxwltxh 29", "boutique", 0},
      {"ylrqfnrb -3", "boutique", 0},  // a negative shift in a hand-written file
      {"\n\t erxwltxh \n 3\n", "boutique", 0},
      {"1234 9", "1234", 0},
      {"aaaaaaaaaaaaaaaaaaaa 0", vingt, 0},
      {"aaaaaaaaaaaaaaaaaaaaa 0", vingtEtUn, -2},  // longer than a password can be
      // Damaged files: no word, or no readable shift after it.
      {"", "boutique", -2},
      {" \n\t", "boutique", -2},
      {"erxwltxh", "boutique", -2},
      {"erxwltxh ", "boutique", -2},
      {"erxwltxh x3", "boutique", -2},
      {"erxwltxh 99999999999", "boutique", -2},
  };
  for (const CasConnexion& c : cas) {
    ecrireMdp(c.fichier);
    std::string entree = c.entree;
    EXPECT_EQ(decodageMDP(entree, reel_), c.attendu)
        << "file \"" << c.fichier << "\" entry " << c.entree;
  }
}

// The entry is changed in place, so the same string can't be checked twice: a second call would
// encipher "erxwltxh" into "huazowak" and answer -2. A caller that still needs the clear word must
// copy it first.
TEST_F(Responsable, DecodageMdpLeavesTheEntryEnciphered) {
  ecrireMdp("erxwltxh 3");
  std::string entree = "boutique";
  ASSERT_EQ(decodageMDP(entree, reel_), 0);
  EXPECT_EQ(entree, "erxwltxh");
}

// The fixture's folder starts empty, so leaving out `ecrireMdp` is enough to have no file. The
// distinct code is the only sign the caller gets, as nothing is printed on either stream.
TEST_F(Responsable, DecodageMdpWithoutFileGivesMinusOneSilently) {
  std::string entree = "boutique";
  capturerSortie();
  testing::internal::CaptureStderr();
  EXPECT_EQ(decodageMDP(entree, reel_), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sortieCapturee(), "");
}

// `fichier` is the whole content expected, without a line end. Its part before the blank is also
// what `mdp` must hold after the call.
struct CasEnregistrement {
  std::string mdp;
  int decalage;
  std::string fichier;
};

TEST_F(Responsable, EnregistrerMotDePasseWritesWordBlankShiftWithoutNewline) {
  const CasEnregistrement cas[] = {
      {"boutique", 3, "erxwltxh 3"},
      {"boutique", 29, "erxwltxh 29"},  // the shift is recorded as
                                        // given
      {"Secret", 0, "Secret 0"},
      {"Secret", 26, "Secret 26"},
      {"4321", 11, "4321 11"},
  };
  for (const CasEnregistrement& c : cas) {
    std::string mdp = c.mdp;
    EXPECT_EQ(enregistrerMotDePasse(mdp, c.decalage, reel_), 0) << c.mdp;
    EXPECT_EQ(lireMdp(), c.fichier) << c.mdp << " shift " << c.decalage;
    EXPECT_EQ(mdp, c.fichier.substr(0, c.fichier.find(' '))) << "left enciphered: " << c.mdp;
  }
}

// Shift 30 moves letters by 4 but is beyond one turn of the alphabet, so writing and checking must
// agree on how it wraps. The old password is refused with the very next call, which shows that the
// check goes by the new file.
TEST_F(Responsable, StoredPasswordIsAcceptedAtTheNextCheckOnly) {
  ecrireMdp("erxwltxh 3");
  std::string nouveau = "Nouveau";
  ASSERT_EQ(verifModifMDP(nouveau, "Nouveau", 30, reel_), 0);
  std::string ancien = "boutique";
  EXPECT_EQ(decodageMDP(ancien, reel_), -2);
  std::string entree = "Nouveau";
  EXPECT_EQ(decodageMDP(entree, reel_), 0);
}

TEST_F(Responsable, FailedWriteKeepsFileAndWordAndSaysSo) {
  ecrireMdp("erxwltxh 3");
  // Two views of one folder: the write goes through the simulated system, whose opening of the
  // temporary file fails, while `reel_` reads the real disk to see what is left.
  SystemeSimule systeme;  // no temporary file can be created
  systeme.echouer(Appel::Ouvrir, cheminTemporaire(reel_.chemins.motDePasse), EACCES);
  std::string mdp = "Nouveau";
  testing::internal::CaptureStderr();
  EXPECT_EQ(enregistrerMotDePasse(mdp, 4, dossier_.stockage(systeme.systeme())), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erreur lors de l'ouverture du fichier.\n");
  EXPECT_EQ(lireMdp(), "erxwltxh 3");
  // Unlike after a success, the word is still clear, so trying again with the same string would
  // not encipher it twice.
  EXPECT_EQ(mdp, "Nouveau");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(reel_.chemins.dossier),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file left";
}

// The two words differ only by the case of one letter, which is enough to refuse. No password file
// existed before the call, so its absence afterwards proves that nothing was written.
TEST_F(Responsable, MismatchedConfirmationWritesNothing) {
  std::string mdp = "Nouveau";
  testing::internal::CaptureStderr();
  EXPECT_EQ(verifModifMDP(mdp, "nouveau", 4, reel_), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\tLes mot de passe ne sont pas identiques !\n");
  EXPECT_FALSE(std::filesystem::exists(reel_.chemins.motDePasse));
  EXPECT_EQ(mdp, "Nouveau");
}

TEST_F(Responsable, RechercheRefArticleFindsTheFirstMatchAmongTheCountOnly) {
  const int tRef[] = {101, 102, 101, 103, 104};
  struct Cas {
    int ref;
    int tLogique;
    int index;
  };
  const Cas cas[] = {
      {101, 5, 0}, {102, 5, 1}, {104, 5, 4}, {104, 4, -1}, {101, 0, -1}, {999, 5, -1},
  };
  for (const Cas& c : cas) {
    // 42 is neither a position in the table nor the -1 of a failed search, so a call that left
    // `index` untouched would be caught in both outcomes.
    int index = 42;
    testing::internal::CaptureStderr();
    rechercheRefArticle(tRef, c.ref, index, c.tLogique);
    const std::string erreur = testing::internal::GetCapturedStderr();
    EXPECT_EQ(index, c.index) << c.ref << " among " << c.tLogique;
    EXPECT_EQ(erreur, c.index < 0 ? "\t Article non trouvé.\n" : "") << c.ref;
  }
}

}  // namespace

namespace {

// The catalogue changes, applied without a keyboard: each case starts from articles 5 and 7.
TEST_F(Responsable, InsererArticleTestsTheCapacityThenTheReference) {
  // When both refusals apply, the capacity wins: reference 5 in a full catalogue gives -2, not -1.
  // `insererClient` answers in the opposite order.
  const struct {
    const char* nom;
    int tLogique;  // of the two articles, how many are loaded
    int tPhysique;
    int ref;
    int resultat;
    int apres;
  } cas[] = {
      {"a new reference", 2, 100, 9, 0, 3},
      {"a reference already there", 2, 100, 7, -1, 2},
      {"a full catalogue, new reference", 2, 2, 9, -2, 2},
      {"a full catalogue, reference there", 2, 2, 5, -2, 2},
      {"a reference past the count is new", 1, 100, 7, 0, 2},
      {"an empty catalogue", 0, 100, 5, 0, 1},
  };
  for (const auto& c : cas) {
    ColonneEntiers tRef{5, 7};
    ColonneReels tPoids{1, 2};
    ColonneReels tVol{1, 2};
    ColonneReels tPrix{1, 2};
    int tLogique = c.tLogique;
    EXPECT_EQ(
        insererArticle(tRef, tPoids, tVol, tPrix, tLogique, c.tPhysique, c.ref, 0.5F, 1.5F, 2.5F),
        c.resultat)
        << c.nom;
    EXPECT_EQ(tLogique, c.apres) << c.nom;
    if (c.resultat == 0) {
      // The old count is the new article's position. With one article loaded, reference 7 lies at
      // position 1, behind the count, and is simply overwritten.
      EXPECT_EQ(tRef[c.tLogique], c.ref) << c.nom;
      EXPECT_EQ(tPoids[c.tLogique], 0.5F) << c.nom;
      EXPECT_EQ(tVol[c.tLogique], 1.5F) << c.nom;
      EXPECT_EQ(tPrix[c.tLogique], 2.5F) << c.nom;
    }
  }
}

TEST_F(Responsable, RetirerEntreeEtChangerArticleKeepTheOthersInOrder) {
  ColonneEntiers tRef{5, 7, 9};
  ColonneReels tPoids{1, 2, 3};
  ColonneReels tVol{4, 5, 6};
  ColonneReels tPrix{7, 8, 9};
  int tLogique = 3;
  // Changing position 2 before removing position 0 makes the new values slide to position 1, so a
  // column that failed to move with the others would show.
  changerArticle(tPoids, tVol, tPrix, 2, 0.25F, 0.5F, 0.75F);
  retirerEntree(0, tLogique, tRef, tPoids, tVol, tPrix);
  EXPECT_EQ(tLogique, 2);
  EXPECT_EQ((std::vector<int>{tRef[0], tRef[1]}), (std::vector<int>{7, 9}));
  EXPECT_EQ((std::vector<float>{tPoids[0], tVol[0], tPrix[0]}), (std::vector<float>{2, 5, 8}));
  EXPECT_EQ((std::vector<float>{tPoids[1], tVol[1], tPrix[1]}),
            (std::vector<float>{0.25F, 0.5F, 0.75F}));
}

// A client added where a deleted one was starts afresh, whatever that one held.
TEST_F(Responsable, InsererClientTestsTheNumberThenTheCapacity) {
  // The number is tested before the capacity: client 3 in a full table gives -1, and only an
  // unknown number there gives -2.
  const struct {
    const char* nom;
    int tPhysique;
    int numero;
    int resultat;
  } cas[] = {
      {"a new number", 100, 9, 0},
      {"a number already there", 100, 3, -1},
      {"a full table, number there", 1, 3, -1},
      {"a full table, new number", 1, 9, -2},
  };
  for (const auto& c : cas) {
    ColonneEntiers tNumClient{3, 4};
    ColonneReels tCagnotte{12.5F, 99.0F};
    ColonneEntiers tSus{0, 1};
    int tLogique = 1;  // client 4 was deleted: its kitty and status still lie behind the count
    EXPECT_EQ(insererClient(tNumClient, tCagnotte, tSus, tLogique, c.tPhysique, c.numero),
              c.resultat)
        << c.nom;
    EXPECT_EQ(tLogique, c.resultat == 0 ? 2 : 1) << c.nom;
    if (c.resultat == 0) {
      // Position 1 still held client 4, with a kitty of 99 and a status of 1. All three columns
      // must be written, or the new client would inherit them.
      EXPECT_EQ(tNumClient[1], c.numero) << c.nom;
      EXPECT_EQ(tCagnotte[1], 0.0F) << c.nom;
      EXPECT_EQ(tSus[1], 0) << c.nom;
    }
  }
}

}  // namespace
