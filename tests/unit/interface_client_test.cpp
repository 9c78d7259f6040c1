// The customer screens: what they read and print around the core's rules.
#include "app/interface/interface_client.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "app/core_logic/tables.hpp"
#include "app/interface/saisies_client.hpp"
#include "support/outils.hpp"
#include "support/systeme_simule.hpp"

namespace {

// A shop of the test's own, and a typed input in place of standard input.
class InterfaceClient : public EssaiAuClavier {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
    deposerFichier(chemin("donnee/articles.txt"), "\t 101\t  1.20\t 1.50\t 2.50\n");
    deposerFichier(chemin("donnee/client.txt"), kClients);
  }

  std::string chemin(const std::string& relatif) const {
    return dossier_.sous(relatif);
  }

  static constexpr const char* kClients = "1 12.5 0\n2 0 1\n";
  DossierTemporaire dossier_{"client"};
};

// An addition that cannot succeed reads nothing: a reference and a quantity are offered on the
// input and must still be there afterwards.
TEST_F(InterfaceClient, AFullCartIsReportedBeforeAnEmptyCatalogue) {
  struct Cas {
    const char* nom;
    int tLogPanier;
    int tLogArticle;
    std::string attendu;
  };
  const std::array<Cas, 3> cas{{
      {"full cart, empty catalogue", kCapacite, 0, "ERREUR : Le panier est plein.\n"},
      {"full cart", kCapacite, 3, "ERREUR : Le panier est plein.\n"},
      {"empty catalogue", 0, 0, "Aucun article n'est disponible.\n"},
  }};
  for (const Cas& c : cas) {
    const ColonneEntiers tRef{20, 30, 10};
    const ColonneReels tPoids{1.0F, 0.5F, 6.0F};
    const ColonneReels tVol{7.0F, 0.25F, 4.0F};
    const ColonneReels tPrixUnitaire{1.0F, 2.0F, 5.0F};
    const ColonneEntiers tNumClient{4};
    ColonneReels tCagnotte{1.5F};
    ColonneEntiers tPanier{};
    ColonneEntiers tQuantite{};
    int tLogPanier = c.tLogPanier;

    taper("20\n1\n");
    capturerSortie();
    ajouter_article_au_panier(4, tRef, tPoids, tVol, tPrixUnitaire, tNumClient, tCagnotte,
                              c.tLogArticle, 1, 100.0F, 100.0F, tPanier, tQuantite, tLogPanier,
                              -1.0F);
    const std::string sortie = sortieCapturee();
    EXPECT_EQ(sortie, c.attendu) << c.nom;
    EXPECT_EQ(reste(), "20\n1\n") << c.nom;
    EXPECT_EQ(tLogPanier, c.tLogPanier) << c.nom;
    EXPECT_EQ(tCagnotte[0], 1.5F) << c.nom;
  }
}

// Each read of the customer's screens that needs nothing of the session, by itself.
TEST_F(InterfaceClient, EachReadAnswersARefusalWithItsOwnText) {
  const std::string ouiNon = "ERREUR : Veuillez entrer 1 pour Oui ou 0 pour Non : ";
  taper("2\noui\n1\n");
  capturerSortie();
  EXPECT_EQ(lireValide(kOuiUnNonZero), 1);
  EXPECT_EQ(sortieCapturee(), ouiNon + ouiNon);

  // A budget of 0 or below is refused; a nan passes, and counts as no budget later on.
  taper("0\n-3\nnan\n");
  capturerSortie();
  EXPECT_TRUE(std::isnan(lireValide(kBudget)));
  EXPECT_EQ(sortieCapturee(),
            repete("ERREUR : Veuillez entrer un budget valide (nombre positif) : ", 2));

  taper("7\n8\n-1\n9\n");
  capturerSortie();
  EXPECT_EQ(lireValide(kChoixMenuClient), 9);
  EXPECT_EQ(sortieCapturee(), repete("ERREUR : Veuillez entrer un choix valide : ", 3));
}

// A quantity whose line value or kitty would not be finite is refused as a wrong entry: verifInt's
// error text, and a new read.
TEST_F(InterfaceClient, ACartQuantityThatWouldMakeTheKittyNotFiniteIsReadAgain) {
  const ColonneEntiers tNumClient{4};
  const struct {
    const char* nom;
    int numClient;
    float cagnotte;
    const char* saisie;
    int quantite;
    int erreurs;
  } cas[] = {
      {"overflows, then a word, then too many", 4, 0.0F, "2147483647\nabc\n12\n1\nsuite", 1, 3},
      {"the kitty is full", 4, 3.4e38F, "1\n0 9\nsuite", 0, 1},
      {"no client: only the line counts", 5, 3.4e38F, "1\nsuite", 1, 0},
  };
  for (const auto& c : cas) {
    const ColonneReels tCagnotte{c.cagnotte};
    taper(c.saisie);
    int quantite = -1;
    ::testing::internal::CaptureStderr();
    lireQuantitePanier(quantite, 0, 3e38F, c.numClient, tNumClient, tCagnotte, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              repete("Erreur de saisie, veuillez recommencer : ", c.erreurs))
        << c.nom;
    EXPECT_EQ(quantite, c.quantite) << c.nom;
    EXPECT_EQ(reste(), "suite") << c.nom;
  }
}

const std::string kQuestionClient =
    "ERREUR : La sauvegarde a échoué, votre cagnotte n'est pas encore enregistrée.\n"
    "Voulez-vous réessayer ? (1 pour Oui, 0 pour Non) : ";
// Client 2, suspended, takes no budget, a vehicle of 0 and 0, and quits at once.
constexpr const char* kSessionQuittee = "2\n0\n0\n0\n9\n";
const std::string kPaiement =
    "Prix total à payer: 0.00 euros\n"
    "Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n";

// The customer's quit: the checkout is not run again, the client table is saved again on 1.
TEST_F(InterfaceClient, AQuitThatFailedSavesWhenTriedAgain) {
  const std::string erreurOuiNon = "ERREUR : Veuillez entrer 1 pour Oui ou 0 pour Non : ";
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
    deposerFichier(chemin("donnee/client.txt"), kClients);
    SystemeSimule systeme;
    systeme.echouer(Appel::Renommer, chemin("donnee/client.txt"), ENOSPC);
    if (c.pannes > 1) {
      systeme.echouer(Appel::Renommer, chemin("donnee/client.txt"), ENOSPC, 2);
    }
    taper(kSessionQuittee + c.tape);
    capturerSortie();
    testing::internal::CaptureStderr();
    global_client(dossier_.stockage(systeme.systeme()));
    const std::string sortie = sortieCapturee();
    const std::string erreur = testing::internal::GetCapturedStderr();
    const std::string fin = kPaiement + c.fin + "Au revoir !\n";
    ASSERT_GE(sortie.size(), fin.size()) << c.nom;
    EXPECT_EQ(sortie.substr(sortie.size() - fin.size()), fin) << c.nom;
    EXPECT_EQ(erreur, repete(std::string("fopen: ") + std::strerror(ENOSPC) + "\n", c.pannes))
        << c.nom;
    EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")),
              c.clients != nullptr ? c.clients : kClients)
        << c.nom;
    EXPECT_EQ(systeme.appelsDe(Appel::Renommer).size(),
              static_cast<std::size_t>(c.pannes + 1) - (c.clients == nullptr ? 1 : 0))
        << c.nom;
  }
}

// A read that fails at the load (here the second, which would have found the end of the file)
// hides what the file holds: the session works with the clients read before it, and at the quit
// the save of the table is refused for good, its error text written once and no question asked.
TEST_F(InterfaceClient, TheQuitAsksNothingForAClientTableRefusedForGood) {
  SystemeSimule systeme;
  systeme.echouer(Appel::Lire, chemin("donnee/client.txt"), EIO, 2);
  taper(kSessionQuittee);
  capturerSortie();
  testing::internal::CaptureStderr();
  global_client(dossier_.stockage(systeme.systeme()));
  const std::string sortie = sortieCapturee();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("fopen: ") + std::strerror(EIO) + "\n");
  const std::string fin = kPaiement + "Au revoir !\n";
  ASSERT_GE(sortie.size(), fin.size());
  EXPECT_EQ(sortie.substr(sortie.size() - fin.size()), fin);
  EXPECT_EQ(contenuFichier(chemin("donnee/client.txt")), kClients);
}

// The customer never saves the catalogue: its load keeps nothing of what follows its records,
// which it neither reads nor keeps open, however large.
TEST_F(InterfaceClient, TheCataloguesRestIsNeitherReadNorKept) {
  const std::string articles = chemin("donnee/articles.txt");
  deposerFichier(articles, "\t 101\t  1.20\t 1.50\t 2.50\nx\n" + std::string(200000, ' '));
  SystemeSimule systeme;
  taper(kSessionQuittee);
  capturerSortie();
  global_client(dossier_.stockage(systeme.systeme()));
  sortieCapturee();
  for (const AppelVu& vu : systeme.appels()) {
    EXPECT_FALSE(vu.chemin == articles && vu.appel == Appel::Positionner) << nomAppel(vu.appel);
  }
  EXPECT_EQ(systeme.appelsDe(Appel::Lire).front().chemin, articles);
  EXPECT_TRUE(systeme.toutFerme());
}

}  // namespace
