#include "init/initialisation.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/core_logic/client.hpp"
#include "app/core_logic/fichiers/chemins_donnees.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "app/core_logic/fichiers/stockage.hpp"
#include "app/core_logic/responsable.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

namespace fs = std::filesystem;

// What a run of boutique-init wrote and returned.
struct Execution {
  int statut;
  std::string erreur;  // standard error
  std::string sortie;  // standard output
};

// Each test in a fresh folder of its own, with `donnee/` there at first, as a shop may have it.
class Initialisation : public EssaiAuClavier {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

  std::string chemin(const std::string& relatif) const {
    return dossier_.sous(relatif);
  }

  // Creates the shop in the test's folder, through `systeme`, or on the real disk; returns the
  // result's code, leaves the path at fault in `cheminEnCause`, the reason in raisonCreation and
  // the text said in refusCreation.
  int creer(const std::string& mdp, int decalage, std::string& cheminEnCause,
            const SystemeFichiers& systeme) {
    const ResultatCreation resultat = creerBoutique(mdp, decalage, chemin(""), systeme);
    cheminEnCause = resultat.cheminEnCause;
    raisonCreation = resultat.raison;
    refusCreation = resultat.refus;
    return resultat.code;
  }
  int creer(const std::string& mdp, int decalage, std::string& cheminEnCause) {
    return creer(mdp, decalage, cheminEnCause, systemeReel());
  }

  // Runs boutique-init on `dossier`, `mdp` typed at both prompts.
  Execution lancer(const std::string& dossier, const SystemeFichiers& systeme,
                   const std::string& mdp = "abc") {
    const char* const arguments[] = {"boutique-init", dossier.c_str()};
    taper(mdp + "\n" + mdp + "\n");
    capturerSortie();
    testing::internal::CaptureStderr();
    const int statut = initialiserBoutique(2, arguments, systeme);
    std::string erreur = testing::internal::GetCapturedStderr();
    return {statut, std::move(erreur), sortieCapturee()};
  }

  DossierTemporaire dossier_{"initialisation"};
  int raisonCreation = 0;     // the last creer's
  std::string refusCreation;  // the last creer's
};

TEST_F(Initialisation, RefusesEveryPasswordTheLoginCouldNeverAccept) {
  struct Cas {
    std::string mdp;
    std::string motif;
  };
  const std::string trop = "il dépasse 20 octets (une lettre accentuée en compte deux)";
  const std::string blanc = "il contient un blanc, alors que la connexion ne lit qu'un mot";
  const std::string nul = "il contient un octet nul, que la connexion ne lit pas";
  const std::vector<Cas> cas = {
      {"", "il est vide"},
      {"boutique", ""},
      {"a", ""},
      {"Ab3-x_!", ""},
      {std::string(20, 'z'), ""},
      {std::string(21, 'z'), trop},
      {"ééééééééééé", trop},  // 11 letters, 22 bytes
      {"éééééééééé", ""},     // 20 bytes
      {"deux mots", blanc},
      {" devant", blanc},
      {"derriere ", blanc},
      {"tab\tulation", blanc},
      {"retour\r", blanc},
      {"saut\vvertical", blanc},
      {"page\f", blanc},
      {"ligne\nsuite", blanc},
      {std::string(21, ' '), trop},
      {std::string("ab\0c", 4), nul},
      {std::string(1, '\0'), nul},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(motifRefusMotDePasse(c.mdp), c.motif) << '"' << c.mdp << '"';
  }
}

TEST_F(Initialisation, DrawsEveryShiftFromOneToTwentyFiveAndNoOther) {
  std::mt19937 generateur(11);
  std::set<int> vus;
  for (int i = 0; i < 5000; ++i) {
    const int decalage = choisirDecalage(generateur);
    ASSERT_GE(decalage, 1);
    ASSERT_LE(decalage, 25);
    vus.insert(decalage);
  }
  EXPECT_EQ(vus.size(), 25U);
}

TEST_F(Initialisation, TheThreeDataFilesShareTheDataFolder) {
  EXPECT_EQ(dossierDonnees(), "donnee");
  EXPECT_EQ(fichiersDeDonnees(), (std::vector<std::string>{"donnee/articles.txt",
                                                           "donnee/client.txt", "donnee/mdp.txt"}));
}

TEST_F(Initialisation, NamesTheDataFilesThatAlreadyExistUnderAFolder) {
  const SystemeFichiers& reel = systemeReel();
  EXPECT_EQ(fichiersExistants(chemin(""), reel), std::vector<std::string>{});
  fs::create_directory(chemin("boutique"));
  EXPECT_EQ(fichiersExistants(chemin("boutique"), reel), std::vector<std::string>{});
  EXPECT_EQ(fichiersExistants(chemin("absent"), reel), std::vector<std::string>{});

  fs::create_directory(chemin("boutique/donnee"));
  deposerFichier(chemin("boutique/donnee/autre.txt"), "gardé");
  deposerFichier(chemin("boutique/donnee/mdp.txt"), "");
  EXPECT_EQ(fichiersExistants(chemin("boutique"), reel),
            std::vector<std::string>{"donnee/mdp.txt"});
  // Anything at the name counts: a dangling link, a folder.
  fs::create_symlink("nulle-part", chemin("boutique/donnee/articles.txt"));
  fs::create_directory(chemin("boutique/donnee/client.txt"));
  EXPECT_EQ(fichiersExistants(chemin("boutique/"), reel), fichiersDeDonnees());
}

TEST_F(Initialisation, CreatesEmptyTablesAndAPasswordTheLoginAccepts) {
  std::string cheminEnCause;
  ASSERT_EQ(creer("boutique", 3, cheminEnCause), 0);
  EXPECT_EQ(contenuDossier(chemin("donnee")),
            (std::map<std::string, std::string>{
                {"articles.txt", ""}, {"client.txt", ""}, {"mdp.txt", "erxwltxh 3"}}));
  const Stockage stockage = dossier_.stockage(systemeReel());
  std::string tape = "boutique";
  EXPECT_EQ(decodageMDP(tape, stockage), 0);
  std::string autre = "Boutique";
  EXPECT_EQ(decodageMDP(autre, stockage), -2);
  // Only the owner may read the password file.
  struct stat etat {};
  ASSERT_EQ(::stat(chemin("donnee/mdp.txt").c_str(), &etat), 0);
  EXPECT_EQ(etat.st_mode & 077, 0U);
}

TEST_F(Initialisation, MakesTheShopsFolderAndTheDataFolderWhenMissing) {
  fs::remove(chemin("donnee"));
  std::string cheminEnCause;
  ASSERT_EQ(creer("Zz9", 25, cheminEnCause), 0);
  EXPECT_EQ(contenuDossier(chemin("donnee")),
            (std::map<std::string, std::string>{
                {"articles.txt", ""}, {"client.txt", ""}, {"mdp.txt", "Yy9 25"}}));
  ASSERT_EQ(creerBoutique("Zz9", 25, chemin("neuve"), systemeReel()).code, 0);
  EXPECT_EQ(contenuDossier(chemin("neuve/donnee")).size(), 3U);
}

// A file that is there when the names are claimed, whether or not the caller saw it before:
// it is left exactly as it was, and nothing else of the new shop stays.
TEST_F(Initialisation, NeverTouchesADataFileThatExistsAndLeavesNothingBehind) {
  for (const std::string& present : fichiersDeDonnees()) {
    fs::remove_all(chemin("donnee"));
    fs::create_directory(chemin("donnee"));
    deposerFichier(chemin("donnee/autre.txt"), "à garder");
    deposerFichier(chemin(present), "données de la boutique\n");
    const std::map<std::string, std::string> avant = contenuDossier(chemin("donnee"));
    std::string cheminEnCause;
    EXPECT_EQ(creer("nouveau", 4, cheminEnCause), -1) << present;
    EXPECT_EQ(cheminEnCause, present);
    EXPECT_EQ(contenuDossier(chemin("donnee")), avant) << present;
  }
}

TEST_F(Initialisation, ADanglingLinkAtADataPathIsNotFollowed) {
  fs::create_symlink("../ailleurs.txt", chemin("donnee/client.txt"));
  std::string cheminEnCause;
  EXPECT_EQ(creer("nouveau", 4, cheminEnCause), -1);
  EXPECT_EQ(cheminEnCause, "donnee/client.txt");
  EXPECT_FALSE(fs::exists(chemin("ailleurs.txt")));
  EXPECT_FALSE(fs::exists(chemin("donnee/articles.txt")));
}

// Each file is written by its own saver, in the preparation folder beside the data folder (missing,
// or empty), which reports the failure in its own words; nothing the creation made stays.
TEST_F(Initialisation, AFailedSaveRemovesEverythingTheCreationMade) {
  const std::map<std::string, std::string> erreurs = {
      {"articles.txt", "\n Problème ouverture ficher\n"},
      {"client.txt", "fopen: No space left on device\n"},
      {"mdp.txt", "Erreur lors de l'ouverture du fichier.\n"},
  };
  for (const auto& [nom, erreur] : erreurs) {
    for (const bool dossierPresent : {true, false}) {
      fs::remove_all(chemin("donnee"));
      const std::string preparation = "boutique-init.tmp/";
      if (dossierPresent) {
        fs::create_directory(chemin("donnee"));
      }
      std::string cheminEnCause;
      SystemeSimule systeme;  // replacing the prepared file fails at its rename
      systeme.echouer(Appel::Renommer, chemin(preparation + nom), ENOSPC);
      testing::internal::CaptureStderr();
      const int resultat = creer("nouveau", 4, cheminEnCause, systeme.systeme());
      const int raison = raisonCreation;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), erreur);
      EXPECT_EQ(resultat, -2) << nom;
      EXPECT_EQ(raison, ENOSPC) << nom;
      EXPECT_EQ(cheminEnCause, "donnee/" + nom);
      EXPECT_EQ(nomsDansDossier(chemin("")),
                (dossierPresent ? std::set<std::string>{"donnee"} : std::set<std::string>{}))
          << nom;
      if (dossierPresent) {
        EXPECT_EQ(contenuDossier(chemin("donnee")), (std::map<std::string, std::string>{})) << nom;
      }
    }
  }
}

// Every step goes through the file system's seam, the shop's folder too: a claim refused
// halfway undoes the others, newest first.
TEST_F(Initialisation, AClaimRefusedHalfwayUndoesTheOthers) {
  SystemeSimule systeme;
  systeme.echouer(Appel::Ouvrir, chemin("neuve/boutique-init.tmp/mdp.txt"), EACCES);
  const ResultatCreation resultat = creerBoutique("nouveau", 4, chemin("neuve"), systeme.systeme());
  EXPECT_EQ(resultat.code, -2);
  EXPECT_EQ(resultat.raison, EACCES);
  EXPECT_EQ(resultat.cheminEnCause, "donnee/mdp.txt");
  EXPECT_FALSE(fs::exists(chemin("neuve")));
  std::vector<std::string> defaits;
  for (const AppelVu& vu : systeme.appels()) {
    if ((vu.appel == Appel::Supprimer || vu.appel == Appel::SupprimerDossier) && vu.resultat == 0) {
      defaits.push_back(vu.chemin);
    }
  }
  EXPECT_EQ(defaits,
            (std::vector<std::string>{chemin("neuve/boutique-init.tmp/client.txt"),
                                      chemin("neuve/boutique-init.tmp/articles.txt"),
                                      chemin("neuve/boutique-init.tmp"), chemin("neuve")}));
}

// The new data folder appears whole, by one rename that replaces nothing; where the file system
// cannot rename so, by a plain rename. A data folder made meanwhile is never replaced.
TEST_F(Initialisation, TheNewDataFolderAppearsByOneRenameThatReplacesNothing) {
  const struct {
    const char* nom;
    int raison;  // of the rename without replacing; 0: it succeeds
    int resultat;
  } cas[] = {{"renamed", 0, 0},
             {"a file system without it", EINVAL, 0},
             {"a data folder made meanwhile", EEXIST, -1}};
  for (const auto& c : cas) {
    fs::remove_all(chemin("donnee"));
    SystemeSimule systeme;
    if (c.raison != 0) {
      systeme.echouer(Appel::RenommerSansRemplacer, "", c.raison);
    }
    std::string cheminEnCause;
    EXPECT_EQ(creer("nouveau", 4, cheminEnCause, systeme.systeme()), c.resultat) << c.nom;
    const std::vector<AppelVu> renommages = systeme.appelsDe(Appel::RenommerSansRemplacer);
    ASSERT_EQ(renommages.size(), 1U) << c.nom;
    EXPECT_EQ(renommages[0].chemin + " -> " + renommages[0].autreChemin,
              chemin("boutique-init.tmp") + " -> " + chemin("donnee"))
        << c.nom;
    if (c.resultat == 0) {
      EXPECT_EQ(contenuDossier(chemin("donnee")).size(), 3U) << c.nom;
      EXPECT_EQ(refusCreation, "") << c.nom;
    } else {
      EXPECT_EQ(cheminEnCause, "donnee") << c.nom;
      EXPECT_EQ(nomsDansDossier(chemin("")), std::set<std::string>{}) << c.nom;
      EXPECT_EQ(refusCreation, "boutique-init : " + cheminDans(chemin(""), "donnee") +
                                   " existe déjà.\nboutique-init : les données d'une boutique ne "
                                   "sont jamais écrasées. Rien n'a été écrit.\n")
          << c.nom;
    }
  }
}

// What a set-up killed at any point left: its preparation folders go, and in a data folder that
// was there before it, the files an earlier set-up linked before the password file go with them;
// a shop it completed, and anything it did not make, stay as they are. The next set-up then
// succeeds once nothing else is in the data folder.
TEST_F(Initialisation, WhatAKilledSetUpLeftIsTakenBackByTheNext) {
  const auto preparer = [this](const std::string& dossier) {
    fs::create_directories(chemin(dossier));
    deposerFichier(chemin(dossier + "/articles.txt"), "");
    deposerFichier(chemin(dossier + "/client.txt"), "");
    deposerFichier(chemin(dossier + "/mdp.txt"), "uvwxyz 4");
    deposerFichier(chemin(dossier + "/mdp.txt.tmp"), "uv");
  };
  const auto lier = [this](const std::string& nom) {
    fs::create_hard_link(chemin("donnee/boutique-init.tmp/" + nom), chemin("donnee/" + nom));
  };
  const struct {
    const char* nom;
    std::function<void()> laisser;
    std::map<std::string, std::string> donnee;  // afterwards; absent: no data folder
    bool refaire;                               // a new set-up then succeeds
  } cas[] = {
      {"beside, before the rename", [&] { preparer("boutique-init.tmp"); }, {}, true},
      {"inside, nothing linked",
       [&] { preparer("donnee/boutique-init.tmp"); },
       {{"notes.txt", "à garder"}},
       true},
      {"inside, two of three linked",
       [&] {
         preparer("donnee/boutique-init.tmp");
         lier("articles.txt");
         lier("client.txt");
       },
       {{"notes.txt", "à garder"}},
       true},
      {"inside, all three linked",
       [&] {
         preparer("donnee/boutique-init.tmp");
         lier("articles.txt");
         lier("client.txt");
         lier("mdp.txt");
       },
       {{"notes.txt", "à garder"},
        {"articles.txt", ""},
        {"client.txt", ""},
        {"mdp.txt", "uvwxyz 4"}},
       false},
      {"inside, all three linked, the clean-up cut short",
       [&] {
         preparer("donnee/boutique-init.tmp");
         lier("articles.txt");
         lier("client.txt");
         lier("mdp.txt");
         fs::remove(chemin("donnee/boutique-init.tmp/client.txt"));
         fs::remove(chemin("donnee/boutique-init.tmp/mdp.txt"));
       },
       {{"notes.txt", "à garder"},
        {"articles.txt", ""},
        {"client.txt", ""},
        {"mdp.txt", "uvwxyz 4"}},
       false},
      {"a shop's own files and a killed save's",
       [&] {
         deposerFichier(chemin("donnee/client.txt"), "1 5 0\n");
         deposerFichier(chemin("donnee/client.txt.tmp"), "1 6");
       },
       {{"notes.txt", "à garder"}, {"client.txt", "1 5 0\n"}, {"client.txt.tmp", "1 6"}},
       false},
  };
  for (const auto& c : cas) {
    fs::remove_all(chemin("donnee"));
    fs::remove_all(chemin("boutique-init.tmp"));
    const bool dedans = std::string(c.nom).starts_with("inside") || !c.donnee.empty();
    if (dedans) {
      fs::create_directory(chemin("donnee"));
      deposerFichier(chemin("donnee/notes.txt"), "à garder");
    }
    c.laisser();
    reprendreCreationInterrompue(chemin(""), systemeReel());
    EXPECT_FALSE(fs::exists(chemin("boutique-init.tmp"))) << c.nom;
    if (dedans) {
      EXPECT_EQ(contenuDossier(chemin("donnee")), c.donnee) << c.nom;
    } else {
      EXPECT_FALSE(fs::exists(chemin("donnee"))) << c.nom;
    }
    fs::remove(chemin("donnee/notes.txt"));
    std::string cheminEnCause;
    EXPECT_EQ(creer("nouveau", 4, cheminEnCause) == 0, c.refaire) << c.nom;
  }
}

TEST_F(Initialisation, AFileInPlaceOfTheDataFolderIsReported) {
  fs::remove(chemin("donnee"));
  deposerFichier(chemin("donnee"), "un fichier");
  std::string cheminEnCause;
  EXPECT_EQ(creer("nouveau", 4, cheminEnCause), -2);
  EXPECT_EQ(raisonCreation, ENOTDIR);
  EXPECT_EQ(cheminEnCause, "donnee/articles.txt");
  EXPECT_EQ(contenuFichier(chemin("donnee")), "un fichier");
}

// The whole run through the seam: the folder checks and every step of the creation, and no
// system call of its own.
TEST_F(Initialisation, TheWholeRunGoesThroughTheSeam) {
  SystemeSimule systeme;
  const std::string dossier = chemin("epicerie");
  const Execution execution = lancer(dossier, systeme.systeme(), "Secret1");
  EXPECT_EQ(execution.statut, kStatutSucces);
  EXPECT_EQ(execution.erreur, "");
  EXPECT_EQ(execution.sortie,
            "Création d'une boutique dans " + dossier +
                "/donnee\nNouveau mot de passe du responsable : \nConfirmez le mot de passe : "
                "\nBoutique créée dans " +
                dossier +
                "/donnee : catalogue vide, aucun client, mot de passe enregistré.\n"
                "Lancez boutique depuis " +
                dossier + " pour l'ouvrir.\n");
  EXPECT_EQ(systeme.appelsDe(Appel::Etat).front().chemin, dossier);
  EXPECT_EQ(systeme.appelsDe(Appel::CreerDossier).front().chemin, dossier);
  EXPECT_EQ(contenuDossier(chemin("epicerie/donnee")).size(), 3U);
  EXPECT_TRUE(systeme.toutFerme());
}

// A refusal of the run: its message, its status, and nothing made.
TEST_F(Initialisation, ARunRefusedSaysWhyAndMakesNothing) {
  const std::string prefixe = "boutique-init : ";
  const std::string rien = " Rien n'a été écrit.\n";
  deposerFichier(chemin("fichier"), "x");
  deposerFichier(chemin("donnee/client.txt"), "1 5 0\n");
  const struct {
    const char* nom;
    std::vector<std::string> arguments;
    std::string tape;
    int statut;
    std::string erreur;
  } cas[] = {
      {"a file named as the folder",
       {chemin("fichier")},
       "",
       kStatutRefus,
       prefixe + chemin("fichier") + " n'est pas un dossier." + rien},
      {"a folder whose parent is missing",
       {chemin("absent/neuve")},
       "",
       kStatutRefus,
       prefixe + "impossible de créer le dossier " + chemin("absent/neuve") +
           " : No such file or directory." + rien},
      {"a shop already there",
       {chemin("")},
       "",
       kStatutRefus,
       prefixe + chemin("") + "donnee/client.txt existe déjà.\n" + prefixe +
           "les données d'une boutique ne sont jamais écrasées." + rien},
      {"two entries that differ",
       {chemin("neuve")},
       "abc\nabd\n",
       kStatutRefus,
       prefixe + "les deux saisies du mot de passe diffèrent." + rien},
      {"the end of input",
       {chemin("neuve")},
       "",
       kStatutRefus,
       prefixe + "fin de l'entrée avant le mot de passe." + rien},
      {"two folders",
       {"a", "b"},
       "",
       kStatutUsage,
       prefixe + "un seul DOSSIER est attendu.\nEssayez « boutique-init --help ».\n"},
      {"an empty folder name",
       {""},
       "abc\nabc\n",
       kStatutUsage,
       prefixe + "DOSSIER ne peut pas être vide.\nEssayez « boutique-init --help ».\n"},
  };
  for (const auto& c : cas) {
    std::vector<const char*> arguments = {"boutique-init"};
    std::transform(c.arguments.begin(), c.arguments.end(), std::back_inserter(arguments),
                   [](const std::string& argument) { return argument.c_str(); });
    taper(c.tape);
    capturerSortie();
    testing::internal::CaptureStderr();
    SystemeSimule systeme;
    EXPECT_EQ(initialiserBoutique(static_cast<int>(arguments.size()), arguments.data(),
                                  systeme.systeme()),
              c.statut)
        << c.nom;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.erreur) << c.nom;
    sortieCapturee();
    EXPECT_TRUE(systeme.appelsDe(Appel::CreerDossier).empty()) << c.nom;
    EXPECT_FALSE(fs::exists(chemin("neuve"))) << c.nom;
  }
}

// Whether the folder `dossier` is locked as a second set-up would find it: through an open of its
// own, whose flock the set-up's lock refuses.
bool verrouille(const std::string& dossier) {
  const int descripteur = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descripteur < 0) {
    return false;
  }
  const bool pris = ::flock(descripteur, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(descripteur);
  return pris;
}

// The calls `systeme` saw that change something on disk, as "call path".
std::vector<std::string> ecritures(const SystemeSimule& systeme) {
  const std::set<Appel> changent = {
      Appel::Ecrire,    Appel::ChangerMode,           Appel::ChangerProprietaire,
      Appel::Renommer,  Appel::RenommerSansRemplacer, Appel::Lier,
      Appel::Supprimer, Appel::CreerDossier,          Appel::SupprimerDossier};
  std::vector<std::string> vues;
  for (const AppelVu& vu : systeme.appels()) {
    if (changent.contains(vu.appel) ||
        (vu.appel == Appel::Ouvrir && (vu.argument & (O_WRONLY | O_RDWR | O_CREAT)) != 0)) {
      vues.push_back(std::string(nomAppel(vu.appel)) + " " + vu.chemin);
    }
  }
  return vues;
}

// A shop that could not appear whole, or a folder that cannot be locked, is refused before the
// password is asked for: nothing is shown, nothing typed is read, nothing is written.
TEST_F(Initialisation, WhatCouldNotBecomeAWholeShopIsRefusedBeforeThePassword) {
  const std::string prefixe = "boutique-init : ";
  const std::string rien = " Rien n'a été écrit.\n";
  const std::string absentOuVide = " : une boutique se crée dans un dossier donnee absent ou vide.";
  const std::string boucle = std::strerror(ELOOP);
  fs::create_symlink("nulle-part", chemin("lien-mort"));
  fs::create_symlink("boucle", chemin("boucle"));
  fs::create_directories(chemin("ailleurs"));
  for (const char* nom : {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"}) {
    fs::create_directory(chemin(nom));
  }
  fs::create_symlink("nulle-part", chemin("b1/donnee"));
  fs::create_symlink("donnee", chemin("b2/donnee"));
  fs::create_symlink("../ailleurs", chemin("b3/donnee"));
  fs::create_directory(chemin("b4/donnee"));
  deposerFichier(chemin("b4/donnee/notes.txt"), "à garder");
  fs::create_directory(chemin("b7/donnee"));
  fs::create_directory(chemin("b8/donnee"));
  const struct {
    const char* nom;
    std::string dossier;
    std::function<void(SystemeSimule&)> panne;
    std::string erreur;
  } cas[] = {
      {"a dangling link as the folder",
       chemin("lien-mort"),
       {},
       chemin("lien-mort") + " est un lien symbolique qui ne mène à rien."},
      {"a dangling link as the folder, with a slash",
       chemin("lien-mort") + "/",
       {},
       chemin("lien-mort") + " est un lien symbolique qui ne mène à rien."},
      {"a folder linked to itself",
       chemin("boucle"),
       {},
       "impossible d'utiliser le dossier " + chemin("boucle") + " : " + boucle + "."},
      {"a dangling link as donnee",
       chemin("b1"),
       {},
       chemin("b1") + "/donnee est un lien symbolique qui ne mène à rien."},
      {"donnee linked to itself",
       chemin("b2"),
       {},
       "impossible d'utiliser le dossier " + chemin("b2") + "/donnee : " + boucle + "."},
      {"donnee linked to an empty folder",
       chemin("b3"),
       {},
       chemin("b3") + "/donnee est un lien symbolique" + absentOuVide},
      {"a donnee holding another file",
       chemin("b4"),
       {},
       chemin("b4") + "/donnee n'est pas vide" + absentOuVide},
      {"a folder that cannot be locked", chemin("b5"),
       [](SystemeSimule& systeme) { systeme.echouer(Appel::Verrouiller, "", ENOLCK); },
       "impossible de verrouiller le dossier " + chemin("b5") + " : " + std::strerror(ENOLCK) +
           "."},
      {"a folder it may write but not read", chemin("b6"),
       [this](SystemeSimule& systeme) { systeme.echouer(Appel::Ouvrir, chemin("b6"), EACCES); },
       "impossible de verrouiller le dossier " + chemin("b6") + " : " + std::strerror(EACCES) +
           "."},
      {"a donnee it may not read", chemin("b7"),
       [this](SystemeSimule& systeme) {
         systeme.echouer(Appel::Ouvrir, chemin("b7/donnee"), EACCES);
       },
       "impossible de lire le dossier " + chemin("b7") + "/donnee : " + std::strerror(EACCES) +
           "."},
      {"a donnee whose entries cannot be read", chemin("b8"),
       [](SystemeSimule& systeme) { systeme.echouer(Appel::LireEntrees, "", EIO); },
       "impossible de lire le dossier " + chemin("b8") + "/donnee : " + std::strerror(EIO) + "."},
  };
  for (const auto& c : cas) {
    SystemeSimule systeme;
    if (c.panne) {
      c.panne(systeme);
    }
    const Execution execution = lancer(c.dossier, systeme.systeme());
    EXPECT_EQ(execution.statut, kStatutRefus) << c.nom;
    EXPECT_EQ(execution.erreur, std::string(prefixe).append(c.erreur).append(rien)) << c.nom;
    EXPECT_EQ(execution.sortie, "") << c.nom;
    EXPECT_EQ(reste(), "abc\nabc\n") << c.nom;
    EXPECT_EQ(ecritures(systeme), std::vector<std::string>{}) << c.nom;
    EXPECT_TRUE(systeme.toutFerme()) << c.nom;
  }
  EXPECT_EQ(contenuDossier(chemin("b4/donnee")),
            (std::map<std::string, std::string>{{"notes.txt", "à garder"}}));
}

// What refuses the data folder is said alike before the password and after it, when the folder
// became so meanwhile: the same examination, the same text.
TEST_F(Initialisation, WhatRefusesTheDataFolderIsSaidAlikeBeforeAndAfterThePassword) {
  fs::create_directories(chemin("ailleurs"));
  const struct {
    const char* nom;
    std::function<void(const std::string& donnee)> faire;
    int code;
  } cas[] = {
      {"a dangling link", [](const std::string& d) { fs::create_symlink("nulle-part", d); }, -1},
      {"a link to itself", [](const std::string& d) { fs::create_symlink("donnee", d); }, -2},
      {"a link to an empty folder",
       [](const std::string& d) { fs::create_symlink("../ailleurs", d); }, -1},
      {"a folder holding another file",
       [](const std::string& d) {
         fs::create_directory(d);
         deposerFichier(d + "/notes.txt", "à garder");
       },
       -1},
      {"a file", [](const std::string& d) { deposerFichier(d, "un fichier"); }, -2},
  };
  for (const auto& c : cas) {
    fs::remove_all(chemin("b"));
    fs::create_directory(chemin("b"));
    c.faire(chemin("b/donnee"));
    const std::string dossier = chemin("b");
    const Execution refus = lancer(dossier, systemeReel());
    EXPECT_EQ(refus.statut, kStatutRefus) << c.nom;
    const std::string avant = refus.erreur;
    reste();
    const ResultatCreation apres = creerBoutique("abc", 3, dossier, systemeReel());
    EXPECT_EQ(apres.code, c.code) << c.nom;
    EXPECT_EQ(apres.refus, avant) << c.nom;
    EXPECT_FALSE(avant.empty()) << c.nom;
    // The whole run, the data folder absent before the password and there after it.
    SystemeSimule systeme;
    systeme.echouer(Appel::EtatLien, chemin("b/donnee"), ENOENT, 1);
    const Execution apresMotDePasse = lancer(dossier, systeme.systeme());
    EXPECT_EQ(apresMotDePasse.statut, kStatutRefus) << c.nom;
    EXPECT_EQ(apresMotDePasse.erreur, avant) << c.nom;
    EXPECT_TRUE(apresMotDePasse.sortie.ends_with("Confirmez le mot de passe : \n")) << c.nom;
    EXPECT_EQ(nomsDansDossier(chemin("b")), std::set<std::string>{"donnee"}) << c.nom;
  }
}

// An empty data folder that a session of boutique holds (it locks it from its start) is never
// replaced: that session would go on in the folder replaced, beside the next one on the new
// shop. Refused before the password and after it, made once the session is over.
TEST_F(Initialisation, AnEmptyDataFolderThatASessionHoldsIsNeverReplaced) {
  const std::string dossier = fs::path(chemin("donnee")).parent_path().string();
  const std::string refus =
      "boutique-init : " + dossier +
      "/donnee est ouvert par une session de boutique ; réessayez lorsqu'elle "
      "sera terminée. Rien n'a été écrit.\n";
  struct stat avant {};
  ASSERT_EQ(::stat(chemin("donnee").c_str(), &avant), 0);
  const int session = ::open(chemin("donnee").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(session, 0);
  ASSERT_EQ(::flock(session, LOCK_EX | LOCK_NB), 0);
  const Execution execution = lancer(dossier, systemeReel());
  EXPECT_EQ(execution.statut, kStatutRefus);
  EXPECT_EQ(execution.erreur, refus);
  EXPECT_EQ(execution.sortie, "");
  EXPECT_EQ(reste(), "abc\nabc\n");
  const ResultatCreation apres = creerBoutique("abc", 3, dossier, systemeReel());
  EXPECT_EQ(apres.code, -3);
  EXPECT_EQ(apres.refus, refus);
  struct stat etat {};
  ASSERT_EQ(::stat(chemin("donnee").c_str(), &etat), 0);
  EXPECT_EQ(etat.st_ino, avant.st_ino);
  EXPECT_EQ(nomsDansDossier(chemin("donnee")), std::set<std::string>{});
  EXPECT_EQ(nomsDansDossier(chemin("")), std::set<std::string>{"donnee"});
  ::close(session);
  // Once the session is over the shop is made, the empty folder's session lock held until the
  // rename replaces it: a session that starts meanwhile is refused, not left in the old folder.
  SystemeSimule simule;
  SystemeFichiers systeme = simule.systeme();
  bool verrouilleAuRenommage = false;
  systeme.renommer = [&](const char* ancien, const char* nouveau) {
    const int autre = ::open(chemin("donnee").c_str(), O_RDONLY | O_DIRECTORY);
    verrouilleAuRenommage = ::flock(autre, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(autre);
    return simule.systeme().renommer(ancien, nouveau);
  };
  EXPECT_EQ(creerBoutique("abc", 3, dossier, systeme).code, 0);
  EXPECT_TRUE(verrouilleAuRenommage);
  EXPECT_EQ(nomsDansDossier(chemin("donnee")),
            (std::set<std::string>{"articles.txt", "client.txt", "mdp.txt"}));
}

// The data folder's entries are read to their end, however few the system gives at a time.
TEST_F(Initialisation, EveryEntryOfTheDataFolderIsRead) {
  SystemeSimule simule;
  SystemeFichiers systeme = simule.systeme();
  std::size_t lectures = 0;
  systeme.lireEntrees = [&](int descripteur, char* tampon, std::size_t) {
    ++lectures;
    return simule.systeme().lireEntrees(descripteur, tampon, 32);  // one record a call
  };
  fs::create_directories(chemin("b/donnee"));
  deposerFichier(chemin("b/donnee/zz"), "");
  const std::string dossier = chemin("b");
  const Execution execution = lancer(dossier, systeme);
  EXPECT_EQ(execution.statut, kStatutRefus);
  EXPECT_EQ(execution.erreur,
            "boutique-init : " + dossier +
                "/donnee n'est pas vide : une boutique se crée dans un dossier donnee absent ou "
                "vide. Rien n'a été écrit.\n");
  EXPECT_EQ(execution.sortie, "");
  EXPECT_GE(lectures, 2U);
}

// A data folder that is a mount point cannot be replaced by a rename from the folder above it.
TEST_F(Initialisation, ADataFolderOnAnotherDiskIsRefusedBeforeThePassword) {
  SystemeSimule simule;
  SystemeFichiers systeme = simule.systeme();
  const std::string donnee = chemin("donnee");
  systeme.etatLien = [&simule, donnee](const char* nom, struct stat& etat) {
    const int fait = simule.systeme().etatLien(nom, etat);
    if (fait == 0 && donnee == nom) {
      ++etat.st_dev;
    }
    return fait;
  };
  const std::string dossier = fs::path(donnee).parent_path().string();
  const Execution execution = lancer(dossier, systeme);
  EXPECT_EQ(execution.statut, kStatutRefus);
  EXPECT_EQ(execution.erreur,
            "boutique-init : " + dossier +
                "/donnee est un point de montage : une boutique se crée dans un dossier donnee "
                "absent ou vide, sur le disque de " +
                dossier + ". Rien n'a été écrit.\n");
  EXPECT_EQ(execution.sortie, "");
  EXPECT_EQ(ecritures(simule), std::vector<std::string>{});
}

// A folder named with slashes at its end is the folder itself, and named so.
TEST_F(Initialisation, AFolderNamedWithATrailingSlashIsTheSameFolder) {
  for (const std::string nom : {"neuve/", "vide//"}) {
    if (nom == "vide//") {
      fs::create_directories(chemin("vide/donnee"));
    }
    const std::string dossier = chemin(nom);
    const std::string sansBarre = chemin(nom.substr(0, nom.find('/')));
    const Execution execution = lancer(dossier, systemeReel());
    EXPECT_EQ(execution.statut, kStatutSucces) << nom;
    EXPECT_EQ(execution.erreur, "") << nom;
    const std::string& sortie = execution.sortie;
    EXPECT_TRUE(sortie.starts_with("Création d'une boutique dans " + sansBarre + "/donnee\n"))
        << sortie;
    EXPECT_TRUE(sortie.ends_with("Lancez boutique depuis " + sansBarre + " pour l'ouvrir.\n"))
        << sortie;
    EXPECT_EQ(nomsDansDossier(sansBarre), std::set<std::string>{"donnee"}) << nom;
    EXPECT_EQ(nomsDansDossier(sansBarre + "/donnee"),
              (std::set<std::string>{"articles.txt", "client.txt", "mdp.txt"}))
        << nom;
  }
}

// An empty data folder is replaced whole, by one rename of the prepared folder over it, which
// first takes its permissions, owner and group.
TEST_F(Initialisation, AnEmptyDataFolderIsReplacedWithItsModeAndOwner) {
  fs::permissions(chemin("donnee"), fs::perms(02750));
  SystemeSimule systeme;
  systeme.simulerProprietaire(chemin("donnee"), 4242, 4343, Droits::Root);
  std::string cheminEnCause;
  ASSERT_EQ(creer("nouveau", 4, cheminEnCause, systeme.systeme()), 0);
  EXPECT_EQ(contenuDossier(chemin("donnee")).size(), 3U);
  struct stat etat {};
  ASSERT_EQ(::stat(chemin("donnee").c_str(), &etat), 0);
  EXPECT_EQ(etat.st_mode & 07777, 02750U);
  const std::vector<AppelVu> proprietaires = systeme.appelsDe(Appel::ChangerProprietaire);
  const std::string preparation = chemin("boutique-init.tmp");
  const auto donne = std::find_if(proprietaires.begin(), proprietaires.end(),
                                  [&](const AppelVu& vu) { return vu.chemin == preparation; });
  ASSERT_NE(donne, proprietaires.end());
  EXPECT_EQ(donne->argument, 4242);
  EXPECT_EQ(donne->autreArgument, 4343);
  const std::vector<AppelVu> renommages = systeme.appelsDe(Appel::Renommer);
  ASSERT_FALSE(renommages.empty());
  EXPECT_EQ(renommages.back().chemin + " -> " + renommages.back().autreChemin,
            preparation + " -> " + chemin("donnee"));
  EXPECT_TRUE(systeme.appelsDe(Appel::RenommerSansRemplacer).empty());
  EXPECT_EQ(nomsDansDossier(chemin("")), std::set<std::string>{"donnee"});
}

// Something that appears in the empty data folder while the shop is prepared is never replaced:
// the rename fails (ENOTEMPTY, or EEXIST on some file systems) and the run is refused as for
// data that exist; another failure of the rename is the system's.
TEST_F(Initialisation, WhatAppearsInTheEmptyDataFolderMeanwhileIsNeverReplaced) {
  const struct {
    const char* nom;
    int raison;  // of the rename, simulated; 0: a file really appears before it
    int resultat;
  } cas[] = {{"a file appears", 0, -1}, {"EEXIST", EEXIST, -1}, {"EIO", EIO, -2}};
  for (const auto& c : cas) {
    fs::remove_all(chemin("donnee"));
    fs::create_directory(chemin("donnee"));
    SystemeSimule simule;
    SystemeFichiers systeme = simule.systeme();
    if (c.raison == 0) {
      systeme.renommer = [this, &simule](const char* ancien, const char* nouveau) {
        deposerFichier(chemin("donnee/arrive.txt"), "à garder");
        return simule.systeme().renommer(ancien, nouveau);
      };
    } else {
      simule.echouer(Appel::Renommer, chemin("donnee"), c.raison);
    }
    std::string cheminEnCause;
    EXPECT_EQ(creer("nouveau", 4, cheminEnCause, systeme), c.resultat) << c.nom;
    EXPECT_EQ(cheminEnCause, "donnee") << c.nom;
    if (c.resultat == -2) {
      EXPECT_EQ(raisonCreation, c.raison) << c.nom;
    }
    EXPECT_EQ(nomsDansDossier(chemin("")), std::set<std::string>{"donnee"}) << c.nom;
    EXPECT_EQ(contenuDossier(chemin("donnee")),
              (c.raison == 0 ? std::map<std::string, std::string>{{"arrive.txt", "à garder"}}
                             : std::map<std::string, std::string>{}))
        << c.nom;
  }
}

// A data folder that is a link is never replaced nor followed, whatever it leads to.
TEST_F(Initialisation, ADataFolderThatIsALinkIsNeverReplaced) {
  fs::create_directory(chemin("ailleurs"));
  const struct {
    const char* nom;
    const char* cible;
    int resultat;
    int raison;  // when the result is -2
  } cas[] = {{"a link to nothing", "nulle-part", -1, 0},
             {"a link to itself", "donnee", -2, ELOOP},
             {"a link to an empty folder", "ailleurs", -1, 0}};
  for (const auto& c : cas) {
    fs::remove_all(chemin("donnee"));
    fs::create_symlink(c.cible, chemin("donnee"));
    std::string cheminEnCause;
    EXPECT_EQ(creer("nouveau", 4, cheminEnCause), c.resultat) << c.nom;
    if (c.resultat == -2) {
      EXPECT_EQ(raisonCreation, c.raison) << c.nom;
    }
    EXPECT_EQ(cheminEnCause, "donnee") << c.nom;
    EXPECT_EQ(fs::read_symlink(chemin("donnee")), c.cible) << c.nom;
    EXPECT_EQ(nomsDansDossier(chemin("")), (std::set<std::string>{"ailleurs", "donnee"})) << c.nom;
    EXPECT_EQ(nomsDansDossier(chemin("ailleurs")), std::set<std::string>{}) << c.nom;
  }
}

// Once the data folder is in place, the folder that holds its name is put on disk: until then
// a crash could lose the rename.
TEST_F(Initialisation, TheShopsFolderIsPutOnDiskAfterTheRename) {
  const std::string dossier = fs::path(chemin("donnee")).parent_path().string();
  for (const bool donneePresent : {false, true}) {
    fs::remove_all(chemin("donnee"));
    if (donneePresent) {
      fs::create_directory(chemin("donnee"));
    }
    SystemeSimule systeme;
    std::string cheminEnCause;
    ASSERT_EQ(creer("nouveau", 4, cheminEnCause, systeme.systeme()), 0) << donneePresent;
    const std::vector<AppelVu>& appels = systeme.appels();
    const auto renommage = std::find_if(appels.begin(), appels.end(), [&](const AppelVu& vu) {
      return (vu.appel == Appel::Renommer || vu.appel == Appel::RenommerSansRemplacer) &&
             vu.autreChemin == chemin("donnee") && vu.resultat == 0;
    });
    ASSERT_NE(renommage, appels.end()) << donneePresent;
    const bool synchronise = std::any_of(renommage, appels.end(), [&](const AppelVu& vu) {
      return vu.appel == Appel::Synchroniser && vu.chemin == dossier && vu.resultat == 0;
    });
    EXPECT_TRUE(synchronise) << donneePresent;
  }
}

// The set-up lock of the shop's folder is held from before what a killed set-up left is taken
// back until the new data folder is in place: a second set-up can remove neither.
TEST_F(Initialisation, TheFolderIsLockedFromTheCleanUpUntilTheShopIsInPlace) {
  const std::string dossier = fs::path(chemin("donnee")).parent_path().string();
  const auto laisser = [this] {
    fs::create_directory(chemin("boutique-init.tmp"));
    deposerFichier(chemin("boutique-init.tmp/articles.txt"), "");
  };
  for (const bool parLaCommande : {false, true}) {
    laisser();
    SystemeSimule simule;
    SystemeFichiers systeme = simule.systeme();
    std::vector<std::string> sondes;  // each step, and whether the folder was locked then
    systeme.supprimerDossier = [&](const char* nom) {
      sondes.push_back(std::string("rmdir ") + (verrouille(dossier) ? "locked" : "free"));
      return simule.systeme().supprimerDossier(nom);
    };
    systeme.renommer = [&](const char* ancien, const char* nouveau) {
      if (chemin("donnee") == nouveau) {
        sondes.push_back(std::string("rename ") + (verrouille(dossier) ? "locked" : "free"));
      }
      return simule.systeme().renommer(ancien, nouveau);
    };
    if (parLaCommande) {
      // The clean-up before the password, then the making of the shop.
      const char* const arguments[] = {"boutique-init", dossier.c_str()};
      taper("abc\nabc\n");
      capturerSortie();
      EXPECT_EQ(initialiserBoutique(2, arguments, systeme), kStatutSucces);
      sortieCapturee();
    } else {
      std::string cheminEnCause;
      EXPECT_EQ(creer("nouveau", 4, cheminEnCause, systeme), 0);
    }
    EXPECT_EQ(sondes, (std::vector<std::string>{"rmdir locked", "rename locked"})) << parLaCommande;
    EXPECT_FALSE(verrouille(dossier)) << parLaCommande;
    EXPECT_EQ(nomsDansDossier(chemin("")), std::set<std::string>{"donnee"}) << parLaCommande;
    fs::remove_all(chemin("donnee"));
    fs::create_directory(chemin("donnee"));
  }
}

// Without the lock the set-up does not go on: what it made is removed and the run says why.
TEST_F(Initialisation, WithoutTheFolderLockNothingIsMade) {
  const struct {
    const char* nom;
    std::string dossier;
    Appel appel;
    int raison;
  } cas[] = {{"no lock on the folder", chemin(""), Appel::Verrouiller, ENOLCK},
             {"no lock on the folder made", chemin("neuve"), Appel::Verrouiller, ENOLCK},
             {"the folder made cannot be opened", chemin("neuve"), Appel::Ouvrir, EACCES}};
  for (const auto& c : cas) {
    SystemeSimule systeme;
    systeme.echouer(c.appel, c.appel == Appel::Ouvrir ? c.dossier : "", c.raison);
    const ResultatCreation resultat = creerBoutique("nouveau", 4, c.dossier, systeme.systeme());
    EXPECT_EQ(resultat.code, -3) << c.nom;
    EXPECT_EQ(resultat.raison, c.raison) << c.nom;
    EXPECT_EQ(resultat.cheminEnCause, "") << c.nom;
    EXPECT_EQ(nomsDansDossier(chemin("")), std::set<std::string>{"donnee"}) << c.nom;
    EXPECT_EQ(nomsDansDossier(chemin("donnee")), std::set<std::string>{}) << c.nom;
  }
  {
    // The reason given is the lock's, whatever the close of the folder then says.
    SystemeSimule systeme;
    systeme.echouer(Appel::Verrouiller, "", ENOLCK);
    systeme.echouer(Appel::Fermer, chemin(""), EIO);
    const ResultatCreation resultat = creerBoutique("nouveau", 4, chemin(""), systeme.systeme());
    EXPECT_EQ(resultat.code, -3);
    EXPECT_EQ(resultat.raison, ENOLCK);
  }
  // The run says so after the password when the lock fails only then: its third flock, after the
  // folder's and the empty data folder's session lock before the password.
  SystemeSimule systeme;
  systeme.echouer(Appel::Verrouiller, "", ENOLCK, 3);
  const std::string dossier = fs::path(chemin("donnee")).parent_path().string();
  const Execution execution = lancer(dossier, systeme.systeme());
  EXPECT_EQ(execution.statut, kStatutRefus);
  EXPECT_EQ(execution.erreur, "boutique-init : impossible de verrouiller le dossier " + dossier +
                                  " : " + std::strerror(ENOLCK) + ". Rien n'a été écrit.\n");
  EXPECT_TRUE(execution.sortie.ends_with("Confirmez le mot de passe : \n"));
  EXPECT_EQ(nomsDansDossier(chemin("donnee")), std::set<std::string>{});
}

// Every failure the making of a shop can meet, found by running it once to record its calls
// through the seam, then again failing each of them in turn (as SQLite's fault-injection loops
// do): a call added to it is covered without being listed.
// The making of a new shop, in a folder that does not exist yet and in an empty data folder: for
// each call failing, either the shop is made whole, or nothing of it is there and the failure is
// said, the data folder as it was, its permissions too.
TEST_F(Initialisation, EveryCallOfTheMakingOfAShopThatFailsLeavesItWholeOrAbsent) {
  for (const bool donneePresent : {false, true}) {
    DossierTemporaire dossier("boutique-pannes-creation");
    ASSERT_TRUE(dossier.cree());
    const std::string racine = dossier.sous("b");
    const auto preparer = [&] {
      fs::remove_all(racine);
      if (donneePresent) {
        fs::create_directories(racine + "/donnee");
        fs::permissions(racine + "/donnee", fs::perms(0750));
      }
    };
    std::size_t appels = 0;
    {
      preparer();
      SystemeSimule systeme;
      ASSERT_EQ(creerBoutique("abc", 3, racine, systeme.systeme()).code, 0);
      appels = systeme.appels().size();
    }
    const std::map<std::string, std::string> entiere = {
        {"articles.txt", ""}, {"client.txt", ""}, {"mdp.txt", "def 3"}};
    for (std::size_t k = 1; k <= appels; ++k) {
      preparer();
      SystemeSimule systeme;
      systeme.echouerAppelNumero(k, EIO);
      ::testing::internal::CaptureStderr();
      const ResultatCreation creation = creerBoutique("abc", 3, racine, systeme.systeme());
      const int resultat = creation.code;
      const int raison = creation.raison;
      ::testing::internal::GetCapturedStderr();
      const AppelVu vu = systeme.appels().at(k - 1);
      const std::string quoi = "call " + std::to_string(k) + " (" + nomAppel(vu.appel) + " " +
                               vu.chemin + "), donnee " + (donneePresent ? "there" : "absent");
      // A failure of the last clean-up may leave the preparation folder: the next set-up takes it
      // back, the data as they are.
      if (fs::exists(racine + "/donnee/boutique-init.tmp") ||
          fs::exists(racine + "/boutique-init.tmp")) {
        reprendreCreationInterrompue(racine, systemeReel());
      }
      if (resultat == 0) {
        EXPECT_EQ(contenuDossier(racine + "/donnee"), entiere) << quoi;
        EXPECT_EQ(nomsDansDossier(racine), std::set<std::string>{"donnee"}) << quoi;
      } else if (donneePresent) {
        EXPECT_EQ(nomsDansDossier(racine + "/donnee"), std::set<std::string>{}) << quoi;
        EXPECT_EQ(nomsDansDossier(racine), std::set<std::string>{"donnee"}) << quoi;
      } else {
        EXPECT_FALSE(fs::exists(racine)) << quoi;
      }
      if (donneePresent) {
        EXPECT_EQ(fs::status(racine + "/donnee").permissions(), fs::perms(0750)) << quoi;
      }
      EXPECT_TRUE(resultat == 0 || raison == EIO) << quoi << ": errno " << raison;
      EXPECT_TRUE(systeme.toutFerme()) << quoi;
    }
  }
}

}  // namespace
