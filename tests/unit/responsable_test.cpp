#include "app/core_logic/responsable.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "app/core_logic/fichiers.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

// Runs each test in a fresh folder holding an empty "donnee", and comes back afterwards.
class DossierDonnees : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

  static void ecrireMdp(const std::string& contenu) {
    deposerFichier(kFichierMotDePasse, contenu);
  }

  static std::string lireMdp() {
    return contenuFichier(kFichierMotDePasse);
  }

 private:
  DossierTemporaire dossier_{"responsable"};
};

struct CasChiffrement {
  std::string clair;
  int decalage;
  std::string chiffre;
};

TEST(Cesar, ShiftsLettersWithinTheirCaseAndKeepsOtherBytes) {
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
    std::string texte = c.clair;
    dechiffrerCesar(texte, c.decalage);
    EXPECT_EQ(texte, c.chiffre) << "dechiffrerCesar shifts forward too: " << c.clair;
  }
}

TEST(Cesar, ShiftsThatDifferBy26GiveTheSameWord) {
  for (int decalage = -60; decalage <= 60; ++decalage) {
    std::string a = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string b = a;
    chiffrementCesar(a, decalage);
    chiffrementCesar(b, decalage + 26);
    EXPECT_EQ(a, b) << decalage;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const char c = a[i];
      EXPECT_TRUE(i < 26 ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
          << "shift " << decalage << " gives byte " << static_cast<int>(c);
    }
  }
}

struct CasConnexion {
  const char* fichier;
  std::string entree;
  int attendu;
};

TEST_F(DossierDonnees, DecodageMdpComparesEncipheredForms) {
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
    EXPECT_EQ(decodageMDP(entree), c.attendu) << "file \"" << c.fichier << "\" entry " << c.entree;
  }
}

TEST_F(DossierDonnees, DecodageMdpLeavesTheEntryEnciphered) {
  ecrireMdp("erxwltxh 3");
  std::string entree = "boutique";
  ASSERT_EQ(decodageMDP(entree), 0);
  EXPECT_EQ(entree, "erxwltxh");
}

TEST_F(DossierDonnees, DecodageMdpWithoutFileGivesMinusOneSilently) {
  std::string entree = "boutique";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(decodageMDP(entree), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

struct CasEnregistrement {
  std::string mdp;
  int decalage;
  std::string fichier;
};

TEST_F(DossierDonnees, EnregistrerMotDePasseWritesWordBlankShiftWithoutNewline) {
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
    EXPECT_EQ(enregistrerMotDePasse(mdp, c.decalage), 0) << c.mdp;
    EXPECT_EQ(lireMdp(), c.fichier) << c.mdp << " shift " << c.decalage;
    EXPECT_EQ(mdp, c.fichier.substr(0, c.fichier.find(' '))) << "left enciphered: " << c.mdp;
  }
}

TEST_F(DossierDonnees, StoredPasswordIsAcceptedAtTheNextCheckOnly) {
  ecrireMdp("erxwltxh 3");
  std::string nouveau = "Nouveau";
  ASSERT_EQ(verifModifMDP(nouveau, "Nouveau", 30), 0);
  std::string ancien = "boutique";
  EXPECT_EQ(decodageMDP(ancien), -2);
  std::string entree = "Nouveau";
  EXPECT_EQ(decodageMDP(entree), 0);
}

TEST_F(DossierDonnees, FailedWriteKeepsFileAndWordAndSaysSo) {
  ecrireMdp("erxwltxh 3");
  SystemeSimule systeme;  // no temporary file can be created
  systeme.echouer(Appel::Ouvrir, cheminTemporaire(kFichierMotDePasse), EACCES);
  std::string mdp = "Nouveau";
  testing::internal::CaptureStderr();
  EXPECT_EQ(enregistrerMotDePasse(mdp, 4, systeme.systeme()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erreur lors de l'ouverture du fichier.\n");
  EXPECT_EQ(lireMdp(), "erxwltxh 3");
  EXPECT_EQ(mdp, "Nouveau");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("donnee"),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file left";
}

TEST_F(DossierDonnees, MismatchedConfirmationWritesNothing) {
  std::string mdp = "Nouveau";
  testing::internal::CaptureStderr();
  EXPECT_EQ(verifModifMDP(mdp, "nouveau", 4), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\tLes mot de passe ne sont pas identiques !\n");
  EXPECT_FALSE(std::filesystem::exists(kFichierMotDePasse));
  EXPECT_EQ(mdp, "Nouveau");
}

TEST(RechercheRefArticle, FindsTheFirstMatchAmongTheCountOnly) {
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
    int index = 42;
    testing::internal::CaptureStderr();
    rechercheRefArticle(tRef, c.ref, index, c.tLogique);
    const std::string erreur = testing::internal::GetCapturedStderr();
    EXPECT_EQ(index, c.index) << c.ref << " among " << c.tLogique;
    EXPECT_EQ(erreur, c.index < 0 ? "\t Article non trouvé.\n" : "") << c.ref;
  }
}

}  // namespace
