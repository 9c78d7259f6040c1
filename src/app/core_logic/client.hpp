// Client-side core: the client file, the lookups, the kitty's and the cart's rules, the readers.
#pragma once

#include <array>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "app/core_logic/console/flottants_ieee.hpp"
#include "app/core_logic/tables.hpp"

// Declared by the files' modules: only the client file's functions take them.
class LecteurChamps;
class ResteDuFichier;
struct RapportChargement;
struct Stockage;

// Share of a cart line's price that goes to the client's kitty.
inline constexpr double kTauxCagnotte = 0.1;

// Whether the session has a budget: anything not above 0 (-1 when declined, a nan typed) is none.
constexpr bool budgetFixe(float budget) {
  return budget > 0;
}

// The budget typed (a double) in the single precision the cart and the checkout take, by the IEEE
// conversion whose edges flottants_ieee.hpp checks; a nan stays a nan, -1 stays -1.
constexpr float budgetSimplePrecision(double budget) {
  return static_cast<float>(budget);
}

// The first index of `reference` among the tLogArticle of tRef (a catalogue's or a cart's), or -1.
int trouver_index_article(int reference, std::span<const int> tRef, int tLogArticle);

// Returns the index of the first of the tLogClient numbers equal to `numClient`, or -1.
int trouver_index_client(int numClient, std::span<const int> tNumClient, int tLogClient);

// Reads one record of the client file ("%d %f %d"); false when a field does not read.
bool lireClient(LecteurChamps& champs, int& numero, float& cagnotte, int& statut);

// Loads the client file by chargerTable, each record read by lireClient; writes nothing.
RapportChargement chargerClients(std::span<int> tNumClient, std::span<float> tCagnotte,
                                 std::span<int> tSus, int tPhysique, const Stockage& stockage,
                                 ResteDuFichier* reste, std::span<off_t> debuts = {});

// chargerClients, then rapporterChargement: the number loaded, or -1 when the file did not open.
int charger_clients(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                    int tPhysique, ResteDuFichier* reste, const Stockage& stockage);

// Loads `clients` and its `reste` by charger_clients; a failed load gives an empty table.
void chargerTableClients(TableClients& clients, ResteDuFichier& reste, const Stockage& stockage);

// The client file's content: one "%d %.2f %d\n" line a client.
std::string texteClients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                         std::span<const int> tSus, int tLogClient);

// Replaces the client file by texteClients and what `reste` keeps (nothing when null), through
// sauvegarderFichier. Returns 0, or the reason, with the system's report on standard error.
int sauvegarde_clients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                       std::span<const int> tSus, int tLogClient, ResteDuFichier* reste,
                       const Stockage& stockage);

// The cart's rules, applied to what was typed: they read and print nothing.

// The kitty's change when a line of the article at `prixUnitaire` goes from ancienneQuantite to
// nouvelleQuantite units (0: no line): a tenth, in double precision, of the line value's change
// in single. Positive for a credit. REQUIRES: both quantities are 0 or more.
double variationCagnotte(int ancienneQuantite, int nouvelleQuantite, float prixUnitaire);

// The kitty once `variation` is added to it: the sum in double precision, stored in single.
float cagnotteApres(float cagnotte, double variation);

// Moves the kitty of client numClient by variationCagnotte; without such a client nothing changes.
void crediterCagnotte(std::span<float> tCagnotte, int numClient, std::span<const int> tNumClient,
                      int tLogClient, int ancienneQuantite, int nouvelleQuantite,
                      float prixUnitaire);

// Pays `montant` from the kitty, in single precision, if it holds that much; else false, unchanged.
bool deduireDeCagnotte(float& cagnotte, float montant);

// Whether a line at `prixUnitaire` may go from ancienneQuantite (0: new) to `quantite` units: not
// when the line's value (in single precision) or the kitty's change is not finite, nor when a
// finite `cagnotte` would stop being so. REQUIRES: both quantities are 0 or more.
bool quantitePanierAcceptable(float cagnotte, int ancienneQuantite, int quantite,
                              float prixUnitaire);

// A cart line's unit values and its own (quantity x unit, in single precision); an article not in
// the catalogue counts as nothing.
struct ValeursLigne {
  float poidsUnitaire = 0;   // kg
  float volumeUnitaire = 0;  // litres
  float prixUnitaire = 0;    // euros
  float poids = 0;           // kg, the line's
  float volume = 0;          // litres, the line's
  float prix = 0;            // euros, the line's
};
ValeursLigne valeursLigne(int reference, int quantite, std::span<const int> tRef,
                          std::span<const float> tPoid, std::span<const float> tVol,
                          std::span<const float> tPrixUnitaire, int tLogArticle);

// A limit that is never exceeded: the checkout knows no load nor volume limit.
inline constexpr float kSansLimite = std::numeric_limits<float>::infinity();

// A limit that a cart's running total is past after one of its lines, and by how much.
enum class Limite { charge, volume, budget };
struct Depassement {
  Limite limite;
  float exces;  // kg, litres or euros
};

// The cart's running totals, in single precision, and the recap's warnings: after each line, one
// for each total then strictly past its limit (load, volume, then a budget above 0), with the
// excess at that line. `lignes`, when not empty, receives each line's values.
// REQUIRES: tLogPanier <= kCapacite; `lignes` empty or of tLogPanier entries at least.
struct TotauxPanier {
  float poids = 0;    // kg
  float volume = 0;   // litres
  float montant = 0;  // euros
  // In order, nombreDepassements of them; left uncleared, as nothing past the count is read.
  std::array<Depassement, std::size_t{3} * kCapacite> depassements;
  int nombreDepassements = 0;
};
TotauxPanier totaliserPanier(std::span<const int> tPanier, std::span<const int> tQuantite,
                             int tLogPanier, std::span<const int> tRef,
                             std::span<const float> tPoid, std::span<const float> tVol,
                             std::span<const float> tPrixUnitaire, int tLogArticle,
                             float volumeCoffre, float chargeMaximale, float budget,
                             std::span<ValeursLigne> lignes = {});

// What the checkout offers for a cart of montantTotal euros, given the budget (not above 0: none),
// the kitty and its status. Each case is a strict comparison in single precision: a kitty equal to
// the excess is in neither.
struct CasPaiement {
  bool carteSuspendue = false;        // status 1: the kitty may not be used, and nothing is asked
  bool cagnotteAffichee = false;      // status 0: the kitty is shown
  bool cagnotteInsuffisante = false;  // the excess over the budget is more than the kitty
  bool couvertParCagnotte = false;    // the kitty and the budget together pass the total
  float deductionMinimale = 0;        // when couvert: the excess, the least to deduct; else 0
};
CasPaiement casDePaiement(float montantTotal, float budget, float cagnotte, int statut);

// Removes the first cart line of `reference`, if any, its credit taken back from numClient's kitty.
void supprimer_article(std::span<int> tPanier, std::span<int> tQuantite, int& tLogPanier,
                       int reference, int numClient, std::span<const int> tNumClient,
                       int tLogClient, std::span<const int> tRef, int tLogArticle,
                       std::span<const float> tPrixUnitaire, std::span<float> tCagnotte);

// The validated readers of the customer console.

// verifInt's error text, on standard error.
inline constexpr std::string_view kErreurVerifInt = "Erreur de saisie, veuillez recommencer : ";

// Reads an integer >= 0 (no prompt), asking again after a wrong entry; drops the line's rest.
void verifInt(int& var);

// Reads a decimal >= 0 (no prompt), asking again after a wrong entry; the line's rest stays.
void verifFloat(float& var);
