// What a save keeps of the file its table was loaded from: the rest as it stood at the load,
// whatever another program does to the file meanwhile, and nothing written at the load.
#include "app/core_logic/fichiers/reste_du_fichier.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/core_logic/fichiers/stockage.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"
#include "support/tables_sur_disque.hpp"

namespace {

namespace fs = std::filesystem;

using ResteDuFichierTest = TablesSurDisque;

// What loading leaves of a file is kept by the next save, byte for byte, behind the table as it
// then stands; a byte-order mark at the start is an editor's and is neither loaded nor kept.
TEST_F(ResteDuFichierTest, TheSaveKeepsWhatTheLoadLeftOfTheFile) {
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
    int tLogClient = charger(Table::clients);
    EXPECT_EQ(tLogClient, c.charges) << c.nom;
    EXPECT_EQ(rapport.debutReste, c.debutReste) << c.nom;
    EXPECT_EQ(erreur, "") << c.nom;
    tNumClient[tLogClient] = 9;
    tCagnotte[tLogClient] = 0;
    tSus[tLogClient] = 0;
    ++tLogClient;
    ASSERT_TRUE(sauver(Table::clients, tLogClient)) << c.nom;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), c.sauve) << c.nom;
  }
}

TEST_F(ResteDuFichierTest, TheRecordPastTheCapacityAndAllAfterItAreKept) {
  std::string fichier;
  for (int i = 1; i <= 100; ++i) {
    fichier += "\t " + std::to_string(i) + "\t  1.00\t 2.00\t 3.00\n";
  }
  const std::string reste = "101 1 2 3\n\t 102\t 0\t 0\t 0\n" + std::string(100000, ' ') + "x";
  deposerFichier(chemin("donnee/articles.txt"), fichier + "\t " + reste);
  const int tLogique = charger(Table::articles);
  EXPECT_EQ(tLogique, 100);
  EXPECT_EQ(erreur, "Tableau plein");
  ASSERT_TRUE(sauver(Table::articles, tLogique - 1));  // the session deleted the last one
  const std::string lignes = fichier.substr(0, fichier.rfind("\t 100\t"));
  EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")), lignes + reste);
}

// A rest of each size the program keeps its own way: a small one in memory, a large one (past
// 64 KiB, one byte past the bound included) in the loaded file, with its length and checksum.
const struct {
  const char* nom;
  std::string reste;
  bool enMemoire;
} kRestes[] = {
    {"a small rest", "x\n2 3 1\n", true},
    {"a rest of 64 KiB", "x\n" + std::string(65536 - 8, ' ') + "2 3 1\n", true},
    {"a rest one byte past 64 KiB", "x\n" + std::string(65536 - 7, ' ') + "2 3 1\n", false},
    {"a large rest", "x\n" + std::string(100000, ' ') + "2 3 1\n", false},
};

using Changement = void (*)(const std::string& fichier);

void remplacerParUnRenommage(const std::string& fichier) {
  deposerFichier(fichier + ".nouveau", "1 5 0\n2 3 1\n0 0\n3 9.00 0\n");
  fs::rename(fichier + ".nouveau", fichier);
}

void agrandir(const std::string& fichier) {
  std::ofstream(fichier, std::ios::app) << "4 1 0\n";
}

void toucher(const std::string& fichier) {
  const timespec plusTard[2] = {{0, UTIME_OMIT}, {4000000000, 0}};
  ::utimensat(AT_FDCWD, fichier.c_str(), plusTard, 0);
}

void reecrireLesMemesOctets(const std::string& fichier) {
  const std::string octets = contenuFichier(fichier);
  std::ofstream(fichier, std::ios::in | std::ios::out | std::ios::binary) << octets;
  toucher(fichier);
}

void raccourcir(const std::string& fichier) {
  fs::resize_file(fichier, fs::file_size(fichier) - 1);
}

// The same size and time, one byte of the rest changed: only its bytes tell.
void changerUnOctetDuReste(const std::string& fichier) {
  struct stat avant {};
  ::stat(fichier.c_str(), &avant);
  std::fstream flux(fichier, std::ios::in | std::ios::out | std::ios::binary);
  flux.seekp(static_cast<std::streamoff>(fs::file_size(fichier)) - 2);
  flux << '9';
  flux.close();
  const timespec memes[2] = {avant.st_atim, avant.st_mtim};
  ::utimensat(AT_FDCWD, fichier.c_str(), memes, 0);
}

// Whatever another program does to the file during the session that leaves the bytes of its
// rest where they were (replaces it by a rename, removes it, grows it, touches it, writes the same
// bytes again), the save writes the table and then the rest exactly as it stood at the load. Once
// those bytes are gone from the loaded file (cut short, one byte changed behind an unchanged size
// and time), a large rest refuses the save for good: the file is left as the other program made
// it, and trying again cannot help; a small rest, held in memory, still saves.
TEST_F(ResteDuFichierTest, TheRestIsTheRestOfTheFileAsItStoodAtTheLoad) {
  const struct {
    const char* nom;
    Changement changer;
    bool enleveLeReste;  // the change takes the rest's bytes from the loaded file
  } changements[] = {
      {"untouched", [](const std::string&) {}, false},
      {"replaced by a rename", remplacerParUnRenommage, false},
      {"removed", [](const std::string& fichier) { fs::remove(fichier); }, false},
      {"grown in place", agrandir, false},
      {"touched", toucher, false},
      {"the same bytes written again", reecrireLesMemesOctets, false},
      {"cut short in place", raccourcir, true},
      {"a byte changed in place", changerUnOctetDuReste, true},
  };
  for (const auto& reste : kRestes) {
    for (const auto& c : changements) {
      const std::string quoi = std::string(reste.nom) + ", " + c.nom;
      const std::string fichier = chemin("donnee/client.txt");
      deposerFichier(fichier, "1 5 0\n" + reste.reste);
      ASSERT_EQ(charger(Table::clients), 1) << quoi;
      c.changer(fichier);
      const std::string change = contenuFichier(fichier);
      const bool sauve = !c.enleveLeReste || reste.enMemoire;
      for (int essai = 1; essai <= 2; ++essai) {
        EXPECT_EQ(sauver(Table::clients, 1), sauve) << quoi << ", save " << essai;
        EXPECT_EQ(sauvegardeReessayable(resteClients), sauve) << quoi;
        EXPECT_EQ(contenuFichier(fichier), sauve ? "1 5.00 0\n" + reste.reste : change) << quoi;
        EXPECT_EQ(erreur, sauve ? "" : std::string("fopen: ") + std::strerror(ESTALE) + "\n")
            << quoi;
        EXPECT_EQ(fichiers(), std::set<std::string>{"client.txt"}) << quoi;
      }
    }
  }
}

// The load writes nothing and makes nothing, whatever the rest: a small one closes the file, a
// large one keeps the loaded file alone open. A load that no save follows keeps nothing of it.
TEST_F(ResteDuFichierTest, TheLoadWritesNothingAndKeepsTheLoadedFileOnlyForALargeRest) {
  const std::set<Appel> ecritures = {Appel::Ecrire,    Appel::Renommer,     Appel::Lier,
                                     Appel::Supprimer, Appel::CreerDossier, Appel::ChangerMode};
  for (const auto& reste : kRestes) {
    for (const bool garde : {true, false}) {
      const std::string quoi = std::string(reste.nom) + (garde ? "" : ", no save to come");
      deposerFichier(chemin("donnee/client.txt"), "1 5 0\n" + reste.reste);
      SystemeSimule systeme;
      ResteDuFichier gardee;
      chargerClients(tNumClient, tCagnotte, tSus, kCapacite, dossier_.stockage(systeme.systeme()),
                     garde ? &gardee : nullptr);
      for (const AppelVu& vu : systeme.appels()) {
        EXPECT_EQ(ecritures.count(vu.appel), 0U) << quoi << ": " << nomAppel(vu.appel);
        if (vu.appel == Appel::Ouvrir) {
          EXPECT_EQ(vu.chemin, chemin("donnee/client.txt")) << quoi;
          EXPECT_EQ(vu.argument & (O_WRONLY | O_RDWR | O_CREAT | O_TMPFILE), 0) << quoi;
        }
      }
      EXPECT_EQ(systeme.appelsDe(Appel::Ouvrir).size(), 1U) << quoi;
      // Without a save to come, the rest is not even read.
      EXPECT_EQ(systeme.appelsDe(Appel::Positionner).empty(), !garde) << quoi;
      EXPECT_EQ(systeme.toutFerme(), !garde || reste.enMemoire) << quoi;
      gardee = ResteDuFichier{};
      EXPECT_TRUE(systeme.toutFerme()) << quoi;
    }
  }
}

// A rest that cannot be read at the load hides what the file holds: every save is refused.
TEST_F(ResteDuFichierTest, ARestThatCannotBeReadRefusesEverySave) {
  for (const auto& reste : kRestes) {
    for (const Appel appel : {Appel::Positionner, Appel::Lire, Appel::EtatDescripteur}) {
      const std::string quoi = std::string(reste.nom) + ", " + nomAppel(appel);
      deposerFichier(chemin("donnee/client.txt"), "1 5 0\n" + reste.reste);
      SystemeSimule systeme;
      // The first read is the records'; the second, the rest's first.
      systeme.echouer(appel, chemin("donnee/client.txt"), EIO, appel == Appel::Lire ? 2 : 1);
      EXPECT_EQ(charger(Table::clients, systeme.systeme()), 1) << quoi;
      EXPECT_EQ(resteClients.refus(), EIO) << quoi;
      EXPECT_TRUE(systeme.toutFerme()) << quoi;
      EXPECT_FALSE(sauver(Table::clients, 1, systeme.systeme())) << quoi;
      EXPECT_FALSE(sauvegardeReessayable(resteClients)) << quoi;
      EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(EIO) + "\n") << quoi;
      EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 5 0\n" + reste.reste) << quoi;
    }
  }
}

// What is no regular file (a device, a pipe) may never end: what follows its records cannot be
// kept, and no save replaces it.
TEST_F(ResteDuFichierTest, TheRestOfWhatIsNoRegularFileRefusesEverySave) {
  deposerFichier(chemin("donnee/client.txt"), "1 5 0\nx\n");
  SystemeFichiers peripherique = systemeReel();
  peripherique.etatDescripteur = [](int descripteur, struct stat& etat) {
    const int resultat = ::fstat(descripteur, &etat);
    etat.st_mode = (etat.st_mode & ~S_IFMT) | S_IFCHR;
    return resultat;
  };
  EXPECT_EQ(charger(Table::clients, peripherique), 1);
  EXPECT_EQ(resteClients.refus(), EINVAL);
  EXPECT_FALSE(sauver(Table::clients, 1));
  EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(EINVAL) + "\n");
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 5 0\nx\n");
}

// A large rest is copied from the loaded file at each save: a save that fails on the way leaves
// the rest as it was for the next one.
TEST_F(ResteDuFichierTest, ALargeRestIsCopiedAgainAtEachSave) {
  const std::string reste = kRestes[3].reste;
  deposerFichier(chemin("donnee/client.txt"), "1 5 0\n" + reste);
  ASSERT_EQ(charger(Table::clients), 1);
  SystemeSimule systeme;
  systeme.echouer(Appel::Renommer, chemin("donnee/client.txt"), ENOSPC);
  EXPECT_FALSE(sauver(Table::clients, 1, systeme.systeme()));
  EXPECT_TRUE(sauvegardeReessayable(resteClients));
  EXPECT_TRUE(sauver(Table::clients, 1));
  EXPECT_TRUE(sauver(Table::clients, 1));
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 5.00 0\n" + reste);
}

// A read of the loaded file that fails at the save: a stale handle (the file gone from a network
// file system) loses the rest for good, another failure may pass, and a write that fails is the
// new file's, never the rest's.
TEST_F(ResteDuFichierTest, AReadOfTheLoadedFileThatFailsAtTheSaveRefusesForGoodOnlyWhenStale) {
  const std::string reste = kRestes[3].reste;
  const std::string fichier = chemin("donnee/client.txt");
  const struct {
    const char* nom;
    Appel appel;
    std::string chemin;
    int raison;
    int rang;  // the save's call that fails, of those of `appel` on `chemin`
    bool reessayable;
  } cas[] = {
      {"a stale handle", Appel::Lire, fichier, ESTALE, 1, false},
      {"an input/output error", Appel::Lire, fichier, EIO, 1, true},
      // The table is written first, then the rest.
      {"a write of the rest that says stale", Appel::Ecrire, cheminTemporaire(fichier), ESTALE, 2,
       true},
  };
  for (const auto& c : cas) {
    deposerFichier(fichier, "1 5 0\n" + reste);
    SystemeSimule systeme;  // the load's too, for the loaded file's reads to be seen
    ASSERT_EQ(charger(Table::clients, systeme.systeme()), 1) << c.nom;
    systeme.echouer(c.appel, c.chemin, c.raison, c.rang);
    EXPECT_FALSE(sauver(Table::clients, 1, systeme.systeme())) << c.nom;
    EXPECT_EQ(erreur, std::string("fopen: ") + std::strerror(c.raison) + "\n") << c.nom;
    EXPECT_EQ(sauvegardeReessayable(resteClients), c.reessayable) << c.nom;
    EXPECT_EQ(contenuFichier(fichier), "1 5 0\n" + reste) << c.nom;
    EXPECT_EQ(sauver(Table::clients, 1, systeme.systeme()), c.reessayable) << c.nom;
    resteClients = ResteDuFichier{};  // closed through this seam, before it goes
  }
}

}  // namespace
