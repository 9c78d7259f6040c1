// Manager-side core: the catalogue file and operations, client addition, the password file.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "app/core_logic/tables.hpp"

// Declared by the files' modules: only the article and password files' functions take them.
class LecteurChamps;
class ResteDuFichier;
struct RapportChargement;
struct Stockage;

// Reads one record of the catalogue file ("%d %f %f %f"); false when a field does not read.
bool lireArticle(LecteurChamps& champs, int& reference, float& poids, float& volume, float& prix);

// Loads the catalogue file by chargerTable, each record read by lireArticle; writes nothing.
RapportChargement chargerArticles(std::span<int> tRef, std::span<float> tPoids,
                                  std::span<float> tVol, std::span<float> tPrix, int tPhysique,
                                  const Stockage& stockage, ResteDuFichier* reste,
                                  std::span<off_t> debuts = {});

// chargerArticles, then rapporterChargement: the number loaded, or -1 when the file did not open.
int chargementArticles(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                       std::span<float> tPrix, int tPhysique, ResteDuFichier* reste,
                       const Stockage& stockage);

// Loads `catalogue` and its `reste`, if given, by chargementArticles; a failure leaves it empty.
void chargerCatalogue(Catalogue& catalogue, ResteDuFichier* reste, const Stockage& stockage);

// The catalogue file's content: one "\t %d\t  %.2f\t %.2f\t %.2f\n" line an article.
std::string texteArticles(std::span<const int> tRef, std::span<const float> tPoids,
                          std::span<const float> tVol, std::span<const float> tPrix, int tLogique);

// Replaces the catalogue file by texteArticles and what `reste` keeps (nothing when null), through
// sauvegarderFichier. Returns 0, or the reason, with its error text on standard error.
int sauvegardArticles(std::span<const int> tRef, std::span<const float> tPoids,
                      std::span<const float> tVol, std::span<const float> tPrix, int tLogique,
                      ResteDuFichier* reste, const Stockage& stockage);

// The tables' changes, applied to what was typed: they read and print nothing.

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

// The menu's operations on the tables: they ask through the screens and write their errors.

// Asks through affichAjoutArticle and inserts as insererArticle, returning its result with an
// error text for -1 and -2; ref, poids, volume and prix only receive what is typed.
int ajouterArticle(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                   std::span<float> tPrix, int& tLogique, int tPhysique, int ref, float poids,
                   float volume, float prix);

// Stores in `index` the index of the first of the tLogique references equal to `ref`; without
// one, stores -1 and writes "\t Article non trouvé.\n" to standard error.
void rechercheRefArticle(std::span<const int> tRef, int ref, int& index, int tLogique);

// Asks for a reference and removes its first article; nothing changes when there is none.
void supprimerArticle(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                      std::span<float> tPrix, int& tLogique);

// Asks for a reference and new values, then gives them to its first article, if any.
void modifierArticle(std::span<const int> tRef, std::span<float> tPoids, std::span<float> tVol,
                     std::span<float> tPrix, int tLogique);

// Asks for a client number and, when it is new and the table holds fewer than tPhysique
// clients, appends the client with an empty, active kitty. Otherwise writes why to standard error.
void ajouterClient(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                   int& tLogique, int tPhysique);

// The cipher and the password file.

// A password is one word of at most this many bytes.
inline constexpr std::size_t kLongueurMaxMotDePasse = 20;

// Shifts every ASCII letter of `mdp` by `decalage` places within its case, wrapping round; other
// bytes stay. Any shift, a negative one too, acts as its remainder modulo 26 in 0..25.
void chiffrementCesar(std::string& mdp, int decalage);

// The same forward shift as chiffrementCesar: the login compares enciphered forms.
void dechiffrerCesar(std::string& texte, int decalage);

// What the password file holds, as the login reads it: a word, of which one byte past a
// password's length is kept to tell a longer one, then the shift.
enum class MotDePasseStocke {
  lisible,       // a word of at most kLongueurMaxMotDePasse bytes, then a shift
  sansMot,       // the file holds only blanks
  motTropLong,   // the word is longer than a password can be: no entry matches it
  sansDecalage,  // no integer after the word
};
MotDePasseStocke lireMotDePasseStocke(LecteurChamps& champs, std::string& mot, int& decalage);

// Enciphers the entry in place with the stored shift and compares it with the stored word.
// Returns 0 on a match, -1 when the password file cannot be opened, -2 otherwise: an entry past
// kLongueurMaxMotDePasse bytes, or a file without a word and a shift, never matches.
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
