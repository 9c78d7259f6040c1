// The manager screens driven through a typed input and a file system that fails on demand.
#include "app/interface/interface_resp.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "app/core_logic/console/console.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "app/interface/saisies_responsable.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

const char* const kArticles = "\t 101\t  1.20\t 1.50\t 2.50\n";
const char* const kClients = "1 12.50 0\n";

// A fresh folder with a small "donnee", and a typed input in place of standard input. The input
// must reach the end of the screen: at its end the program stops.
class InterfaceResp : public EssaiAuClavier {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
    deposerFichier(chemin("donnee/articles.txt"), kArticles);
    deposerFichier(chemin("donnee/client.txt"), kClients);
    deposerFichier(chemin("donnee/mdp.txt"), "erxwltxh 3");
  }

  // Types `texte` and runs the screen `ecran` on it.
  template <typename Ecran>
  void executer(const std::string& texte, Ecran ecran) {
    taper(texte);
    try {
      ecran();
    } catch (const SaisieEpuisee&) {
      ADD_FAILURE() << "the screen read past the end of the typed input";
    }
  }

  std::string chemin(const std::string& relatif) const {
    return dossier_.sous(relatif);
  }

  DossierTemporaire dossier_{"resp"};
};

// Makes the replacement of `cible` through `systeme` fail at the rename; none when `cible` is
// empty.
void echouerPour(SystemeSimule& systeme, const std::string& cible) {
  if (!cible.empty()) {
    systeme.echouer(Appel::Renommer, cible, EACCES);
  }
}

std::string fin(const std::string& texte, std::size_t taille) {
  return texte.size() < taille ? texte : texte.substr(texte.size() - taille);
}

TEST_F(InterfaceResp, QuitAnnouncesOnlyTheSavesThatWereDone) {
  struct Cas {
    const char* echec;  // the file whose replacement fails, or none
    std::string fin;
    std::string erreur;
  };
  const std::string menuFin = "Vous choisissez: ";
  const std::string question =
      "\t /!/ La sauvegarde a échoué : les changements ne sont pas encore enregistrés. /!/\n"
      "\t Voulez-vous réessayer ?\n"
      " Si oui, entrez 0 et sinon entrez 1 (les changements seront perdus)\n";
  const Cas cas[] = {
      {"", "Sauvegarde des articles effectuée.\nSauvegarde des clients effectuée.\nAu revoir !\n",
       ""},
      {"donnee/articles.txt", "Sauvegarde des clients effectuée.\n" + question + "Au revoir !\n",
       "\n Problème ouverture ficher\n"},
      {"donnee/client.txt", "Sauvegarde des articles effectuée.\n" + question + "Au revoir !\n",
       "fopen: Permission denied\n"},
  };
  for (const Cas& c : cas) {
    // An article and a client are added, so a done save shows in the files.
    SystemeSimule systeme;
    echouerPour(systeme, *c.echec == 0 ? "" : chemin(c.echec));
    capturerSortie();
    testing::internal::CaptureStderr();
    // After a failed save, 1 leaves without trying again.
    executer("5\n102\n1\n1\n1\n8\n2\n12\n1\n",
             [&] { global_resp(dossier_.stockage(systeme.systeme())); });
    const std::string sortie = sortieCapturee();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.erreur) << c.echec;
    EXPECT_EQ(fin(sortie, menuFin.size() + c.fin.size()), menuFin + c.fin) << c.echec;
    const bool articlesSauves = std::string(c.echec) != "donnee/articles.txt";
    const bool clientsSauves = std::string(c.echec) != "donnee/client.txt";
    EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")),
              std::string(kArticles) + (articlesSauves ? "\t 102\t  1.00\t 1.00\t 1.00\n" : ""))
        << c.echec;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")),
              std::string(kClients) + (clientsSauves ? "2 0.00 0\n" : ""))
        << c.echec;
    deposerFichier(chemin("donnee/articles.txt"), kArticles);
    deposerFichier(chemin("donnee/client.txt"), kClients);
  }
}

TEST_F(InterfaceResp, PasswordChangeThatCannotBeWrittenKeepsTheOldPassword) {
  SystemeSimule systeme;
  echouerPour(systeme, chemin("donnee/mdp.txt"));
  capturerSortie();
  testing::internal::CaptureStderr();
  executer("0\nNouveau\nNouveau\n4\n",
           [&] { affichModifMDP(dossier_.stockage(systeme.systeme())); });
  const std::string sortie = sortieCapturee();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erreur lors de l'ouverture du fichier.\n");
  const std::string attendu = "\t/!/ Erreur lors du changement de mot de passe. /!/\n";
  EXPECT_EQ(fin(sortie, attendu.size()), attendu);
  EXPECT_EQ(contenuFichier(chemin("donnee/mdp.txt")), "erxwltxh 3");
}

const std::string kArticlesSauves = "Sauvegarde des articles effectuée.\n";
const std::string kClientsSauves = "Sauvegarde des clients effectuée.\n";
const std::string kQuestionResponsable =
    "\t /!/ La sauvegarde a échoué : les changements ne sont pas encore enregistrés. /!/\n"
    "\t Voulez-vous réessayer ?\n"
    " Si oui, entrez 0 et sinon entrez 1 (les changements seront perdus)\n";

// A save that fails at the quit, then succeeds once the fault is gone: the answers the question
// refuses, then the try again, which saves only the tables not saved yet, articles first.
TEST_F(InterfaceResp, AQuitThatFailedSavesWhenTriedAgain) {
  struct Cas {
    const char* nom;
    std::vector<const char*> enPanne;  // the files whose first rename fails
    std::string tape;                  // after the quit's choice
    std::string fin;                   // the end of standard output
    int renommagesArticles;            // renames of each file asked of the seam
    int renommagesClients;
  };
  const std::string refus = "/!/ Entrez une valeur valide /!/";
  const Cas cas[] = {
      {"articles",
       {"donnee/articles.txt"},
       "0\n",
       kClientsSauves + kQuestionResponsable + kArticlesSauves + "Au revoir !\n",
       2,
       1},
      {"clients",
       {"donnee/client.txt"},
       "2\nx\n-1 0\n0\n",
       kArticlesSauves + kQuestionResponsable + refus + refus + refus + kClientsSauves +
           "Au revoir !\n",
       1,
       2},
      {"both",
       {"donnee/articles.txt", "donnee/client.txt"},
       "0\n",
       kQuestionResponsable + kArticlesSauves + kClientsSauves + "Au revoir !\n",
       2,
       2},
  };
  for (const Cas& c : cas) {
    deposerFichier(chemin("donnee/articles.txt"), kArticles);
    deposerFichier(chemin("donnee/client.txt"), kClients);
    SystemeSimule systeme;
    for (const char* fichier : c.enPanne) {
      systeme.echouer(Appel::Renommer, chemin(fichier), ENOSPC);
    }
    taper("12\n" + c.tape);
    capturerSortie();
    testing::internal::CaptureStderr();
    global_resp(dossier_.stockage(systeme.systeme()));
    const std::string sortie = sortieCapturee();
    testing::internal::GetCapturedStderr();
    ASSERT_GE(sortie.size(), c.fin.size()) << c.nom;
    EXPECT_EQ(sortie.substr(sortie.size() - c.fin.size()), c.fin) << c.nom;
    int articles = 0;
    int clients = 0;
    for (const AppelVu& vu : systeme.appelsDe(Appel::Renommer)) {
      articles += vu.autreChemin == chemin("donnee/articles.txt") ? 1 : 0;
      clients += vu.autreChemin == chemin("donnee/client.txt") ? 1 : 0;
    }
    EXPECT_EQ(articles, c.renommagesArticles) << c.nom;
    EXPECT_EQ(clients, c.renommagesClients) << c.nom;
    EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")), kArticles) << c.nom;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), kClients) << c.nom;
  }
}

// A read that fails at the load (here the second, which would have found the end of the file)
// hides what the file holds: the session works with the records read before it, and at the quit
// the save of that table is refused for good, its error text written once and no question
// asked; the other table is saved.
TEST_F(InterfaceResp, TheQuitAsksNothingForATableRefusedForGood) {
  const struct {
    const char* fichier;
    std::string fin;
    std::string erreur;
  } cas[] = {
      {"donnee/articles.txt", "Vous choisissez: " + kClientsSauves + "Au revoir !\n",
       "\n Problème ouverture ficher\n"},
      {"donnee/client.txt", "Vous choisissez: " + kArticlesSauves + "Au revoir !\n",
       std::string("fopen: ") + std::strerror(EIO) + "\n"},
  };
  for (const auto& c : cas) {
    SystemeSimule systeme;
    systeme.echouer(Appel::Lire, chemin(c.fichier), EIO, 2);
    capturerSortie();
    testing::internal::CaptureStderr();
    executer("4\n12\n", [&] { global_resp(dossier_.stockage(systeme.systeme())); });
    const std::string sortie = sortieCapturee();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.erreur) << c.fichier;
    EXPECT_EQ(fin(sortie, c.fin.size()), c.fin) << c.fichier;
    // The clients read before the failure are those listed.
    EXPECT_NE(sortie.find("\t 1\t\t 12.50\t\t 0\n\n\t Fin de la liste !"), std::string::npos)
        << c.fichier;
    EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")), kArticles) << c.fichier;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), kClients) << c.fichier;
  }
}

// The two table listings, as printed on standard output.
TEST_F(InterfaceResp, AnEmptyCatalogueShowsItsTwoHeadingLinesOnly) {
  ColonneEntiers tRef{};
  ColonneReels tPoids{};
  capturerSortie();
  affichArticles(tRef, tPoids, tPoids, tPoids, 0);
  EXPECT_EQ(sortieCapturee(), "\t Liste des articles\n\n\t Ref\t Poids\t Volume\t Prix\n");
}

TEST_F(InterfaceResp, EachArticleIsFollowedByABlankLine) {
  ColonneEntiers tRef{};
  ColonneReels tPoids{};
  ColonneReels tVol{};
  ColonneReels tPrix{};
  tRef[0] = 11;
  tPoids[0] = 1.25F;
  tVol[0] = -0.001F;
  tPrix[0] = 1234.567F;
  tRef[1] = 12;
  tPoids[1] = 0.5F;
  tVol[1] = 2.0F;
  tPrix[1] = 10.0F;
  tRef[2] = 99;  // behind the count: never shown
  capturerSortie();
  affichArticles(tRef, tPoids, tVol, tPrix, 2);
  EXPECT_EQ(sortieCapturee(),
            "\t Liste des articles\n\n\t Ref\t Poids\t Volume\t Prix\n"
            "\t 11\t  1.25\t  0.00\t  1234.57\n\n"
            "\t 12\t  0.50\t  2.00\t  10.00\n\n");
}

TEST_F(InterfaceResp, TheClientListingEndsWithItsClosingLine) {
  ColonneEntiers tNumClient{};
  ColonneReels tCagnotte{};
  ColonneEntiers tSus{};
  capturerSortie();
  affichClients(tNumClient, tCagnotte, tSus, 0);
  EXPECT_EQ(sortieCapturee(),
            "\t Liste des clients\n\t NumClient\t Cagnotte\t Etat\n\t Fin de la liste !\n");

  tNumClient[0] = 3;
  tCagnotte[0] = -1.19e-08F;
  tSus[0] = 1;
  tNumClient[1] = 41;
  tCagnotte[1] = 12.5F;
  tSus[1] = 0;
  capturerSortie();
  affichClients(tNumClient, tCagnotte, tSus, 2);
  EXPECT_EQ(sortieCapturee(),
            "\t Liste des clients\n\t NumClient\t Cagnotte\t Etat\n"
            "\t 3\t\t 0.00\t\t 1\n\n"
            "\t 41\t\t 12.50\t\t 0\n\n"
            "\t Fin de la liste !\n");
}

// Each read of the manager's screens, by itself: a refused entry, then an accepted one.
TEST_F(InterfaceResp, EachReadAnswersARefusalWithItsOwnText) {
  const auto essayer = [this](const auto& saisie, const std::string& tape) {
    taper(tape);
    capturerSortie();
    const auto valeur = lireValide(saisie);
    return std::make_pair(static_cast<double>(valeur), sortieCapturee() + "|" + reste());
  };
  using Resultat = std::pair<double, std::string>;
  EXPECT_EQ(essayer(kOuiZeroNonUn, "2\n1 x\n"),
            Resultat(1, "\t Veuillez entrer un choix valide ! \n| x\n"));
  EXPECT_EQ(essayer(kConfirmationOuiZero, "oui\n0\n"),
            Resultat(0, "/!/ Entrez une valeur valide /!/|\n"));
  EXPECT_EQ(essayer(kDecalage, "-1\n0\n"),
            Resultat(0, "\t Veuillez entrer un nombre valide : |\n"));
  EXPECT_EQ(essayer(kReferenceARechercher, "0\n7\n"),
            Resultat(7, "\tEntrez une référence valide\n|\n"));
  EXPECT_EQ(essayer(kNumeroClient, "-5\n8\n"), Resultat(8, "\t Entrez une valeur valide ! \n|\n"));
  EXPECT_EQ(essayer(kPoidsNouveau, "0\n2,5\n"),
            Resultat(2.5, "\t Veuillez entrer un poids valide.\n|\n"));
  EXPECT_EQ(essayer(kPrixCorrect, "inf\n1\n"),
            Resultat(1, "\t Veuillez entrer un prix correct !\n|\n"));
  // The menu's refusal: the menu again, then its own prompt.
  const Resultat menu = essayer(kChoixMenuResponsable, "13\n12\n");
  EXPECT_EQ(menu.first, 12);
  EXPECT_EQ(menu.second,
            std::string(enTexte(kMenuResponsable)) + "Veuillez entrer un choix valide : |\n");
}

}  // namespace
