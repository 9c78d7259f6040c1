// Client-side core: the client file, the lookups, the kitty's and the cart's rules, the readers.
#include "app/core_logic/client.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "app/core_logic/console/console.hpp"
#include "app/core_logic/console/ecriture_nombres.hpp"
#include "app/core_logic/fichiers/chargement.hpp"
#include "app/core_logic/fichiers/lecteur_champs.hpp"
#include "app/core_logic/fichiers/stockage.hpp"

namespace {

// `true` (rejetApres): the rest of the accepted entry's line is dropped too.
constexpr SaisieValidee kVerifInt{lireEntier, [](int valeur) { return valeur >= 0; },
                                  Refus{Flux::erreur, kErreurVerifInt, Rejet::apresTexte}, true};

constexpr SaisieValidee kVerifFloat{
    lireFlottant, [](float valeur) { return valeur >= 0; },
    Refus{Flux::erreur,
          "ERREUR : Veuillez entrer une valeur valide (entier positif) : ", Rejet::avantTexte}};

// Linear scan shared by the article and client lookups. With duplicates the lowest index wins:
// looking for 7 in {4, 7, 7} gives 1.
int premierIndex(int valeur, std::span<const int> colonne, int tLogique) {
  // A negative count is taken as 0, since converted to std::size_t it would become huge. The count
  // must not exceed the column's size, which first() requires.
  const std::span<const int> remplies =
      colonne.first(static_cast<std::size_t>(std::max(tLogique, 0)));
  const auto trouve = std::find(remplies.begin(), remplies.end(), valeur);
  return trouve == remplies.end() ? -1 : static_cast<int>(trouve - remplies.begin());
}

}  // namespace

int trouver_index_article(int reference, std::span<const int> tRef, int tLogArticle) {
  return premierIndex(reference, tRef, tLogArticle);
}

int trouver_index_client(int numClient, std::span<const int> tNumClient, int tLogClient) {
  return premierIndex(numClient, tNumClient, tLogClient);
}

// The && chain reads the fields in file order and stops at the first failure. A record that fails
// on its status has already overwritten numero and cagnotte, so the outputs mean something only
// when the result is true.
bool lireClient(LecteurChamps& champs, int& numero, float& cagnotte, int& statut) {
  return champs.entier(numero) && champs.reel(cagnotte) && champs.entier(statut);
}

RapportChargement chargerClients(std::span<int> tNumClient, std::span<float> tCagnotte,
                                 std::span<int> tSus, int tPhysique, const Stockage& stockage,
                                 ResteDuFichier* reste, std::span<off_t> debuts) {
  // These locals link the two lambdas: the first reads a record into them, the second copies them
  // to row index of the three columns. Reading straight into the columns would let a half-read
  // record alter a row.
  int numero = 0;
  float cagnotte = 0;
  int statut = 0;
  return chargerTable(
      stockage.chemins.clients, tPhysique, stockage.systeme,
      [&](LecteurChamps& champs) { return lireClient(champs, numero, cagnotte, statut); },
      [&](int index) {
        tNumClient[index] = numero;
        tCagnotte[index] = cagnotte;
        tSus[index] = statut;
      },
      reste, debuts);
}

int charger_clients(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                    int tPhysique, ResteDuFichier* reste, const Stockage& stockage) {
  return rapporterChargement(
      chargerClients(tNumClient, tCagnotte, tSus, tPhysique, stockage, reste));
}

void chargerTableClients(TableClients& clients, ResteDuFichier& reste, const Stockage& stockage) {
  // The -1 of a file that did not open becomes 0, because tLogClient is used as a row count.
  clients.tLogClient = std::max(0, charger_clients(clients.tNumClient, clients.tCagnotte,
                                                   clients.tSus, kCapacite, &reste, stockage));
}

std::string texteClients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                         std::span<const int> tSus, int tLogClient) {
  std::string contenu;
  for (int i = 0; i < tLogClient; ++i) {
    // Client 7 with a kitty of 12.5 and status 0 gives "7 12.50 0". The field order must stay that
    // of lireClient, or a saved file would not load back.
    composer(contenu, tNumClient[i], " ", Montant{tCagnotte[i]}, " ", tSus[i], "\n");
  }
  return contenu;
}

int sauvegarde_clients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                       std::span<const int> tSus, int tLogClient, ResteDuFichier* reste,
                       const Stockage& stockage) {
  const int erreur = sauvegarderFichier(stockage.chemins.clients,
                                        texteClients(tNumClient, tCagnotte, tSus, tLogClient),
                                        reste, stockage.systeme);
  if (erreur != 0) {
    signalerErreurSysteme("fopen", erreur);
  }
  return erreur;
}

// Going from 2 to 5 units at 10 euros gives -((2 - 5) * 10) = 30, so the kitty gains 3; going from
// 5 to 0 takes 5 away.
double variationCagnotte(int ancienneQuantite, int nouvelleQuantite, float prixUnitaire) {
  // Both are 0 or more: their difference cannot overflow.
  const float variationLigne =
      -(static_cast<float>(ancienneQuantite - nouvelleQuantite) * prixUnitaire);
  return kTauxCagnotte * variationLigne;
}

// Both quantitePanierAcceptable and crediterCagnotte go through this sum, so the kitty that is
// checked is the one that gets stored, rounding included.
float cagnotteApres(float cagnotte, double variation) {
  return static_cast<float>(cagnotte + variation);
}

void crediterCagnotte(std::span<float> tCagnotte, int numClient, std::span<const int> tNumClient,
                      int tLogClient, int ancienneQuantite, int nouvelleQuantite,
                      float prixUnitaire) {
  const int client = trouver_index_client(numClient, tNumClient, tLogClient);
  if (client >= 0) {
    tCagnotte[client] = cagnotteApres(
        tCagnotte[client], variationCagnotte(ancienneQuantite, nouvelleQuantite, prixUnitaire));
  }
}

bool deduireDeCagnotte(float& cagnotte, float montant) {
  // Strict, so a kitty of 5 can pay exactly 5 and drop to 0.
  if (montant > cagnotte) {
    return false;
  }
  cagnotte -= montant;
  return true;
}

bool quantitePanierAcceptable(float cagnotte, int ancienneQuantite, int quantite,
                              float prixUnitaire) {
  // The whole line is checked as well as the change, since only one may overflow: from 10 to 11
  // units at 3.3e37, the change is finite but the line, 3.63e38, is beyond float.
  const float valeurLigne = static_cast<float>(quantite) * prixUnitaire;
  const double variation = variationCagnotte(ancienneQuantite, quantite, prixUnitaire);
  if (!std::isfinite(valeurLigne) || !std::isfinite(variation)) {
    return false;
  }
  return !std::isfinite(cagnotte) || std::isfinite(cagnotteApres(cagnotte, variation));
}

ValeursLigne valeursLigne(int reference, int quantite, std::span<const int> tRef,
                          std::span<const float> tPoid, std::span<const float> tVol,
                          std::span<const float> tPrixUnitaire, int tLogArticle) {
  const int article = trouver_index_article(reference, tRef, tLogArticle);
  if (article < 0) {
    return {};
  }
  // Quantities up to 16,777,216 convert exactly to float; larger ones may be rounded.
  const auto unites = static_cast<float>(quantite);
  return {tPoid[article],          tVol[article],          tPrixUnitaire[article],
          unites * tPoid[article], unites * tVol[article], unites * tPrixUnitaire[article]};
}

TotauxPanier totaliserPanier(std::span<const int> tPanier, std::span<const int> tQuantite,
                             int tLogPanier, std::span<const int> tRef,
                             std::span<const float> tPoid, std::span<const float> tVol,
                             std::span<const float> tPrixUnitaire, int tLogArticle,
                             float volumeCoffre, float chargeMaximale, float budget,
                             std::span<ValeursLigne> lignes) {
  TotauxPanier totaux;
  for (int i = 0; i < tLogPanier; ++i) {
    const ValeursLigne ligne =
        valeursLigne(tPanier[i], tQuantite[i], tRef, tPoid, tVol, tPrixUnitaire, tLogArticle);
    if (!lignes.empty()) {
      lignes[i] = ligne;
    }
    totaux.poids += ligne.poids;
    totaux.volume += ligne.volume;
    totaux.montant += ligne.prix;
    // Called at most three times a line, once per limit, so the index stays within the 3 *
    // kCapacite entries as long as the cart holds at most kCapacite lines.
    const auto avertir = [&totaux](Limite limite, float exces) {
      totaux.depassements[static_cast<std::size_t>(totaux.nombreDepassements++)] = {limite, exces};
    };
    // The test is on the running total, so a limit once passed is reported again after later
    // lines: weights of 30, 30 and 10 against a load of 50 give an excess of 10, then 20.
    if (totaux.poids > chargeMaximale) {
      avertir(Limite::charge, totaux.poids - chargeMaximale);
    }
    if (totaux.volume > volumeCoffre) {
      avertir(Limite::volume, totaux.volume - volumeCoffre);
    }
    // Without budgetFixe, a declined budget of -1 would be exceeded by any cart, even one worth 0.
    if (budgetFixe(budget) && totaux.montant > budget) {
      avertir(Limite::budget, totaux.montant - budget);
    }
  }
  return totaux;
}

CasPaiement casDePaiement(float montantTotal, float budget, float cagnotte, int statut) {
  CasPaiement cas;
  // Returns before the comparisons, so a suspended card leaves the other flags false and the
  // deduction at 0.
  if (statut == 1) {
    cas.carteSuspendue = true;
    return cas;
  }
  // A status other than 0 or 1 hides the kitty, yet the cases below are still worked out.
  cas.cagnotteAffichee = statut == 0;
  const bool budgetDepasse = budgetFixe(budget) && montantTotal > budget;
  // For a total of 120 and a budget of 100, a kitty of 5 is insufficient, one of 30 covers the
  // excess with a least deduction of 20, and one of exactly 20 sets neither flag.
  cas.cagnotteInsuffisante = budgetDepasse && montantTotal - budget > cagnotte;
  cas.couvertParCagnotte = budgetDepasse && cagnotte + budget > montantTotal;
  if (cas.couvertParCagnotte) {
    cas.deductionMinimale = montantTotal - budget;
  }
  return cas;
}

void supprimer_article(std::span<int> tPanier, std::span<int> tQuantite, int& tLogPanier,
                       int reference, int numClient, std::span<const int> tNumClient,
                       int tLogClient, std::span<const int> tRef, int tLogArticle,
                       std::span<const float> tPrixUnitaire, std::span<float> tCagnotte) {
  const int article = trouver_index_article(reference, tRef, tLogArticle);
  // An article no longer in the catalogue is priced at 0: its line still leaves the cart, but the
  // kitty does not move.
  const float prixUnitaire = article < 0 ? 0.0F : tPrixUnitaire[article];
  const int ligne = trouver_index_article(reference, tPanier, tLogPanier);
  if (ligne < 0) {
    return;
  }
  // Read before retirerEntree takes the entry out, as this index may then hold another line's
  // quantity.
  const int quantite = tQuantite[ligne];
  retirerEntree(ligne, tLogPanier, tPanier, tQuantite);
  // A new quantity of 0 makes the change negative: removing 3 units at 20 euros takes 6 from the
  // kitty.
  crediterCagnotte(tCagnotte, numClient, tNumClient, tLogClient, quantite, 0, prixUnitaire);
}

void verifInt(int& var) {
  var = lireValide(kVerifInt);
}

void verifFloat(float& var) {
  // lireFlottant already refuses nan and infinities, so the rule only has to reject negatives. For
  // "3abc" it takes 3 and leaves "abc" for the next read.
  var = lireValide(kVerifFloat);
}
