// Client-side core: the client file, the two lookups, the kitty's rules (its credit, the
// quantities the credit accepts, and the checkout's deduction), the removal of a cart line, and the
// validated readers of the customer console.
#pragma once

#include <array>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "app/core_logic/console/flottants_ieee.hpp"
#include "app/core_logic/tables.hpp"

// The files' types the client file's functions take: their modules declare them.
class LecteurChamps;
class ResteDuFichier;
struct RapportChargement;
struct Stockage;

// Share of a cart line's price that goes to the client's kitty.
inline constexpr double kTauxCagnotte = 0.1;

// Whether the session has a budget: any value not above 0 (-1 when declined, a nan typed) means
// none, and no budget rule applies.
constexpr bool budgetFixe(float budget) {
  return budget > 0;
}

// The budget as typed (a double) as the cart and the checkout take it: in single precision, by the
// IEEE conversion (flottants_ieee.hpp). Past the largest float it is that float up to the midpoint
// to 2^128, infinite from there (no total exceeds it); a nan stays a nan, -1 stays -1.
constexpr float budgetSimplePrecision(double budget) {
  return static_cast<float>(budget);
}

// Returns the index of the first of the tLogArticle references equal to `reference`, or -1.
// Serves the catalogue and the cart's reference column alike.
int trouver_index_article(int reference, std::span<const int> tRef, int tLogArticle);

// Returns the index of the first of the tLogClient numbers equal to `numClient`, or -1.
int trouver_index_client(int numClient, std::span<const int> tNumClient, int tLogClient);

// Reads one client's record ("%d %f %d") as the client table's loader reads it; false when its
// fields cannot all be read.
bool lireClient(LecteurChamps& champs, int& numero, float& cagnotte, int& statut);

// Loads the client file of `stockage` (records read by lireClient) in file order, at most
// tPhysique of them, and writes nothing; `reste`, when given, receives what the save must keep of
// the file, and `debuts`, when given, each record's offset (a check of the files).
// REQUIRES: `debuts` empty or of tPhysique entries at least.
RapportChargement chargerClients(std::span<int> tNumClient, std::span<float> tCagnotte,
                                 std::span<int> tSus, int tPhysique, const Stockage& stockage,
                                 ResteDuFichier* reste, std::span<off_t> debuts = {});

// Loads the client file as chargerClients does, with what the load has to say on standard
// error. Returns the number loaded, or -1 with the system's report when the file cannot be
// opened.
int charger_clients(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                    int tPhysique, ResteDuFichier* reste, const Stockage& stockage);

// Loads the client file into `clients` with charger_clients, and into `reste` what its save must
// keep of the file; a failed load gives an empty table.
void chargerTableClients(TableClients& clients, ResteDuFichier& reste, const Stockage& stockage);

// Returns the content of the client file for the tLogClient clients, one "%d %.2f %d\n" line
// each.
std::string texteClients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                         std::span<const int> tSus, int tLogClient);

// Replaces the client file of `stockage` by the tLogClient clients, one "%d %.2f %d" line each,
// followed by what `reste` keeps of the file (nothing when null). Returns 0, or the reason the
// file was not replaced, with the system's report on standard error; a file the load could not
// read never is.
int sauvegarde_clients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                       std::span<const int> tSus, int tLogClient, ResteDuFichier* reste,
                       const Stockage& stockage);

// The cart's rules, applied to what was typed: they read and print nothing.

// The kitty's change when a cart line of the article at `prixUnitaire` goes from
// ancienneQuantite to nouvelleQuantite units (0 for a line added, or removed): a tenth of the
// change of the line's value, that value's change computed in single precision and its tenth
// in double precision. Positive for a credit. REQUIRES: both quantities are 0 or more.
double variationCagnotte(int ancienneQuantite, int nouvelleQuantite, float prixUnitaire);

// The kitty once `variation` is added to it: the sum in double precision, stored in single.
float cagnotteApres(float cagnotte, double variation);

// Moves the kitty of client numClient by variationCagnotte of a cart line going from
// ancienneQuantite to nouvelleQuantite units; without such a client nothing changes.
void crediterCagnotte(std::span<float> tCagnotte, int numClient, std::span<const int> tNumClient,
                      int tLogClient, int ancienneQuantite, int nouvelleQuantite,
                      float prixUnitaire);

// Pays `montant` from the kitty, in single precision, when the kitty holds that much; returns
// false, the kitty unchanged, when it does not.
bool deduireDeCagnotte(float& cagnotte, float montant);

// Whether a cart line of the article at `prixUnitaire` may hold `quantite` units where it held
// `ancienneQuantite` (0 for a new line). Refused when the line value (quantity x unit price, in
// single precision) or the kitty's change is not finite, or when the finite kitty `cagnotte`
// would not be finite once changed; a kitty already not finite refuses nothing.
// REQUIRES: quantite >= 0 and ancienneQuantite >= 0.
bool quantitePanierAcceptable(float cagnotte, int ancienneQuantite, int quantite,
                              float prixUnitaire);

// What a cart line of `quantite` units of the article `reference` weighs, fills and costs: the
// article's unit values and the line's, each product in single precision. An article that is
// not among the tLogArticle of the catalogue counts as nothing.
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

// The cart's running totals, in single precision, and the warnings of the recap: after each
// line, in line order, one for each total then past its limit (load, then volume, then the
// budget when it is above 0), each with the excess reached at that line. Comparisons are
// strict. The checkout's warnings are those of the budget alone: its load and volume limits are
// kSansLimite. When `lignes` is not empty, it receives the values of each line, in cart order, as
// the recap shows them. REQUIRES: tLogPanier at most kCapacite; `lignes` empty or of tLogPanier
// entries at least.
struct TotauxPanier {
  float poids = 0;    // kg
  float volume = 0;   // litres
  float montant = 0;  // euros
  // The first nombreDepassements, in order; the rest is never read, so it is not cleared.
  std::array<Depassement, std::size_t{3} * kCapacite> depassements;
  int nombreDepassements = 0;
};
TotauxPanier totaliserPanier(std::span<const int> tPanier, std::span<const int> tQuantite,
                             int tLogPanier, std::span<const int> tRef,
                             std::span<const float> tPoid, std::span<const float> tVol,
                             std::span<const float> tPrixUnitaire, int tLogArticle,
                             float volumeCoffre, float chargeMaximale, float budget,
                             std::span<ValeursLigne> lignes = {});

// What the checkout offers for a cart of montantTotal euros, a session's budget (not above 0:
// none) and the client's kitty and status. The two cases of a budget exceeded are tested each
// on its own, with strict comparisons in single precision, as the checkout asks them: when the
// kitty equals the excess, neither applies.
struct CasPaiement {
  bool carteSuspendue = false;        // status 1: the kitty may not be used, and nothing is asked
  bool cagnotteAffichee = false;      // status 0: the kitty is shown
  bool cagnotteInsuffisante = false;  // the excess over the budget is more than the kitty
  bool couvertParCagnotte = false;    // the kitty and the budget together pass the total
  float deductionMinimale = 0;        // when couvert: the excess, the least to deduct; else 0
};
CasPaiement casDePaiement(float montantTotal, float budget, float cagnotte, int statut);

// Removes the first cart line holding `reference` and takes its credit back from the kitty of
// client numClient. Nothing changes when no line holds the reference.
void supprimer_article(std::span<int> tPanier, std::span<int> tQuantite, int& tLogPanier,
                       int reference, int numClient, std::span<const int> tNumClient,
                       int tLogClient, std::span<const int> tRef, int tLogArticle,
                       std::span<const float> tPrixUnitaire, std::span<float> tCagnotte);

// The error text verifInt writes for a wrong entry, on standard error.
inline constexpr std::string_view kErreurVerifInt = "Erreur de saisie, veuillez recommencer : ";

// Reads an integer of 0 or more, asking again after each wrong entry; then drops the rest of the
// line. Prints no prompt of its own.
void verifInt(int& var);

// Reads a decimal number of 0 or more, asking again after each wrong entry; the rest of the line
// stays pending. Prints no prompt of its own.
void verifFloat(float& var);
