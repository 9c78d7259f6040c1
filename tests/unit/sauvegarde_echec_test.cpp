// Each step of replacing a data file made to fail in turn: the target must stay byte for byte
// what it was, no temporary file may remain, the error text must be the file's own, and the
// manager's quit must not announce a save that was not made.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/core_logic/client.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/interface/interface_client.hpp"
#include "app/interface/interface_resp.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

namespace fs = std::filesystem;

// Breaks one step of a file replacement at a time through a simulated file system, then runs a
// save, or a whole manager or customer session that ends in one. The fault is set before the code
// under test runs, on a fresh SystemeSimule for each pass, so no fault carries over. Afterwards
// the tests compare the error text, the result or the end of the output, and the real bytes in
// donnee/. The later tests also answer the retry question and count the renames to see which
// tables were saved again.
enum class Etape { Creation, Ecriture, Synchronisation, Fermeture, Renommage };

// Labels a step in failure messages. The final return is reached only by a value that is none of
// the enumerators.
const char* nom(Etape etape) {
  switch (etape) {
    case Etape::Creation:
      return "creating the temporary file";
    case Etape::Ecriture:
      return "a write";
    case Etape::Synchronisation:
      return "putting it on disk";
    case Etape::Fermeture:
      return "the close";
    case Etape::Renommage:
      return "the rename";
  }
  return "";
}

// The loops run over this array, so a new step must be added here as well as to the enum, nom,
// echouerA and the list of reasons in the client test.
constexpr Etape kEtapes[] = {Etape::Creation, Etape::Ecriture, Etape::Synchronisation,
                             Etape::Fermeture, Etape::Renommage};

// Makes the replacement of `cible` through `systeme` fail at `etape` with `raison`. Every step
// that does happen is real, so a temporary file left behind would be found on disk.
void echouerA(SystemeSimule& systeme, const std::string& cible, Etape etape, int raison) {
  // The first four steps act on the temporary file and are matched by its path; the rename is
  // matched by its destination, the target itself.
  const std::string temporaire = cheminTemporaire(cible);
  switch (etape) {
    case Etape::Creation:
      systeme.echouer(Appel::Ouvrir, temporaire, raison);
      break;
    case Etape::Ecriture:
      systeme.echouer(Appel::Ecrire, temporaire, raison);
      break;
    case Etape::Synchronisation:
      systeme.echouer(Appel::Synchroniser, temporaire, raison);
      break;
    case Etape::Fermeture:
      systeme.echouer(Appel::Fermer, temporaire, raison);
      break;
    case Etape::Renommage:
      systeme.echouer(Appel::Renommer, cible, raison);
      break;
  }
}

// Amounts carry two decimals and the articles their tabs, exactly as the savers write them. A
// table loaded and saved unchanged therefore gives the same bytes, which lets the quit tests
// compare with this map even when one table was really saved.
const std::map<std::string, std::string> kDepart = {
    {"articles.txt", "\t 101\t  1.20\t 1.50\t 2.50\n\t 102\t  0.50\t 0.80\t 1.00\n"},
    {"client.txt", "1 12.50 0\n2 0.00 1\n"},
    {"mdp.txt", "erxwltxh 3"},
};

class SauvegardeEchouee : public EssaiAuClavier {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs without its folder.
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
    remettre();
  }

  // Rewrites the three files but removes no others. Tests whose cases change a file call it again
  // before each case.
  void remettre() const {
    for (const auto& [fichier, contenu] : kDepart) {
      deposerFichier(chemin("donnee/" + fichier), contenu);
    }
  }

  // Every file of donnee/ with its bytes.
  std::map<std::string, std::string> donnees() const {
    // Comparing the whole map with kDepart catches a leftover temporary file too, since it would
    // be an extra key.
    return contenuDossier(chemin("donnee"));
  }

  std::string chemin(const std::string& relatif) const {
    return dossier_.sous(relatif);
  }

  DossierTemporaire dossier_{"echec"};
};

// These rows differ from those in kDepart, so a save that reached the target despite the fault
// would show in the bytes.
ColonneEntiers tRef{201, 202};
ColonneReels tPoids{1.0F, 2.0F};
ColonneReels tVol{1.5F, 2.5F};
ColonneReels tPrix{3.0F, 4.0F};
ColonneEntiers tNumClient{7, 8};
ColonneReels tCagnotte{1.25F, 0.0F};
ColonneEntiers tSus{0, 1};

TEST_F(SauvegardeEchouee, ArticleFileStaysAsItWasAtEveryStep) {
  for (const Etape etape : kEtapes) {
    SystemeSimule systeme;
    echouerA(systeme, chemin("donnee/articles.txt"), etape, EIO);
    testing::internal::CaptureStderr();
    const bool sauve = sauvegardArticles(tRef, tPoids, tVol, tPrix, 2, nullptr,
                                         dossier_.stockage(systeme.systeme()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n Problème ouverture ficher\n")
        << nom(etape);
    EXPECT_FALSE(sauve) << nom(etape);
    EXPECT_EQ(donnees(), kDepart) << nom(etape);
  }
}

TEST_F(SauvegardeEchouee, ClientFileStaysAsItWasAndTheReasonIsTheFailingStepOne) {
  const int raisons[] = {EACCES, ENOSPC, EDQUOT, EIO, EXDEV};
  for (const Etape etape : kEtapes) {
    const int raison = raisons[static_cast<int>(etape)];
    SystemeSimule systeme;
    echouerA(systeme, chemin("donnee/client.txt"), etape, raison);
    testing::internal::CaptureStderr();
    const bool sauve = sauvegarde_clients(tNumClient, tCagnotte, tSus, 2, nullptr,
                                          dossier_.stockage(systeme.systeme()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("fopen: ") + std::strerror(raison) + "\n")
        << nom(etape);
    EXPECT_FALSE(sauve) << nom(etape);
    EXPECT_EQ(donnees(), kDepart) << nom(etape);
  }
}

TEST_F(SauvegardeEchouee, PasswordFileStaysAsItWasAtEveryStep) {
  for (const Etape etape : kEtapes) {
    std::string mdp = "nouveau";
    SystemeSimule systeme;
    echouerA(systeme, chemin("donnee/mdp.txt"), etape, EIO);
    testing::internal::CaptureStderr();
    const int resultat = enregistrerMotDePasse(mdp, 4, dossier_.stockage(systeme.systeme()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erreur lors de l'ouverture du fichier.\n")
        << nom(etape);
    // This saver signals failure with -1, where the two table savers return false.
    EXPECT_EQ(resultat, -1) << nom(etape);
    EXPECT_EQ(donnees(), kDepart) << nom(etape);
  }
}

const std::string kArticlesSauves = "Sauvegarde des articles effectuée.\n";
const std::string kClientsSauves = "Sauvegarde des clients effectuée.\n";
const std::string kQuestionResponsable =
    "\t /!/ La sauvegarde a échoué : les changements ne sont pas encore enregistrés. /!/\n"
    "\t Voulez-vous réessayer ?\n"
    " Si oui, entrez 0 et sinon entrez 1 (les changements seront perdus)\n";
// The answers run opposite to the manager's: here 1 tries again and 0 leaves, there 0 tries again
// and 1 leaves.
const std::string kQuestionClient =
    "ERREUR : La sauvegarde a échoué, votre cagnotte n'est pas encore enregistrée.\n"
    "Voulez-vous réessayer ? (1 pour Oui, 0 pour Non) : ";

TEST_F(SauvegardeEchouee, ManagerQuitAnnouncesNoSaveThatFailed) {
  for (const char* cible : {"donnee/articles.txt", "donnee/client.txt"}) {
    for (const Etape etape : kEtapes) {
      SystemeSimule systeme;
      echouerA(systeme, chemin(cible), etape, EIO);
      taper("12\n1\n");  // the quit, then leave without trying again
      capturerSortie();
      testing::internal::CaptureStderr();
      global_resp(dossier_.stockage(systeme.systeme()));
      const std::string sortie = sortieCapturee();
      const std::string erreur = testing::internal::GetCapturedStderr();
      const bool articlesEchoue = std::string(cible) == "donnee/articles.txt";
      // A failure on one table does not stop the other: with articles.txt failing, the clients'
      // line is still printed, then the question, then the farewell.
      const std::string attendu = (articlesEchoue ? kClientsSauves : kArticlesSauves) +
                                  kQuestionResponsable + "Au revoir !\n";
      // Stops the test when the output is too short, as the unsigned subtraction below would wrap
      // and substr would throw.
      ASSERT_GE(sortie.size(), attendu.size()) << cible << ", " << nom(etape);
      EXPECT_EQ(sortie.substr(sortie.size() - attendu.size()), attendu)
          << cible << ", " << nom(etape);
      EXPECT_EQ(erreur, articlesEchoue ? "\n Problème ouverture ficher\n"
                                       : std::string("fopen: ") + std::strerror(EIO) + "\n")
          << cible << ", " << nom(etape);
      EXPECT_EQ(donnees(), kDepart) << cible << ", " << nom(etape);
    }
  }
}

// A save that fails at the quit, then succeeds once the fault is gone: the answers the question
// refuses, then the try again, which saves only the tables not saved yet, articles first.
TEST_F(SauvegardeEchouee, AQuitThatFailedSavesWhenTriedAgain) {
  struct Cas {
    const char* nom;
    std::vector<const char*> enPanne;  // the files whose first rename fails
    std::string tape;                  // after the quit's choice
    std::string fin;                   // the end of standard output
    int renommagesArticles;            // renames of each file asked of the seam
    int renommagesClients;
  };
  const std::string refus = "/!/ Entrez une valeur valide /!/";
  // In the clients case, 2, x and "-1 0" are each refused once; the 0 after -1 goes with its line
  // and does not count as an answer. The last 0 tries again, giving one rename for the articles
  // and two for the clients.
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
    remettre();
    SystemeSimule systeme;
    for (const char* fichier : c.enPanne) {
      // With no rank given, the first rename alone fails, so the second attempt goes through.
      systeme.echouer(Appel::Renommer, chemin(fichier), ENOSPC);
    }
    taper("12\n" + c.tape);
    capturerSortie();
    testing::internal::CaptureStderr();
    global_resp(dossier_.stockage(systeme.systeme()));
    const std::string sortie = sortieCapturee();
    // The text is not checked here, but the capture must be ended before the next case can start
    // another.
    testing::internal::GetCapturedStderr();
    ASSERT_GE(sortie.size(), c.fin.size()) << c.nom;
    EXPECT_EQ(sortie.substr(sortie.size() - c.fin.size()), c.fin) << c.nom;
    int articles = 0;
    int clients = 0;
    for (const AppelVu& vu : systeme.appelsDe(Appel::Renommer)) {
      // autreChemin is the destination of the rename. Failed attempts are counted as well, hence 2
      // for a table saved on the second try.
      articles += vu.autreChemin == chemin("donnee/articles.txt") ? 1 : 0;
      clients += vu.autreChemin == chemin("donnee/client.txt") ? 1 : 0;
    }
    EXPECT_EQ(articles, c.renommagesArticles) << c.nom;
    EXPECT_EQ(clients, c.renommagesClients) << c.nom;
    EXPECT_EQ(contenuFichier(chemin("donnee/articles.txt")),
              "\t 101\t  1.20\t 1.50\t 2.50\n"
              "\t 102\t  0.50\t 0.80\t 1.00\n")
        << c.nom;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), "1 12.50 0\n2 0.00 1\n") << c.nom;
  }
}

// The customer's quit: the checkout is not run again, the client table is saved again on 1.
TEST_F(SauvegardeEchouee, ACustomerQuitThatFailedSavesWhenTriedAgain) {
  const std::string erreurOuiNon = "ERREUR : Veuillez entrer 1 pour Oui ou 0 pour Non : ";
  // The expected ending holds this once, right before the questions, so a checkout run again by a
  // retry would break the match.
  const std::string paiement =
      "Prix total à payer: 0.00 euros\n"
      "Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n";
  // A null clients means the file must keep the bytes it was given. In the first case 1 tries
  // again and fails, 2 is refused, and the next 1 succeeds; in the second x is refused and 0
  // leaves.
  const struct {
    const char* nom;
    int pannes;
    std::string tape;
    std::string fin;
    const char* clients;
  } cas[] = {
      {"tried again", 2, "1\n2\n1\n", kQuestionClient + kQuestionClient + erreurOuiNon,
       "1 12.50 0\n2 0.00 1\n"},
      {"left", 1, "x\n0\n", kQuestionClient + erreurOuiNon, nullptr},
  };
  for (const auto& c : cas) {
    remettre();
    // Written with "12.5" and "0" rather than two decimals, so a save that succeeds is visible as
    // "12.50" and "0.00".
    deposerFichier(chemin("donnee/client.txt"), "1 12.5 0\n2 0 1\n");
    SystemeSimule systeme;
    systeme.echouer(Appel::Renommer, chemin("donnee/client.txt"), ENOSPC);
    if (c.pannes > 1) {
      // Rank 2 makes the first retry fail too.
      systeme.echouer(Appel::Renommer, chemin("donnee/client.txt"), ENOSPC, 2);
    }
    // Client 2, suspended, takes no budget, a vehicle of 0 and 0, and quits at once.
    taper("2\n0\n0\n0\n9\n" + c.tape);
    capturerSortie();
    testing::internal::CaptureStderr();
    global_client(dossier_.stockage(systeme.systeme()));
    const std::string sortie = sortieCapturee();
    const std::string erreur = testing::internal::GetCapturedStderr();
    const std::string fin = paiement + c.fin + "Au revoir !\n";
    ASSERT_GE(sortie.size(), fin.size()) << c.nom;
    EXPECT_EQ(sortie.substr(sortie.size() - fin.size()), fin) << c.nom;
    EXPECT_EQ(erreur, repete(std::string("fopen: ") + std::strerror(ENOSPC) + "\n", c.pannes))
        << c.nom;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")),
              c.clients != nullptr ? c.clients : "1 12.5 0\n2 0 1\n")
        << c.nom;
    // Two failures and a success make 3 renames; leaving after one failure makes 1 + 1 - 1 = 1.
    // Renames of any file are counted, so saving another table would show.
    EXPECT_EQ(systeme.appelsDe(Appel::Renommer).size(),
              static_cast<std::size_t>(c.pannes + 1) - (c.clients == nullptr ? 1 : 0))
        << c.nom;
  }
}

// A read that fails at the load (here the second, which would have found the end of the file)
// hides what the file holds: the session works with the records read before it, and at either
// quit the save of that table is refused for good, its error text written once and no question
// asked; the other table is saved.
TEST_F(SauvegardeEchouee, AQuitAsksNothingForATableRefusedForGood) {
  const std::string paiement =
      "Prix total à payer: 0.00 euros\n"
      "Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n";
  const struct {
    const char* nom;
    const char* fichier;
    bool client;
    std::string fin;
    std::string erreur;
  } cas[] = {
      {"manager, articles", "donnee/articles.txt", false,
       "Vous choisissez: " + kClientsSauves + "Au revoir !\n", "\n Problème ouverture ficher\n"},
      {"manager, clients", "donnee/client.txt", false,
       "Vous choisissez: " + kArticlesSauves + "Au revoir !\n",
       std::string("fopen: ") + std::strerror(EIO) + "\n"},
      {"customer", "donnee/client.txt", true, paiement + "Au revoir !\n",
       std::string("fopen: ") + std::strerror(EIO) + "\n"},
  };
  for (const auto& c : cas) {
    remettre();
    SystemeSimule systeme;
    systeme.echouer(Appel::Lire, chemin(c.fichier), EIO, 2);
    taper(c.client ? "2\n0\n0\n0\n9\n" : "4\n12\n");
    capturerSortie();
    testing::internal::CaptureStderr();
    if (c.client) {
      global_client(dossier_.stockage(systeme.systeme()));
    } else {
      global_resp(dossier_.stockage(systeme.systeme()));
    }
    const std::string sortie = sortieCapturee();
    const std::string erreur = testing::internal::GetCapturedStderr();
    ASSERT_GE(sortie.size(), c.fin.size()) << c.nom;
    EXPECT_EQ(sortie.substr(sortie.size() - c.fin.size()), c.fin) << c.nom;
    EXPECT_EQ(erreur, c.erreur) << c.nom;
    if (!c.client) {  // the clients read before the failure are those listed
      EXPECT_NE(sortie.find("\t 1\t\t 12.50\t\t 0\n\n\t 2\t\t 0.00\t\t 1\n\n"), std::string::npos)
          << c.nom;
    }
    EXPECT_EQ(contenuFichier(chemin(c.fichier)), kDepart.at(fs::path(c.fichier).filename()))
        << c.nom;
  }
}

}  // namespace
