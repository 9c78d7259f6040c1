// The tables' files: loaders, savers, the file replacement behind the savers, and the lookups.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/core_logic/client.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/core_logic/tables.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh folder holding an empty donnee/.
class FichiersTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

  std::string chemin(const std::string& relatif) const {
    return dossier_.sous(relatif);
  }

  // The names of the files in donnee/.
  std::set<std::string> fichiers() const {
    std::set<std::string> noms;
    for (const fs::directory_entry& entree : fs::directory_iterator(chemin("donnee"))) {
      noms.insert(entree.path().filename().string());
    }
    return noms;
  }

  // Loads the folder's client file through `systeme` (the real disk unless said); returns the
  // loader's result and leaves its standard error in `erreur`.
  int chargerClients(const SystemeFichiers& systeme) {
    ::testing::internal::CaptureStderr();
    const int nombre = charger_clients(tNumClient, tCagnotte, tSus, kCapacite, resteClients,
                                       dossier_.stockage(systeme));
    erreur = ::testing::internal::GetCapturedStderr();
    return nombre;
  }
  int chargerClients() {
    return chargerClients(systemeReel());
  }

  int chargerArticles() {
    ::testing::internal::CaptureStderr();
    const int nombre = chargementArticles(tRef, tPoids, tVol, tPrix, kCapacite, resteArticles,
                                          dossier_.stockage(systemeReel()));
    erreur = ::testing::internal::GetCapturedStderr();
    return nombre;
  }

  bool sauverClients(int tLogClient, const SystemeFichiers& systeme) {
    ::testing::internal::CaptureStderr();
    const bool sauve = sauvegarde_clients(tNumClient, tCagnotte, tSus, tLogClient, resteClients,
                                          dossier_.stockage(systeme));
    erreur = ::testing::internal::GetCapturedStderr();
    return sauve;
  }
  bool sauverClients(int tLogClient) {
    return sauverClients(tLogClient, systemeReel());
  }

  bool sauverArticles(int tLogique, const SystemeFichiers& systeme) {
    ::testing::internal::CaptureStderr();
    const bool sauve = sauvegardArticles(tRef, tPoids, tVol, tPrix, tLogique, resteArticles,
                                         dossier_.stockage(systeme));
    erreur = ::testing::internal::GetCapturedStderr();
    return sauve;
  }
  bool sauverArticles(int tLogique) {
    return sauverArticles(tLogique, systemeReel());
  }

  enum class Table { clients, articles };

  std::string fichierDe(Table table) const {
    return chemin(table == Table::clients ? "donnee/client.txt" : "donnee/articles.txt");
  }

  int charger(Table table) {
    return table == Table::clients ? chargerClients() : chargerArticles();
  }

  // The first `nombre` entries of the table as its save writes them.
  std::string texteDe(Table table, int nombre) const {
    return table == Table::clients ? texteClients(tNumClient, tCagnotte, tSus, nombre)
                                   : texteArticles(tRef, tPoids, tVol, tPrix, nombre);
  }

  DossierTemporaire dossier_{"boutique-stockage"};
  ColonneEntiers tNumClient{};
  ColonneReels tCagnotte{};
  ColonneEntiers tSus{};
  ColonneEntiers tRef{};
  ColonneReels tPoids{};
  ColonneReels tVol{};
  ColonneReels tPrix{};
  ResteDuFichier resteClients;  // what the last load left of each file, for the next save
  ResteDuFichier resteArticles;
  std::string erreur;
};

// The two tables read their records alike: any whitespace between fields, every complete record
// stored exactly as read (the loader checks no value), and a silent stop at the first record that
// is incomplete or not made of numbers. Each load is shown as the save would write it.
TEST_F(FichiersTables, BothTablesReadAnyWhitespaceAndStopAtTheFirstIncompleteRecord) {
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
  ASSERT_EQ(chargerClients(), 1);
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
TEST_F(FichiersTables, BothTablesLoadTheFirst100RecordsOfALongerFile) {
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

TEST_F(FichiersTables, AMissingFileGivesMinusOneAndTheSystemsReport) {
  EXPECT_EQ(chargerClients(), -1);
  EXPECT_EQ(erreur, "fopen: No such file or directory\n");
  EXPECT_EQ(chargerArticles(), -1);
  EXPECT_EQ(erreur, "fopen: No such file or directory\n");
}

TEST_F(FichiersTables, ClientsSavedAreReadBackToTwoDecimals) {
  const int numeros[] = {3, 1, 7, 12};
  const float cagnottes[] = {2.345F, 10.0F, -0.004F, 1234567.0F};
  const int statuts[] = {0, 1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    tNumClient[i] = numeros[i];
    tCagnotte[i] = cagnottes[i];
    tSus[i] = statuts[i];
  }
  ASSERT_TRUE(sauverClients(4));
  EXPECT_EQ(erreur, "");
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")),
            "3 2.35 0\n1 10.00 1\n7 0.00 0\n12 1234567.00 1\n");
  EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"});

  tNumClient = {};
  tCagnotte = {};
  tSus = {};
  ASSERT_EQ(chargerClients(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tNumClient[i], numeros[i]);
    EXPECT_NEAR(tCagnotte[i], cagnottes[i], 0.005F) << i;
    EXPECT_EQ(tSus[i], statuts[i]);
  }
  EXPECT_EQ(tCagnotte[0], 2.35F);
}

TEST_F(FichiersTables, ArticlesSavedStartWithATabAndAreReadBackToTwoDecimals) {
  tRef[0] = 5;
  tPoids[0] = 1.5F;
  tVol[0] = 0.125F;
  tPrix[0] = 19.999F;
  tRef[1] = 5;  // a repeated reference is saved as it stands
  tPoids[1] = -0.001F;
  tVol[1] = 100.0F;
  tPrix[1] = 2.345F;
  ASSERT_TRUE(sauverArticles(2));
  EXPECT_EQ(erreur, "");
  EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")),
            "\t 5\t  1.50\t 0.12\t 20.00\n"
            "\t 5\t  0.00\t 100.00\t 2.35\n");

  ASSERT_EQ(chargerArticles(), 2);
  EXPECT_EQ(tRef[0], 5);
  EXPECT_EQ(tPoids[0], 1.5F);
  EXPECT_EQ(tVol[0], 0.12F);
  EXPECT_EQ(tPrix[0], 20.0F);
  EXPECT_EQ(tPoids[1], 0.0F);
  EXPECT_EQ(tPrix[1], 2.35F);
}

TEST_F(FichiersTables, SavingAnEmptyTableLeavesAnEmptyFile) {
  deposerFichier(chemin("donnee/client.txt"), "1 2.00 0\n");
  deposerFichier(chemin("donnee/articles.txt"), "1 1 1 1\n");
  ASSERT_TRUE(sauverClients(0));
  ASSERT_TRUE(sauverArticles(0));
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "");
  EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")), "");
  EXPECT_EQ(chargerClients(), 0);
}

TEST_F(FichiersTables, ASaveKeepsTheTargetsPermissions) {
  deposerFichier(chemin("donnee/client.txt"), "ancien\n");
  ::chmod(chemin("donnee/client.txt").c_str(), 0640);
  ASSERT_TRUE(sauverClients(0));
  struct stat etat {};
  ASSERT_EQ(::stat(chemin("donnee/client.txt").c_str(), &etat), 0);
  EXPECT_EQ(etat.st_mode & 07777, 0640U);

  // A new file gets the permissions the umask allows.
  const mode_t masque = ::umask(022);
  ASSERT_TRUE(sauverArticles(0));
  ::umask(masque);
  ASSERT_EQ(::stat(chemin("donnee/articles.txt").c_str(), &etat), 0);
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
        simule.echouer(Appel::Ouvrir, temporaire, raison);
        break;
      case Etape::kEcrire:
        simule.echouer(Appel::Ecrire, temporaire, raison, 0);
        break;
      case Etape::kEcrireApresUnMorceau:
        // The first call writes a few bytes, the next one fails.
        simule.limiterEcritures(3);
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
    const std::vector<AppelVu> fermetures = simule.appelsDe(Appel::Fermer);
    return static_cast<int>(
        std::count_if(fermetures.begin(), fermetures.end(),
                      [this](const AppelVu& vu) { return vu.chemin == temporaire; }));
  }

  std::string temporaire;
  SystemeSimule simule;
};

TEST_F(FichiersTables, AFailedSaveLeavesTheTargetAsItWasAndNoTemporaryFile) {
  using Etape = PanneFichiers::Etape;
  const struct {
    Etape etape;
    int raison;
    int fermetures;
  } cas[] = {
      {Etape::kCreer, EACCES, 0},
      {Etape::kEcrire, ENOSPC, 1},
      {Etape::kEcrireApresUnMorceau, EIO, 1},
      {Etape::kFermer, EDQUOT, 1},
      {Etape::kRenommer, EXDEV, 1},
  };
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
    EXPECT_FALSE(sauverClients(3, panneClients.systeme())) << numero;
    EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(c.raison) + "\n") << numero;
    EXPECT_EQ(panneClients.fermetures(), c.fermetures) << numero;
    EXPECT_TRUE(panneClients.simule.toutFerme()) << numero;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), ancienClients) << numero;

    const PanneFichiers panneArticles(c.etape, c.raison, chemin("donnee/articles.txt"));
    EXPECT_FALSE(sauverArticles(3, panneArticles.systeme())) << numero;
    EXPECT_EQ(erreur, "\n Problème ouverture ficher\n") << numero;
    EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")), ancienArticles) << numero;

    EXPECT_EQ(fichiers(), (std::set<std::string>{"articles.txt", "client.txt"})) << numero;
  }
}

TEST_F(FichiersTables, AnInterruptedWriteIsRetried) {
  SystemeSimule systeme;
  systeme.limiterEcritures(4);  // short writes too
  for (const int rang : {1, 3, 5}) {
    systeme.echouer(Appel::Ecrire, cheminTemporaire(chemin("donnee/client.txt")), EINTR, rang);
  }
  tNumClient[0] = 1;
  tCagnotte[0] = 2.5F;
  ASSERT_TRUE(sauverClients(1, systeme.systeme()));
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 2.50 0\n");
  EXPECT_EQ(systeme.appelsDe(Appel::Ecrire).size(), 6U) << "three interrupted, three short";
}

TEST_F(FichiersTables, ASaveWithoutItsFolderFailsWithTheSystemsReason) {
  fs::remove(chemin("donnee"));
  EXPECT_FALSE(sauverClients(0));
  EXPECT_EQ(erreur, "fopen: No such file or directory\n");
  EXPECT_FALSE(fs::exists(chemin("donnee")));
}

TEST_F(FichiersTables, ASaveOverADirectoryFailsAndLeavesIt) {
  fs::create_directory(chemin("donnee/client.txt"));
  deposerFichier(chemin("donnee/client.txt/dedans"), "x");
  EXPECT_FALSE(sauverClients(0));
  EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(EISDIR) + "\n");
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt/dedans")), "x");
  EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"});
}

// What loading leaves of a file is kept by the next save, byte for byte, behind the table as it
// then stands; a byte-order mark at the start is an editor's and is neither loaded nor kept.
TEST_F(FichiersTables, TheSaveKeepsWhatTheLoadLeftOfTheFile) {
  const struct {
    const char* nom;
    std::string fichier;
    int charges;
    off_t debutReste;
    std::string sauve;  // once client 9 is appended
  } cas[] = {
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "1 5 0\n2 3 1\n",
       2, -1, "1 5.00 0\n2 3.00 1\n9 0.00 0\n"},
      {"a mark and nothing else", "\xEF\xBB\xBF", 0, -1, "9 0.00 0\n"},
      {"half a mark",
       "\xEF\xBB"
       "1 5 0\n",
       0, 0,
       "9 0.00 0\n\xEF\xBB"
       "1 5 0\n"},
      {"a second mark",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "1 5 0\n",
       0, 3,
       "9 0.00 0\n\xEF\xBB\xBF"
       "1 5 0\n"},
      {"a typo on line 2", "1 5 0\n 2 x 1\n3 1 0", 1, 7, "1 5.00 0\n9 0.00 0\n2 x 1\n3 1 0"},
      {"a record cut in a line", "1 5 0 2 3.5\n", 1, 6, "1 5.00 0\n9 0.00 0\n2 3.5\n"},
      {"blanks only after the records", "1 5 0\n \n\t", 1, -1, "1 5.00 0\n9 0.00 0\n"},
  };
  for (const auto& c : cas) {
    deposerFichier(chemin("donnee/client.txt"), c.fichier);
    int tLogClient = chargerClients();
    EXPECT_EQ(tLogClient, c.charges) << c.nom;
    EXPECT_EQ(resteClients.debut, c.debutReste) << c.nom;
    EXPECT_EQ(erreur, "") << c.nom;
    tNumClient[tLogClient] = 9;
    tCagnotte[tLogClient] = 0;
    tSus[tLogClient] = 0;
    ++tLogClient;
    ASSERT_TRUE(sauverClients(tLogClient)) << c.nom;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), c.sauve) << c.nom;
  }
}

// A rest of each size the program keeps its own way: a small one in memory, a large one (past
// 64 KiB) in a private copy made at the load.
const struct {
  const char* nom;
  std::string reste;
} kRestes[] = {
    {"a small rest", "x\n2 3 1\n"},
    {"a large rest", "x\n" + std::string(100000, ' ') + "2 3 1\n"},
};

// Whatever another program did to the file since the load (replaced it, removed it, changed it in
// place), the save writes the table and then the rest exactly as it stood at the load.
TEST_F(FichiersTables, TheRestIsTheRestOfTheFileAsItStoodAtTheLoad) {
  const std::string ailleurs = "1 5 0\n2 3 1\n0 0\n3 9.00 0\n";
  const struct {
    const char* nom;
    void (*changer)(const std::string& fichier, const std::string& ailleurs);
  } changements[] = {
      {"untouched", [](const std::string&, const std::string&) {}},
      {"replaced by a rename",
       [](const std::string& fichier, const std::string& texte) {
         deposerFichier(fichier + ".nouveau", texte);
         fs::rename(fichier + ".nouveau", fichier);
       }},
      {"removed", [](const std::string& fichier, const std::string&) { fs::remove(fichier); }},
      {"grown in place",
       [](const std::string& fichier, const std::string&) {
         std::ofstream(fichier, std::ios::app) << "4 1 0\n";
       }},
      {"rewritten in place, same size, later time",
       [](const std::string& fichier, const std::string&) {
         std::ofstream(fichier, std::ios::in | std::ios::out) << "1 6 0\n";
         const timespec plusTard[2] = {{0, UTIME_OMIT}, {4000000000, 0}};
         ::utimensat(AT_FDCWD, fichier.c_str(), plusTard, 0);
       }},
      {"cut short in place",
       [](const std::string& fichier, const std::string&) { fs::resize_file(fichier, 3); }},
  };
  for (const auto& reste : kRestes) {
    for (const auto& c : changements) {
      deposerFichier(chemin("donnee/client.txt"), "1 5 0\n" + reste.reste);
      ASSERT_EQ(chargerClients(), 1) << c.nom;
      c.changer(chemin("donnee/client.txt"), ailleurs);
      EXPECT_TRUE(sauverClients(1)) << reste.nom << ", " << c.nom;
      EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 5.00 0\n" + reste.reste)
          << reste.nom << ", " << c.nom;
      EXPECT_EQ(erreur, "") << reste.nom << ", " << c.nom;
      EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"}) << reste.nom << ", " << c.nom;
    }
  }
}

// A small rest closes the file at the load; a large one is copied into an unnamed file of the
// data folder, and only that copy stays open until the save. A load that no save follows keeps
// nothing.
TEST_F(FichiersTables, OnlyTheCopyOfALargeRestStaysOpenAfterTheLoad) {
  for (const auto& reste : kRestes) {
    for (const bool sansSauvegarde : {false, true}) {
      deposerFichier(chemin("donnee/client.txt"), "1 5 0\n" + reste.reste);
      SystemeSimule systeme;
      resteClients.sansSauvegarde = sansSauvegarde;
      chargerClients(systeme.systeme());
      const bool copie = reste.reste.size() > 65536 && !sansSauvegarde;
      std::vector<AppelVu> ouvertures = systeme.appelsDe(Appel::Ouvrir);
      ASSERT_EQ(ouvertures.size(), copie ? 2U : 1U) << reste.nom;
      if (copie) {
        EXPECT_EQ(ouvertures[1].chemin, chemin("donnee")) << reste.nom;
        EXPECT_EQ(ouvertures[1].argument & O_TMPFILE, O_TMPFILE) << reste.nom;
      }
      EXPECT_EQ(resteClients.debut, 6) << reste.nom;
      EXPECT_EQ(systeme.toutFerme(), !copie) << reste.nom;
      resteClients = ResteDuFichier{};
      EXPECT_TRUE(systeme.toutFerme()) << reste.nom;
    }
  }
  deposerFichier(chemin("donnee/articles.txt"), "4 1 1 1\n");
  chargerArticles();
  EXPECT_EQ(resteArticles.garde, ResteDuFichier::Garde::aucune);
}

// Where the file system makes no unnamed files, the copy is a named file, removed as soon as it
// is open: the data folder holds nothing more during the session.
TEST_F(FichiersTables, WithoutUnnamedFilesTheCopyIsANamedFileRemovedAtOnce) {
  const std::string reste = kRestes[1].reste;
  deposerFichier(chemin("donnee/client.txt"), "1 5 0\n" + reste);
  SystemeSimule systeme;
  systeme.echouer(Appel::Ouvrir, chemin("donnee"), EOPNOTSUPP);
  ASSERT_EQ(chargerClients(systeme.systeme()), 1);
  EXPECT_EQ(resteClients.garde, ResteDuFichier::Garde::copie);
  const std::vector<AppelVu> suppressions = systeme.appelsDe(Appel::Supprimer);
  ASSERT_EQ(suppressions.size(), 2U);  // what a killed run left, then the new copy's name
  EXPECT_EQ(suppressions[1].chemin, chemin("donnee/client.txt.tmp"));
  EXPECT_EQ(suppressions[1].resultat, 0);
  EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"});
  fs::remove(chemin("donnee/client.txt"));
  EXPECT_TRUE(sauverClients(1, systeme.systeme()));
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 5.00 0\n" + reste);
  resteClients = ResteDuFichier{};  // closed through this seam, before it goes
}

// A large rest that cannot be copied (no space, a folder the user may not write) is kept by the
// loaded file itself: saved while that file is as it was, refused once it has changed in place.
TEST_F(FichiersTables, ALargeRestThatCannotBeCopiedIsKeptByTheFileWhileItIsUnchanged) {
  const std::string depart = "1 5 0\n" + kRestes[1].reste;
  const struct {
    const char* nom;
    Appel appel;
    bool change;
  } cas[] = {
      {"no copy made, unchanged", Appel::Ouvrir, false},
      {"no copy made, grown in place", Appel::Ouvrir, true},
      {"the copy not written, unchanged", Appel::Ecrire, false},
      {"the copy not written, grown in place", Appel::Ecrire, true},
  };
  for (const auto& c : cas) {
    deposerFichier(chemin("donnee/client.txt"), depart);
    SystemeSimule systeme;
    systeme.echouer(c.appel, chemin("donnee"), c.appel == Appel::Ouvrir ? EACCES : ENOSPC);
    ASSERT_EQ(chargerClients(systeme.systeme()), 1) << c.nom;
    EXPECT_EQ(resteClients.garde, ResteDuFichier::Garde::original) << c.nom;
    if (c.change) {
      std::ofstream(chemin("donnee/client.txt"), std::ios::app) << "4 1 0\n";
    }
    const std::string avant = contenuFichier(chemin("donnee/client.txt"));
    EXPECT_EQ(sauverClients(1, systeme.systeme()), !c.change) << c.nom;
    if (c.change) {
      EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(ESTALE) + "\n") << c.nom;
      EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), avant) << c.nom;
    } else {
      EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 5.00 0\n" + kRestes[1].reste)
          << c.nom;
    }
    resteClients = ResteDuFichier{};
    EXPECT_TRUE(systeme.toutFerme()) << c.nom;
    EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"}) << c.nom;
  }
}

// Wide spacing and large amounts: the file spans several read blocks, and every record of it,
// the last included, is loaded whole.
TEST_F(FichiersTables, AFileOfManyReadBlocksIsLoadedToItsLastRecord) {
  std::string fichier;
  for (int i = 1; i <= 100; ++i) {
    fichier += std::to_string(i) + std::string(150, ' ') + "123456789012.5" +
               std::string(150, '\t') + std::to_string(i % 2) + "\n";
  }
  ASSERT_GT(fichier.size(), std::size_t{3} * 8192);
  deposerFichier(chemin("donnee/client.txt"), fichier);
  ASSERT_EQ(chargerClients(), 100);
  EXPECT_EQ(tNumClient[99], 100);
  EXPECT_EQ(tCagnotte[99], 123456789012.5F);
  EXPECT_EQ(tSus[99], 0);
  EXPECT_EQ(resteClients.debut, -1);
}

TEST_F(FichiersTables, TheRecordPastTheCapacityAndAllAfterItAreKept) {
  std::string fichier;
  for (int i = 1; i <= 100; ++i) {
    fichier += "\t " + std::to_string(i) + "\t  1.00\t 2.00\t 3.00\n";
  }
  const std::string reste = "101 1 2 3\n\t 102\t 0\t 0\t 0\n" + std::string(100000, ' ') + "x";
  deposerFichier(chemin("donnee/articles.txt"), fichier + "\t " + reste);
  const int tLogique = chargerArticles();
  EXPECT_EQ(tLogique, 100);
  EXPECT_EQ(erreur, "Tableau plein");
  ASSERT_TRUE(sauverArticles(tLogique - 1));  // the session deleted the last one
  const std::string lignes = fichier.substr(0, fichier.rfind("\t 100\t"));
  EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")), lignes + reste);
}

// Reads go through the seam too: a file that exists and cannot be opened, whoever runs the
// tests, loads as empty and is then never replaced; a read that fails ends the file, which is
// then never replaced either: what the failed read hid is not known.
TEST_F(FichiersTables, ReadsThroughTheSeamKeepTheFileWhenTheyFail) {
  const std::string depart = "1 5 0\n2 x 1\n";
  {
    deposerFichier(chemin("donnee/client.txt"), depart);
    SystemeSimule systeme;
    systeme.echouer(Appel::Ouvrir, chemin("donnee/client.txt"), EACCES);
    EXPECT_EQ(chargerClients(systeme.systeme()), -1);
    EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(EACCES) + "\n");
    EXPECT_FALSE(sauverClients(0, systeme.systeme()));
    EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(EACCES) + "\n");
  }
  {
    SystemeSimule systeme;
    systeme.echouer(Appel::Lire, chemin("donnee/client.txt"), EIO);
    EXPECT_EQ(chargerClients(systeme.systeme()), 0);
    EXPECT_EQ(resteClients.raisonIllisible, EIO);
    EXPECT_FALSE(sauverClients(0, systeme.systeme()));
    EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(EIO) + "\n");
  }
  for (const auto& reste : kRestes) {
    // The rest is read through the seam at the load: a read that fails there hides it.
    deposerFichier(chemin("donnee/client.txt"), "1 5 0\n" + reste.reste);
    SystemeSimule systeme;
    systeme.echouer(Appel::Positionner, chemin("donnee/client.txt"), EIO);
    EXPECT_EQ(chargerClients(systeme.systeme()), 1) << reste.nom;
    EXPECT_EQ(resteClients.raisonIllisible, EIO) << reste.nom;
    EXPECT_TRUE(systeme.toutFerme()) << reste.nom;
    EXPECT_FALSE(sauverClients(1, systeme.systeme())) << reste.nom;
    EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(EIO) + "\n") << reste.nom;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 5 0\n" + reste.reste) << reste.nom;
  }
  deposerFichier(chemin("donnee/client.txt"), depart);
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), depart);
  EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"});
}

TEST_F(FichiersTables, AFileThatCouldNotBeReadIsNeverReplaced) {
  deposerFichier(chemin("donnee/client.txt"), "1 5 0\n");
  resteClients.raisonIllisible = EACCES;
  EXPECT_FALSE(sauverClients(0));
  EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(EACCES) + "\n");
  resteArticles.raisonIllisible = EIO;
  EXPECT_FALSE(sauverArticles(0));
  EXPECT_EQ(erreur, "\n Problème ouverture ficher\n");
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 5 0\n");
  EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"});
}

TEST_F(FichiersTables, ARepeatedReferenceInAFileIsFoundAtItsFirstPosition) {
  deposerFichier(chemin("donnee/articles.txt"), "3 1 1 1\n8 1 1 1\n3 2 2 2\n");
  const int tLogArticle = chargerArticles();
  ASSERT_EQ(tLogArticle, 3);
  EXPECT_EQ(trouver_index_article(3, tRef, tLogArticle), 0);
  EXPECT_EQ(trouver_index_article(8, tRef, tLogArticle), 1);
}

}  // namespace
