// Client-side core: the client file, the two lookups, the kitty's rules (its credit, the
// quantities the credit accepts, and the checkout's deduction), the removal of a cart line, and the
// validated readers of the customer console.
#pragma once

#include <span>
#include <string>

#include "app/core_logic/chemins_donnees.hpp"
#include "app/core_logic/fichiers.hpp"
#include "app/core_logic/lecteur_champs.hpp"
#include "app/core_logic/tables.hpp"

// Share of a cart line's price that goes to the client's kitty.
inline constexpr double kTauxCagnotte = 0.1;

// Returns the index of the first of the tLogArticle references equal to `reference`, or -1.
// Serves the catalogue and the cart's reference column alike.
int trouver_index_article(int reference, std::span<const int> tRef, int tLogArticle);

// Returns the index of the first of the tLogClient numbers equal to `numClient`, or -1.
int trouver_index_client(int numClient, std::span<const int> tNumClient, int tLogClient);

// Writes what the load of a table has to say, as both loaders do: the system's report for
// "fopen" when nombre is -1 (errno still set by the open), "Tableau plein" when a record lay
// past the capacity. Returns nombre.
int rapporterChargement(int nombre, const ResteDuFichier& reste);

// Loads "donnee/client.txt" (records "%d %f %d") in file order, at most tPhysique of them;
// `reste` receives what the save must keep of the file. Returns the number loaded, or -1 with
// the system's report when the file cannot be opened.
int charger_clients(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                    int tPhysique, ResteDuFichier& reste,
                    const SystemeFichiers& systeme = systemeReel());

// Loads the client file into `clients` with charger_clients; a failed load gives an empty table.
void chargerTableClients(TableClients& clients, const SystemeFichiers& systeme);

// Returns the content of the client file for the tLogClient clients, one "%d %.2f %d\n" line
// each.
std::string texteClients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                         std::span<const int> tSus, int tLogClient);

// Replaces "donnee/client.txt" by the tLogClient clients, one "%d %.2f %d" line each, followed
// by what `reste` keeps of the file. Returns false, with the system's report on
// standard error, when the file was not replaced; a file the load could not read never is.
bool sauvegarde_clients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                        std::span<const int> tSus, int tLogClient, const ResteDuFichier& reste,
                        const SystemeFichiers& systeme = systemeReel());

// Adds the kitty's share of a line value to the kitty: computed in double precision, stored in
// single precision. A negative value takes the share back.
void crediterCagnotte(float& cagnotte, float valeurLigne);

// Pays `montant` from the kitty, in single precision, when the kitty holds that much; returns
// false, the kitty unchanged, when it does not.
bool deduireDeCagnotte(float& cagnotte, float montant);

// Whether a cart line of the article at `prixUnitaire` may hold `quantite` units where it held
// `ancienneQuantite` (0 for a new line). Refused when the line value (quantity x unit price, in
// single precision) or the kitty change is not finite, or when the finite kitty `cagnotte` would
// not be finite once stored in single precision; a kitty already not finite refuses nothing.
// REQUIRES: quantite >= 0 and ancienneQuantite >= 0.
bool quantitePanierAcceptable(float cagnotte, int ancienneQuantite, int quantite,
                              float prixUnitaire);

// Reads with verifInt the new quantity of such a line, for the kitty of client numClient; a
// quantity quantitePanierAcceptable refuses is answered with verifInt's error text and read again.
void lireQuantitePanier(int& quantite, int ancienneQuantite, float prixUnitaire, int numClient,
                        std::span<const int> tNumClient, std::span<const float> tCagnotte,
                        int tLogClient);

// Removes the first cart line holding `reference` and takes its credit back from the kitty of
// client numClient. Nothing changes when no line holds the reference.
void supprimer_article(std::span<int> tPanier, std::span<int> tQuantite, int& tLogPanier,
                       int reference, int numClient, std::span<const int> tNumClient,
                       int tLogClient, std::span<const int> tRef, int tLogArticle,
                       std::span<const float> tPrixUnitaire, std::span<float> tCagnotte);

// Reads an integer of 0 or more, asking again after each wrong entry; then drops the rest of the
// line. Prints no prompt of its own.
void verifInt(int& var);

// Reads a decimal number of 0 or more, asking again after each wrong entry; the rest of the line
// stays pending. Prints no prompt of its own.
void verifFloat(float& var);
