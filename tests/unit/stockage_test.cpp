// The save of a shop's file: the tables' formats read back, the file replaced whole or left as it
// was, the refusals, and whether trying again can help.
#include "app/core_logic/fichiers/stockage.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/outils.hpp"
#include "support/systeme_simule.hpp"
#include "support/tables_sur_disque.hpp"

namespace {

namespace fs = std::filesystem;

using Stockage = TablesSurDisque;

// Fills tables in memory, saves them to files on disk, then compares the exact bytes and, in the
// format tests, loads them back. Several tests hand the save a simulated file system that fails
// chosen calls, and check the result, the text in `erreur`, the target's bytes and the names left
// in the folder. Two ways of choosing the failure are used: PanneFichiers ties it to a named step
// of the replacement, while the last test fails calls by their number. The tables, `erreur` and
// the rests of the client and article files belong to the fixture, so a load or a save changes
// what the next one starts from.
TEST_F(Stockage, ClientsSavedAreReadBackToTwoDecimals) {
  const int numeros[] = {3, 1, 7, 12};
  // Each amount tests one edge of the two-decimal format: 2.345F rounds up to 2.35, -0.004F
  // becomes 0.00 with no minus sign, and 1234567.0F keeps all its digits.
  const float cagnottes[] = {2.345F, 10.0F, -0.004F, 1234567.0F};
  const int statuts[] = {0, 1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    tNumClient[i] = numeros[i];
    tCagnotte[i] = cagnottes[i];
    tSus[i] = statuts[i];
  }
  ASSERT_TRUE(sauver(Table::clients, 4));
  EXPECT_EQ(erreur, "");
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")),
            "3 2.35 0\n1 10.00 1\n7 0.00 0\n12 1234567.00 1\n");
  EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"});

  // The tables are cleared so that the values compared below can only come from the file.
  tNumClient = {};
  tCagnotte = {};
  tSus = {};
  ASSERT_EQ(charger(Table::clients), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tNumClient[i], numeros[i]);
    // Rounding to two decimals moves an amount by at most half a hundredth, hence the 0.005
    // tolerance: 10.00 comes back exact, while 2.345 comes back as 2.35.
    EXPECT_NEAR(tCagnotte[i], cagnottes[i], 0.005F) << i;
    EXPECT_EQ(tSus[i], statuts[i]);
  }
  EXPECT_EQ(tCagnotte[0], 2.35F);
}

TEST_F(Stockage, ArticlesSavedStartWithATabAndAreReadBackToTwoDecimals) {
  tRef[0] = 5;
  tPoids[0] = 1.5F;
  // 0.125 is exact in binary and lies halfway between 0.12 and 0.13; the tie goes to the even
  // digit, so the file holds 0.12. By contrast 19.999 is simply nearer to 20.00.
  tVol[0] = 0.125F;
  tPrix[0] = 19.999F;
  tRef[1] = 5;  // a repeated reference is saved as it stands
  tPoids[1] = -0.001F;
  tVol[1] = 100.0F;
  tPrix[1] = 2.345F;
  ASSERT_TRUE(sauver(Table::articles, 2));
  EXPECT_EQ(erreur, "");
  EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")),
            "\t 5\t  1.50\t 0.12\t 20.00\n"
            "\t 5\t  0.00\t 100.00\t 2.35\n");

  ASSERT_EQ(charger(Table::articles), 2);
  EXPECT_EQ(tRef[0], 5);
  EXPECT_EQ(tPoids[0], 1.5F);
  EXPECT_EQ(tVol[0], 0.12F);
  EXPECT_EQ(tPrix[0], 20.0F);
  EXPECT_EQ(tPoids[1], 0.0F);
  EXPECT_EQ(tPrix[1], 2.35F);
}

TEST_F(Stockage, SavingAnEmptyTableLeavesAnEmptyFile) {
  // Both files start with a row, so an empty result proves that a save of zero rows still replaces
  // the file instead of skipping the work.
  deposerFichier(chemin("donnee/client.txt"), "1 2.00 0\n");
  deposerFichier(chemin("donnee/articles.txt"), "1 1 1 1\n");
  ASSERT_TRUE(sauver(Table::clients, 0));
  ASSERT_TRUE(sauver(Table::articles, 0));
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "");
  EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")), "");
  EXPECT_EQ(charger(Table::clients), 0);
}

TEST_F(Stockage, ASaveKeepsTheTargetsPermissions) {
  // The target must exist with an unusual mode before the save: since the save puts another file
  // in its place, 0640 survives only if it is carried over to the new one.
  deposerFichier(chemin("donnee/client.txt"), "ancien\n");
  ::chmod(chemin("donnee/client.txt").c_str(), 0640);
  ASSERT_TRUE(sauver(Table::clients, 0));
  struct stat etat {};
  ASSERT_EQ(::stat(chemin("donnee/client.txt").c_str(), &etat), 0);
  // The mask 07777 drops the file type bits from st_mode and keeps the permissions and the special
  // bits.
  EXPECT_EQ(etat.st_mode & 07777, 0640U);

  // A new file gets the permissions the umask allows.
  const mode_t masque = ::umask(022);
  ASSERT_TRUE(sauver(Table::articles, 0));
  ::umask(masque);
  ASSERT_EQ(::stat(chemin("donnee/articles.txt").c_str(), &etat), 0);
  // A umask of 022 removes write access for group and others: 0666 without those bits is 0644.
  EXPECT_EQ(etat.st_mode & 07777, 0644U);
}

// A file system on which replacing `cible` fails at the chosen step with the chosen reason; the
// other steps are real.
struct PanneFichiers {
  enum class Etape { kCreer, kEcrire, kEcrireApresUnMorceau, kFermer, kRenommer };

  PanneFichiers(Etape etape, int raison, const std::string& cible)
      : temporaire(cheminTemporaire(cible)) {
    switch (etape) {
      case Etape::kCreer:
        // Creating, writing and closing concern the temporary file, so those failures are attached
        // to its path; the rename is matched by the target's path instead.
        simule.echouer(Appel::Ouvrir, temporaire, raison);
        break;
      case Etape::kEcrire:
        simule.echouer(Appel::Ecrire, temporaire, raison, 0);
        break;
      case Etape::kEcrireApresUnMorceau:
        // The first call writes a few bytes, the next one fails.
        simule.limiterEcritures(3);
        // With writes limited to 3 bytes, call 1 leaves a partial temporary file and call 2 fails,
        // so the save has something half written to clean up.
        simule.echouer(Appel::Ecrire, temporaire, raison, 2);
        break;
      case Etape::kFermer:
        simule.echouer(Appel::Fermer, temporaire, raison);
        break;
      case Etape::kRenommer:
        simule.echouer(Appel::Renommer, cible, raison);
        break;
    }
  }

  const SystemeFichiers& systeme() const {
    return simule.systeme();
  }

  // How many times the temporary file's descriptor was closed.
  int fermetures() const {
    // A close that was made to fail is counted too, which is how a second close of the same
    // descriptor would show.
    const std::vector<AppelVu> fermetures = simule.appelsDe(Appel::Fermer);
    return static_cast<int>(
        std::count_if(fermetures.begin(), fermetures.end(),
                      [this](const AppelVu& vu) { return vu.chemin == temporaire; }));
  }

  std::string temporaire;
  SystemeSimule simule;
};

TEST_F(Stockage, AFailedSaveLeavesTheTargetAsItWasAndNoTemporaryFile) {
  using Etape = PanneFichiers::Etape;
  const struct {
    Etape etape;
    int raison;
    // Expected closes of the temporary file: none when it could not be created, since there is no
    // descriptor, and exactly one otherwise. The kFermer row also expects 1, so a failed close
    // must not be tried again.
    int fermetures;
  } cas[] = {
      {Etape::kCreer, EACCES, 0},
      {Etape::kEcrire, ENOSPC, 1},
      {Etape::kEcrireApresUnMorceau, EIO, 1},
      {Etape::kFermer, EDQUOT, 1},
      {Etape::kRenommer, EXDEV, 1},
  };
  // The old text is deliberately not in the format a save writes (three decimals, leading spaces),
  // so even a rewrite of the same values would be noticed.
  const std::string ancienClients = "1 2.345 0\n  2 3 1\n";
  const std::string ancienArticles = "1 1 1 1\n";
  for (int i = 0; i < 3; ++i) {
    tNumClient[i] = i + 10;
    tRef[i] = i + 20;
  }
  for (const auto& c : cas) {
    const int numero = static_cast<int>(c.etape);
    deposerFichier(chemin("donnee/client.txt"), ancienClients);
    deposerFichier(chemin("donnee/articles.txt"), ancienArticles);

    const PanneFichiers panneClients(c.etape, c.raison, chemin("donnee/client.txt"));
    EXPECT_FALSE(sauver(Table::clients, 3, panneClients.systeme())) << numero;
    // The client message starts with "fopen: " whichever step failed, and only the system's reason
    // after it varies. The article message below is fixed and carries no reason.
    EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(c.raison) + "\n") << numero;
    EXPECT_EQ(panneClients.fermetures(), c.fermetures) << numero;
    EXPECT_TRUE(panneClients.simule.toutFerme()) << numero;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), ancienClients) << numero;

    const PanneFichiers panneArticles(c.etape, c.raison, chemin("donnee/articles.txt"));
    EXPECT_FALSE(sauver(Table::articles, 3, panneArticles.systeme())) << numero;
    EXPECT_EQ(erreur, "\n Problème ouverture ficher\n") << numero;
    EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")), ancienArticles) << numero;

    // Checked after both failed saves: any temporary file left by either would appear as an extra
    // name.
    EXPECT_EQ(fichiers(), (std::set<std::string>{"articles.txt", "client.txt"})) << numero;
  }
}

TEST_F(Stockage, AnInterruptedWriteIsRetried) {
  SystemeSimule systeme;
  systeme.limiterEcritures(4);  // short writes too
  // The row "1 2.50 0\n" is 9 bytes, so at 4 bytes a call it takes three successful writes of 4, 4
  // and 1. Interrupting calls 1, 3 and 5 puts those writes at calls 2, 4 and 6, hence the 6 calls
  // expected; a retry that lost its position would damage the text.
  for (const int rang : {1, 3, 5}) {
    systeme.echouer(Appel::Ecrire, cheminTemporaire(chemin("donnee/client.txt")), EINTR, rang);
  }
  tNumClient[0] = 1;
  tCagnotte[0] = 2.5F;
  ASSERT_TRUE(sauver(Table::clients, 1, systeme.systeme()));
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 2.50 0\n");
  EXPECT_EQ(systeme.appelsDe(Appel::Ecrire).size(), 6U) << "three interrupted, three short";
}

TEST_F(Stockage, ASaveWithoutItsFolderFailsWithTheSystemsReason) {
  // fs::remove deletes a folder only when it is empty, which donnee is at this point. The save
  // must then fail and not create the folder again.
  fs::remove(chemin("donnee"));
  EXPECT_FALSE(sauver(Table::clients, 0));
  EXPECT_EQ(erreur, "fopen: No such file or directory\n");
  EXPECT_FALSE(fs::exists(chemin("donnee")));
}

TEST_F(Stockage, ASaveOverADirectoryFailsAndLeavesIt) {
  fs::create_directory(chemin("donnee/client.txt"));
  // The file inside shows that the directory was neither emptied nor replaced, and the listing
  // afterwards that no temporary file stayed beside it.
  deposerFichier(chemin("donnee/client.txt/dedans"), "x");
  EXPECT_FALSE(sauver(Table::clients, 0));
  EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(EISDIR) + "\n");
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt/dedans")), "x");
  EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"});
}

TEST_F(Stockage, AFileThatCouldNotBeReadIsNeverReplaced) {
  deposerFichier(chemin("donnee/client.txt"), "1 5 0\n");
  // The file on disk is perfectly readable here; the refusal comes only from the rest recorded as
  // if an earlier load had failed. A save of zero rows would otherwise wipe a row that was never
  // loaded.
  resteClients = ResteDuFichier::refuse(EACCES);
  EXPECT_FALSE(sauver(Table::clients, 0));
  EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(EACCES) + "\n");
  // No articles file exists in this test, so the final listing also shows that a refused save
  // creates none.
  resteArticles = ResteDuFichier::refuse(EIO);
  EXPECT_FALSE(sauver(Table::articles, 0));
  EXPECT_EQ(erreur, "\n Problème ouverture ficher\n");
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 5 0\n");
  EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"});
}

// Every failure a save can meet, found by running it once to record its calls through the seam,
// then again failing each of them in turn (as SQLite's fault-injection loops do), for each of
// the three files, the client file with a small rest and with a large one: the file is entirely
// old or entirely new, a save reported failed left it old and said so in its own words, no
// descriptor stays open, and the next save, which succeeds, leaves no temporary file.
TEST_F(Stockage, EveryCallOfASaveThatFailsLeavesTheFileOldOrNew) {
  // The password goes through its own function and uses no table, so the cases need this enum
  // instead of Table.
  enum class Fichier { articles, clients, motDePasse };
  const struct {
    const char* nom;
    Fichier fichier;
    std::string ancien;
    std::string nouveau;
    // The reason expected in the client messages is EIO because the loop below injects that error
    // at every call.
    std::string erreur;
  } cas[] = {
      {"articles", Fichier::articles, "1 1 1 1\n",
       "\t 1\t  1.00\t 1.00\t 1.00\n\t 9\t  0.00\t 0.00\t 0.00\n",
       "\n Problème ouverture ficher\n"},
      {"clients, a small rest", Fichier::clients, "1 5 0\n2 3 1\nx\n",
       "1 5.00 0\n2 3.00 1\n9 0.00 0\nx\n", std::string("fopen: ") + std::strerror(EIO) + "\n"},
      {"clients, a large rest", Fichier::clients, "1 5 0\n2 3 1\nx\n" + std::string(100000, ' '),
       "1 5.00 0\n2 3.00 1\n9 0.00 0\nx\n" + std::string(100000, ' '),
       std::string("fopen: ") + std::strerror(EIO) + "\n"},
      {"password", Fichier::motDePasse, "erxwltxh 3", "ghi 3",
       "Erreur lors de l'ouverture du fichier.\n"},
  };
  for (const auto& c : cas) {
    const std::string fichier = chemin(c.fichier == Fichier::articles  ? "donnee/articles.txt"
                                       : c.fichier == Fichier::clients ? "donnee/client.txt"
                                                                       : "donnee/mdp.txt");
    // Loads the file, adds entry 9 to its table and saves it through `systeme`.
    const auto sauverUneFois = [&](const SystemeFichiers& systeme) {
      // Each run starts again from the old content, so no round depends on what the previous one
      // left in the file.
      deposerFichier(fichier, c.ancien);
      if (c.fichier == Fichier::motDePasse) {
        std::string mdp = "def";
        ::testing::internal::CaptureStderr();
        const int resultat = enregistrerMotDePasse(mdp, 3, dossier_.stockage(systeme));
        // The password save reports on standard error and returns 0 on success; both are brought
        // to the form of the table saves, a text in `erreur` and a bool.
        erreur = ::testing::internal::GetCapturedStderr();
        return resultat == 0;
      }
      const Table table = c.fichier == Fichier::clients ? Table::clients : Table::articles;
      // The load is not given `systeme`, so only the calls of the save are numbered. In the client
      // cases it stops at "x" and returns 2: the new row goes to index 2, 3 rows are saved, and
      // "x" with what follows must come after them.
      const int nombre = charger(table);
      tNumClient[static_cast<std::size_t>(nombre)] = 9;
      tCagnotte[static_cast<std::size_t>(nombre)] = 0;
      tSus[static_cast<std::size_t>(nombre)] = 0;
      tRef[static_cast<std::size_t>(nombre)] = 9;
      tPoids[static_cast<std::size_t>(nombre)] = 0;
      tVol[static_cast<std::size_t>(nombre)] = 0;
      tPrix[static_cast<std::size_t>(nombre)] = 0;
      return sauver(table, nombre + 1, systeme);
    };
    std::size_t appels = 0;
    {
      SystemeSimule systeme;
      ASSERT_TRUE(sauverUneFois(systeme.systeme())) << c.nom;
      appels = systeme.appels().size();
    }
    // Guards against an empty loop: if the save bypassed the simulated system, nothing would be
    // recorded and the test would pass without failing a single call.
    ASSERT_GT(appels, 10U) << c.nom;
    for (std::size_t k = 1; k <= appels; ++k) {
      SystemeSimule systeme;
      systeme.echouerAppelNumero(k, EIO);
      const bool sauve = sauverUneFois(systeme.systeme());
      // Calls are numbered from 1 but the record is indexed from 0, so call k is at k - 1.
      const AppelVu vu = systeme.appels().at(k - 1);
      const std::string quoi = std::string(c.nom) + ", call " + std::to_string(k) + " (" +
                               nomAppel(vu.appel) + " " + vu.chemin + ")";
      // A save may still succeed although one of its calls failed, so its own answer decides which
      // content is expected; a mixture of old and new fails either way.
      EXPECT_EQ(contenuFichier(fichier), sauve ? c.nouveau : c.ancien) << quoi;
      if (!sauve) {
        EXPECT_EQ(erreur, c.erreur) << quoi;
      }
      EXPECT_TRUE(systeme.toutFerme()) << quoi;
      // The rests are reset so that nothing recorded in the failed round can make the next save
      // refuse.
      resteClients = ResteDuFichier{};
      resteArticles = ResteDuFichier{};
      ASSERT_TRUE(sauverUneFois(systemeReel())) << quoi;
      EXPECT_EQ(contenuFichier(fichier), c.nouveau) << quoi;
      // A failed round may leave its temporary file behind; this listing, taken after the
      // successful save, requires it to be gone.
      EXPECT_EQ(fichiers(), std::set<std::string>{fs::path(fichier).filename().string()}) << quoi;
      // Without this removal, the file of one case would still be listed when the next case checks
      // for a single name.
      fs::remove(fichier);
    }
  }
}

}  // namespace
