// Customer screens: the session and its menu, the cart and its kitty, the recap, the checkout.
#pragma once

#include <span>

#include "app/core_logic/client.hpp"
#include "app/core_logic/fichiers/stockage.hpp"
#include "app/core_logic/tables.hpp"

// The cart of a customer session: lines in the order added; a reference may sit on several.
struct Panier {
  ColonneEntiers tPanier{};    // article reference of each line
  ColonneEntiers tQuantite{};  // quantity of each line, 0 or more
  int tLogPanier = 0;          // number of lines
};

// Who shops, and the limits the shopping must respect.
struct LimitesSession {
  int numClient = 0;         // the identified client's number
  double budget = -1;        // spending limit in euros, as typed; not above 0: none
  float volumeCoffre = 0;    // volume available in the vehicle, in litres
  float chargeMaximale = 0;  // maximum load, in kg
};

// Runs the customer session on `stockage`: loads both tables, identifies the client, reads the
// limits, runs the menu until choice 9, checks out and saves the client table. Without any client
// in the table it says so and ends, saving nothing.
void global_client(const Stockage& stockage);

// Reads the client's number (one in the table), the optional budget (-1 when declined), the
// vehicle's volume and the maximum load. REQUIRES: tLogClient > 0, or no number is ever accepted.
void configurer_session_client(std::span<const int> tNumClient, int tLogClient, double& budget,
                               float& volumeCoffre, float& chargeMaximale, int& numClient);

// Prints the customer menu.
void affiche_client();

// Prints the menu and reads a choice among 0 to 6 and 9; the rest of its line stays pending.
void menu_client(int& choix);

// Reads with verifInt the quantity of a line at `prixUnitaire` that held ancienneQuantite units (0:
// new), for client numClient's kitty; one quantitePanierAcceptable refuses gets verifInt's error.
void lireQuantitePanier(int& quantite, int ancienneQuantite, float prixUnitaire, int numClient,
                        std::span<const int> tNumClient, std::span<const float> tCagnotte,
                        int tLogClient);

// Reads a reference in the catalogue and a quantity, credits the kitty, appends the line and shows
// the recap; reads nothing when the cart is full or the catalogue empty.
void ajouter_article_au_panier(int numClient, std::span<const int> tRef,
                               std::span<const float> tPoids, std::span<const float> tVol,
                               std::span<const float> tPrixUnitaire,
                               std::span<const int> tNumClient, std::span<float> tCagnotte,
                               int tLogArticle, int tLogClient, float volumeCoffre,
                               float chargeMaximale, std::span<int> tPanier,
                               std::span<int> tQuantite, int& tLogPanier, float budget);

// Reads a reference that is in the cart and removes its first line, taking its credit back.
// Returns false, having read nothing, when the cart is empty.
bool supprimer_article_du_panier(std::span<int> tPanier, std::span<int> tQuantite, int& tLogPanier,
                                 std::span<float> tCagnotte, int numClient,
                                 std::span<const int> tNumClient, int tLogClient,
                                 std::span<const int> tRef, std::span<const float> tPrixUnitaire,
                                 int tLogArticle);

// Reads a reference that is in the cart and a new quantity for its first line; the kitty follows
// the change of the line's value. Reads nothing when the cart is empty.
void modifier_quantite_article_panier(std::span<int> tPanier, std::span<int> tQuantite,
                                      const int& tLogPanier, std::span<float> tCagnotte,
                                      int numClient, std::span<const float> tPrixUnitaire,
                                      std::span<const int> tRef, int tLogClient,
                                      std::span<const int> tNumClient, int tLogArticle);

// Empties the cart line by line, taking back the credit of every line.
void reinitialiser_panier(std::span<int> tPanier, std::span<int> tQuantite, int& tLogPanier,
                          std::span<float> tCagnotte, int numClient,
                          std::span<const int> tNumClient, int tLogClient,
                          std::span<const int> tRef, std::span<const float> tPrixUnitaire,
                          int tLogArticle);

// Prints the cart line by line, the totals, the client's kitty, and a warning for every line at
// which a running total exceeds its limit. Changes nothing.
void affiche_recap_panier(std::span<const int> tPanier, int tLogPanier, std::span<const int> tRef,
                          int tLogArticle, std::span<const float> tPoid,
                          std::span<const float> tVol, std::span<const float> tPrixUnitaire,
                          std::span<const int> tQuantite, std::span<const float> tCagnotte,
                          int numClient, std::span<const int> tNumClient, int tLogClient,
                          float volumeCoffre, float chargeMaximale, float budget);

// Writes "Attention : " then a line for each warning of `totaux`, for the recap and the checkout.
void afficherAvertissements(const TotauxPanier& totaux);

// Totals the cart against the budget and offers the deductions from the kitty, unless the
// client's kitty is suspended. REQUIRES: numClient is in the client table.
void quitter_application(std::span<const int> tPanier, int tLogPanier, std::span<const int> tRef,
                         int tLogArticle, std::span<const float> tPoid, std::span<const float> tVol,
                         std::span<const float> tPrixUnitaire, std::span<const int> tQuantite,
                         std::span<float> tCagnotte, int numClient, std::span<const int> tNumClient,
                         int tLogClient, float budget, std::span<const int> tSus);

// Takes `montant` from numClient's kitty if it holds that much, and says what it did.
void deduire_cagnotte(int numClient, float montant, std::span<const int> tNumClient,
                      std::span<float> tCagnotte, int tLogClient);
