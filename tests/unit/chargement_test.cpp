// The load of both table files: what each reads, where and why it stops, what it says, and what
// it leaves the save when the file cannot be read whole.
#include "app/core_logic/fichiers/chargement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "support/outils.hpp"
#include "support/systeme_simule.hpp"
#include "support/tables_sur_disque.hpp"

namespace {

namespace fs = std::filesystem;

using Chargement = TablesSurDisque;

// The two tables read their records alike: any whitespace between fields, every complete record
// stored exactly as read (the loader checks no value), and a silent stop at the first record that
// is incomplete or not made of numbers. Each load is shown as the save would write it.
TEST_F(Chargement, BothTablesReadAnyWhitespaceAndStopAtTheFirstIncompleteRecord) {
  // A table of cases, in the order they read best; its padding costs nothing.
  const struct {  // NOLINT(clang-analyzer-optin.performance.Padding)
    Table table;
    const char* contenu;
    int charges;
    const char* lu;
  } cas[] = {
      {Table::clients, "1 2.345 0\n  2\t3\n1\n-7 -0.5 9\n", 3, "1 2.35 0\n2 3.00 1\n-7 -0.50 9\n"},
      {Table::articles, "\t 4\t  1.50\t 2.25\t 3.00\n5 0.1\n\n0.2 7\n", 2,
       "\t 4\t  1.50\t 2.25\t 3.00\n\t 5\t  0.10\t 0.20\t 7.00\n"},
      {Table::clients, "", 0, ""},
      {Table::clients, "\n \n", 0, ""},
      {Table::clients, "1 2.00 0\n2 3.00\n", 1, "1 2.00 0\n"},  // the last lacks its status
      {Table::clients, "1 2.00 0\n2 3.00", 1, "1 2.00 0\n"},    // and its newline
      {Table::clients, "1 2.00 0\nabc 1 1\n3 1 1\n", 1, "1 2.00 0\n"},
      {Table::clients, "1 2.00 0\n2 x 0\n3 1 1\n", 1, "1 2.00 0\n"},
      {Table::clients, "1 2.00 0\n2 3.00 -\n", 1, "1 2.00 0\n"},
      {Table::clients, "1 2.00 0\n2147483648 1 1\n", 1, "1 2.00 0\n"},  // beyond int
      {Table::clients, "x\n1 2.00 0\n", 0, ""},
      {Table::articles, "", 0, ""},
      {Table::articles, "1 1 1 1\n2 1 1\n", 1, "\t 1\t  1.00\t 1.00\t 1.00\n"},
      {Table::articles, "1 1 1 1\n2 1 1 prix\n3 1 1 1\n", 1, "\t 1\t  1.00\t 1.00\t 1.00\n"},
      // 2 then ".5 1 1"; the last "1" lacks its fields
      {Table::articles, "1 1 1 1\n2.5 1 1 1\n", 2,
       "\t 1\t  1.00\t 1.00\t 1.00\n\t 2\t  0.50\t 1.00\t 1.00\n"},
  };
  for (const auto& c : cas) {
    deposerFichier(fichierDe(c.table), c.contenu);
    const int charges = charger(c.table);
    EXPECT_EQ(charges, c.charges) << c.contenu;
    EXPECT_EQ(texteDe(c.table, charges), c.lu) << c.contenu;
    EXPECT_EQ(erreur, "") << c.contenu;
  }
  // The values as read, not as written back.
  deposerFichier(chemin("donnee/client.txt"), "1 2.345 0\n");
  ASSERT_EQ(charger(Table::clients), 1);
  EXPECT_EQ(tCagnotte[0], 2.345F);
}

std::string clientsNumerotes(int nombre) {
  std::string contenu;
  for (int i = 1; i <= nombre; ++i) {
    contenu += std::to_string(i) + " " + std::to_string(i) + ".50 0\n";
  }
  return contenu;
}

std::string articlesNumerotes(int nombre) {
  std::string contenu;
  for (int i = 1; i <= nombre; ++i) {
    contenu += "\t " + std::to_string(i) + "\t  1.00\t 2.00\t 3.00\n";
  }
  return contenu;
}

// Past 100 records, both tables load the first 100 and say "Tableau plein" once; a 101st record
// that is incomplete is no record, and the table is not said to be full.
TEST_F(Chargement, BothTablesLoadTheFirst100RecordsOfALongerFile) {
  const struct {
    Table table;
    std::string contenu;
    const char* erreur;
  } cas[] = {
      {Table::clients, clientsNumerotes(kCapacite), ""},
      {Table::clients, clientsNumerotes(kCapacite + 1), "Tableau plein"},
      {Table::clients, clientsNumerotes(kCapacite) + "101 1.00\n", ""},
      {Table::articles, articlesNumerotes(kCapacite + 1), "Tableau plein"},
      {Table::articles, articlesNumerotes(250), "Tableau plein"},
  };
  for (const auto& c : cas) {
    deposerFichier(fichierDe(c.table), c.contenu);
    EXPECT_EQ(charger(c.table), kCapacite) << c.contenu.size();
    EXPECT_EQ(erreur, c.erreur) << c.contenu.size();
    const ColonneEntiers& numeros = c.table == Table::clients ? tNumClient : tRef;
    EXPECT_EQ(numeros[0], 1);
    EXPECT_EQ(numeros[kCapacite - 1], kCapacite);
  }
}

TEST_F(Chargement, AMissingFileGivesMinusOneAndTheSystemsReport) {
  EXPECT_EQ(charger(Table::clients), -1);
  EXPECT_EQ(erreur, "fopen: No such file or directory\n");
  EXPECT_EQ(charger(Table::articles), -1);
  EXPECT_EQ(erreur, "fopen: No such file or directory\n");
}

// Wide spacing and large amounts: the file spans several read blocks, and every record of it,
// the last included, is loaded whole.
TEST_F(Chargement, AFileOfManyReadBlocksIsLoadedToItsLastRecord) {
  std::string fichier;
  for (int i = 1; i <= 100; ++i) {
    fichier += std::to_string(i) + std::string(150, ' ') + "123456789012.5" +
               std::string(150, '\t') + std::to_string(i % 2) + "\n";
  }
  ASSERT_GT(fichier.size(), std::size_t{3} * 8192);
  deposerFichier(chemin("donnee/client.txt"), fichier);
  ASSERT_EQ(charger(Table::clients), 100);
  EXPECT_EQ(tNumClient[99], 100);
  EXPECT_EQ(tCagnotte[99], 123456789012.5F);
  EXPECT_EQ(tSus[99], 0);
  EXPECT_EQ(rapport.debutReste, -1);
}

// Reads go through the seam too: a file that exists and cannot be opened, whoever runs the
// tests, loads as empty and is then never replaced; a read that fails ends the file, which is
// then never replaced either: what the failed read hid is not known. The second read is the one
// that finds the end of a small file: its failure hides nothing loaded, and still counts.
TEST_F(Chargement, AFileThatCannotBeReadWholeLoadsWhatWasReadAndRefusesEverySave) {
  const std::string depart = "1 5 0\n2 3 1\n";
  const struct {
    const char* nom;
    Appel appel;
    int rang;
    int charges;
  } cas[] = {
      {"the open refused", Appel::Ouvrir, 1, -1},
      {"the first read", Appel::Lire, 1, 0},
      {"the second read", Appel::Lire, 2, 2},
  };
  for (const Table table : {Table::clients, Table::articles}) {
    for (const auto& c : cas) {
      const std::string fichier = fichierDe(table);
      deposerFichier(fichier, table == Table::clients ? depart : "1 1 1 1\n2 2 2 2\n");
      const std::string avant = contenuFichier(fichier);
      SystemeSimule systeme;
      const int raison = c.appel == Appel::Ouvrir ? EACCES : EIO;
      systeme.echouer(c.appel, fichier, raison, c.rang);
      EXPECT_EQ(charger(table, systeme.systeme()), c.charges) << c.nom;
      EXPECT_EQ(rapport.erreur, raison) << c.nom;
      EXPECT_EQ(erreur, c.charges < 0 ? std::string("fopen: ") + std::strerror(raison) + "\n" : "")
          << c.nom;
      EXPECT_TRUE(systeme.toutFerme()) << c.nom;
      const ResteDuFichier& reste = table == Table::clients ? resteClients : resteArticles;
      EXPECT_EQ(reste.refus(), raison) << c.nom;
      EXPECT_FALSE(sauvegardeReessayable(reste)) << c.nom;
      EXPECT_FALSE(sauver(table, c.charges < 0 ? 0 : c.charges, systemeReel())) << c.nom;
      EXPECT_EQ(erreur, table == Table::clients
                            ? std::string("fopen: ") + std::strerror(raison) + "\n"
                            : "\n Problème ouverture ficher\n")
          << c.nom;
      EXPECT_EQ(contenuFichier(fichier), avant) << c.nom;
    }
  }
  EXPECT_EQ(fichiers(), (std::set<std::string>{"articles.txt", "client.txt"}));
}

// A folder in a table file's place reads as an empty file, with nothing to say: the session
// starts with an empty table. Its save fails, as no file can replace a folder, and trying again
// can help: once the folder is moved away, the save makes the file.
TEST_F(Chargement, AFolderInATableFilesPlaceReadsEmptyAndSavesOnceItIsGone) {
  for (const Table table : {Table::clients, Table::articles}) {
    const std::string fichier = fichierDe(table);
    fs::create_directory(fichier);
    deposerFichier(fichier + "/dedans", "1 2 0\n");
    EXPECT_EQ(charger(table), 0);
    EXPECT_EQ(erreur, "");
    EXPECT_EQ(rapport.erreur, 0);
    EXPECT_EQ(rapport.debutReste, -1);
    const ResteDuFichier& reste = table == Table::clients ? resteClients : resteArticles;
    tNumClient[0] = 4;
    tRef[0] = 4;
    EXPECT_FALSE(sauver(table, 1));
    EXPECT_EQ(erreur, table == Table::clients
                          ? std::string("fopen: ") + std::strerror(EISDIR) + "\n"
                          : "\n Problème ouverture ficher\n");
    EXPECT_TRUE(sauvegardeReessayable(reste));
    EXPECT_EQ(contenuFichier(fichier + "/dedans"), "1 2 0\n");
    fs::remove_all(fichier);
    EXPECT_TRUE(sauver(table, 1));
    EXPECT_EQ(contenuFichier(fichier), texteDe(table, 1));
  }
}

// Where and why a load stops: the offset of the record not loaded, and, in it, the field that did
// not read (its first byte, past the blanks before it), how many fields read whole, whether the
// file ended before it. A complete record past the capacity stops the load at its start.
TEST_F(Chargement, SaysWhereAndWhyTheLoadStopped) {
  const struct {
    const char* contenu;
    off_t debutReste;
    off_t champ;
    int champsLus;
    bool finDuFichier;
  } cas[] = {
      {"1 5 0\n2  x 1\n", 6, 9, 1, false},
      {"1 5 0\n\t2\t3.5\t\t-\n", 7, 14, 2, false},
      {"1 5 0\n2 3.5", 6, 11, 2, true},
      {"1 5 0\n2 3.5 \n\n", 6, 14, 2, true},
      {"x", 0, 0, 0, false},
      {"1 5 0\n", -1, -1, 0, false},
  };
  for (const auto& c : cas) {
    deposerFichier(chemin("donnee/client.txt"), c.contenu);
    charger(Table::clients);
    EXPECT_EQ(rapport.debutReste, c.debutReste) << c.contenu;
    if (c.debutReste >= 0) {
      EXPECT_EQ(rapport.arret.champ, c.champ) << c.contenu;
      EXPECT_EQ(rapport.arret.champsLus, c.champsLus) << c.contenu;
      EXPECT_EQ(rapport.arret.finDuFichier, c.finDuFichier) << c.contenu;
    }
    EXPECT_FALSE(rapport.auDelaCapacite) << c.contenu;
  }
  std::string plein;
  for (int i = 1; i <= kCapacite + 1; ++i) {
    plein += std::to_string(i % 10) + " 1 0\n";
  }
  deposerFichier(chemin("donnee/client.txt"), plein + "x");
  charger(Table::clients);
  EXPECT_TRUE(rapport.auDelaCapacite);
  EXPECT_EQ(rapport.debutReste, 6 * kCapacite);
  EXPECT_EQ(rapport.arret.champ, 6 * kCapacite);
  EXPECT_EQ(rapport.arret.champsLus, 0);
}

TEST_F(Chargement, ARepeatedReferenceInAFileIsFoundAtItsFirstPosition) {
  deposerFichier(chemin("donnee/articles.txt"), "3 1 1 1\n8 1 1 1\n3 2 2 2\n");
  const int tLogArticle = charger(Table::articles);
  ASSERT_EQ(tLogArticle, 3);
  EXPECT_EQ(trouver_index_article(3, tRef, tLogArticle), 0);
  EXPECT_EQ(trouver_index_article(8, tRef, tLogArticle), 1);
}

// Every failure a load can meet, each call of it failed in turn: the load says so (the file
// refused, or nothing loaded), and a save after it never loses a byte: the file is then as it
// was, or as the sound load saves it.
TEST_F(Chargement, EveryCallOfALoadThatFailsLosesNothingAtTheNextSave) {
  for (const std::string& suite : {std::string("x\n"), "x\n" + std::string(100000, ' ')}) {
    const std::string ancien = "1 5 0\n2 3 1\n" + suite;
    const std::string nouveau = "1 5.00 0\n2 3.00 1\n9 0.00 0\n" + suite;
    const std::string fichier = chemin("donnee/client.txt");
    std::size_t appels = 0;
    {
      deposerFichier(fichier, ancien);
      SystemeSimule systeme;
      ASSERT_EQ(charger(Table::clients, systeme.systeme()), 2);
      appels = systeme.appels().size();
      resteClients = ResteDuFichier{};  // closed through this seam, before it goes
    }
    for (std::size_t k = 1; k <= appels; ++k) {
      deposerFichier(fichier, ancien);
      SystemeSimule systeme;
      systeme.echouerAppelNumero(k, EIO);
      const int nombre = charger(Table::clients, systeme.systeme());
      const std::string quoi = "call " + std::to_string(k) + " of " + std::to_string(suite.size());
      EXPECT_TRUE(nombre == -1 || nombre == 2 || resteClients.refus() != 0) << quoi;
      const int charges = std::max(nombre, 0);
      tNumClient[static_cast<std::size_t>(charges)] = 9;
      tCagnotte[static_cast<std::size_t>(charges)] = 0;
      tSus[static_cast<std::size_t>(charges)] = 0;
      const bool sauve = sauver(Table::clients, charges + 1);
      EXPECT_EQ(contenuFichier(fichier), sauve ? nouveau : ancien) << quoi << ": loaded " << nombre;
      resteClients = ResteDuFichier{};
      EXPECT_TRUE(systeme.toutFerme()) << quoi;
    }
  }
}

}  // namespace
