// Manager screens and session loop, and the two listings (the customer's too, for the catalogue).
// The manager's reads have rules of their own, not verifInt's and verifFloat's.
#pragma once

#include <span>

#include "app/core_logic/fichiers/stockage.hpp"
#include "app/core_logic/tables.hpp"

// Prints the catalogue's tLogique articles under its two heading lines.
void affichArticles(std::span<const int> tRef, std::span<const float> tPoids,
                    std::span<const float> tVol, std::span<const float> tPrix, int tLogique);

// Prints the tLogique clients between the heading lines and the closing line.
void affichClients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                   std::span<const int> tSus, int tLogique);

// Asks once for the manager password and checks it. Returns 0 when it is accepted, -1 when the
// password file cannot be opened, -2 when the password is wrong, each after its banner or line.
int affichageConnexion(const Stockage& stockage);

// Runs the manager session: loads both tables, runs the menu until choice 12, then saves both
// tables and says which saves were done, all files reached through `stockage`.
void global_resp(const Stockage& stockage);

// Prints the manager menu.
void affiche_resp();

// Prints the menu and reads a choice from 0 to 12, the menu again after a wrong one; the line's
// rest stays pending.
void menu_resp(int& choix);

// Asks for a reference and prints its first article, or says it is not there.
void affichUnArticle(std::span<const int> tRef, std::span<const float> tPoids,
                     std::span<const float> tVol, std::span<const float> tPrix, int tLogique);

// Asks for a new article's reference and, when it is not among the tLogique references, for its
// weight, volume and price (each above 0).
void affichAjoutArticle(int& ref, float& poids, float& volume, float& prix,
                        std::span<const int> tRef, int tLogique);

// Asks for the reference of the article to delete.
void affichSupprimerArticle(int& ref);

// Asks for the reference of the article to change, then its new weight, volume and price.
void affichModifierArticle(int& ref, float& poids, float& volume, float& prix);

// Asks for a client number and prints that client, or says it is not there.
void affichUnClient(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                    std::span<const int> tSus, int tLogique);

// Asks for a new client's number into numC; says so on standard error when it is in the table.
void affichAjoutClient(std::span<const int> tNumClient, int tLogique, int& numC);

// Asks for a client number and offers to suspend or to reactivate that client's kitty.
void affichModifClient(std::span<const int> tNumClient, std::span<int> tSus, int tLogique);

// Asks for a client number and, once confirmed, removes that client.
void suppressionClient(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                       int& tLogique);

// Asks for confirmation, the new password twice and a shift, and stores them at once.
void affichModifMDP(const Stockage& stockage);
