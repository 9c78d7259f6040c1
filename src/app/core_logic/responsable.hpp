// Manager-side core: the article file and the catalogue operations, the addition of clients,
// the cipher and the password file.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "app/core_logic/tables.hpp"

// The files' types the article file's and the password file's functions take: their modules
// declare them.
class LecteurChamps;
class ResteDuFichier;
struct RapportChargement;
struct Stockage;

// Reads one article's record ("%d %f %f %f") as the catalogue's loader reads it; false when its
// fields cannot all be read.
bool lireArticle(LecteurChamps& champs, int& reference, float& poids, float& volume, float& prix);

// Loads the catalogue file of `stockage` (records read by lireArticle) in file order, at most
// tPhysique of them, and writes nothing; `reste`, when given, receives what the save must keep of
// the file, and `debuts`, when given, each record's offset (a check of the files).
// REQUIRES: `debuts` empty or of tPhysique entries at least.
RapportChargement chargerArticles(std::span<int> tRef, std::span<float> tPoids,
                                  std::span<float> tVol, std::span<float> tPrix, int tPhysique,
                                  const Stockage& stockage, ResteDuFichier* reste,
                                  std::span<off_t> debuts = {});

// Loads the catalogue file as chargerArticles does, with what the load has to say on standard
// error. Returns the number loaded, or -1 with the system's report when the file cannot be
// opened.
int chargementArticles(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                       std::span<float> tPrix, int tPhysique, ResteDuFichier* reste,
                       const Stockage& stockage);

// Loads the catalogue file into `catalogue` with chargementArticles, and into `reste` (when
// given: the customer never saves the catalogue) what its save must keep of the file; a failed
// load gives an empty catalogue.
void chargerCatalogue(Catalogue& catalogue, ResteDuFichier* reste, const Stockage& stockage);

// Returns the content of the article file for the tLogique articles, one
// "\t %d\t  %.2f\t %.2f\t %.2f\n" line each.
std::string texteArticles(std::span<const int> tRef, std::span<const float> tPoids,
                          std::span<const float> tVol, std::span<const float> tPrix, int tLogique);

// Replaces the catalogue file of `stockage` by the tLogique articles, one "\t %d\t  %.2f\t %.2f\t
// %.2f" line each, followed by what `reste` keeps of the file (nothing when null). Returns 0, or
// the reason it was not replaced, with the error text on standard error; a file the load could
// not read never is.
int sauvegardArticles(std::span<const int> tRef, std::span<const float> tPoids,
                      std::span<const float> tVol, std::span<const float> tPrix, int tLogique,
                      ResteDuFichier* reste, const Stockage& stockage);

// The catalogue's and the client table's changes, applied to what was typed; they read and
// print nothing.

// Appends the article at index tLogique. Returns 0; -2 when the catalogue holds tPhysique
// articles, else -1 when `ref` is already in it; nothing changes then.
int insererArticle(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                   std::span<float> tPrix, int& tLogique, int tPhysique, int ref, float poids,
                   float volume, float prix);

// Gives the article at `index` a new weight, volume and price; its reference stays.
void changerArticle(std::span<float> tPoids, std::span<float> tVol, std::span<float> tPrix,
                    int index, float poids, float volume, float prix);

// Appends client numClient with a kitty of 0 and status 0 (active). Returns 0; -1 when the
// number is already in the table, else -2 when it holds tPhysique clients; nothing changes then.
int insererClient(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                  int& tLogique, int tPhysique, int numClient);

// Adds an article: asks for its reference and, for a new one, its weight, volume and price
// through affichAjoutArticle, then appends it at index tLogique. ref, poids, volume and prix only
// hold what is typed. Returns 0 when added, -1 when the reference is already in the catalogue,
// -2 when the catalogue holds tPhysique articles (each with its error text); nothing changes then.
int ajouterArticle(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                   std::span<float> tPrix, int& tLogique, int tPhysique, int ref, float poids,
                   float volume, float prix);

// Stores in `index` the index of the first of the tLogique references equal to `ref`; without
// one, stores -1 and writes "\t Article non trouvé.\n" to standard error.
void rechercheRefArticle(std::span<const int> tRef, int ref, int& index, int tLogique);

// Asks for a reference and removes its first article, moving every later article down one place.
// Nothing changes when the reference is not in the catalogue.
void supprimerArticle(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                      std::span<float> tPrix, int& tLogique);

// Asks for a reference and a new weight, volume and price, then gives them to the first article
// with that reference. Nothing changes when the reference is not in the catalogue.
void modifierArticle(std::span<const int> tRef, std::span<float> tPoids, std::span<float> tVol,
                     std::span<float> tPrix, int tLogique);

// Asks for a client number and, when it is new and the table holds fewer than tPhysique
// clients, appends the client with an empty, active kitty. Otherwise writes why to standard error.
void ajouterClient(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                   int& tLogique, int tPhysique);

// A password is one word of at most this many bytes.
inline constexpr std::size_t kLongueurMaxMotDePasse = 20;

// Shifts every letter of `mdp` by `decalage` places within its own case (a to z, A to Z),
// wrapping round; other bytes stay. Any shift, negative ones included, acts as its remainder
// modulo 26 taken in 0..25.
void chiffrementCesar(std::string& mdp, int decalage);

// The same forward shift as chiffrementCesar: the login compares enciphered forms.
void dechiffrerCesar(std::string& texte, int decalage);

// What the password file holds, as the login reads it: one word (at most one byte past a
// password's length is kept, to tell a longer one), then the shift as an integer.
enum class MotDePasseStocke {
  lisible,       // a word of at most kLongueurMaxMotDePasse bytes, then a shift
  sansMot,       // the file holds only blanks
  motTropLong,   // the word is longer than a password can be: no entry matches it
  sansDecalage,  // no integer after the word
};
MotDePasseStocke lireMotDePasseStocke(LecteurChamps& champs, std::string& mot, int& decalage);

// Enciphers the entered password in place with the stored shift and compares it with the stored
// word. Returns 0 on a match, -1 when the password file cannot be read, -2 otherwise: an entry
// longer than kLongueurMaxMotDePasse bytes, or a file without a word and a shift, never matches.
int decodageMDP(std::string& mdpEnter, const Stockage& stockage);

// Stores `mdp` with enregistrerMotDePasse when it equals `confirmMDP`. Returns 0 when stored, -1
// when the two differ (with an error text) or the file could not be replaced.
int verifModifMDP(std::string& mdp, const std::string& confirmMDP, int decalage,
                  const Stockage& stockage);

// Replaces the password file by `mdp` enciphered with `decalage`, a blank and the shift; `mdp` is
// left enciphered. Returns -1 with an error text, the file and `mdp` as they were, on failure;
// `raison`, when given, then receives its reason (an errno).
int enregistrerMotDePasse(std::string& mdp, int decalage, const Stockage& stockage,
                          int* raison = nullptr);
