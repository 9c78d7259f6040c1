// Setting up a new shop (boutique-init): the command line, the checks of the shop's folder, the
// manager password typed twice, the choice of its cipher shift, and the creation of the folders
// and the three data files without ever touching one that exists.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/core_logic/chemins_donnees.hpp"
#include "app/core_logic/fichiers.hpp"

// boutique-init's exit statuses.
inline constexpr int kStatutCree = 0;   // the shop is made, or the help was shown
inline constexpr int kStatutRefus = 1;  // nothing was made: a folder, a password, a failure
inline constexpr int kStatutUsage = 2;  // a wrong command line

// The range the shift of a new shop's password is drawn from: never 0, which would store the
// password as typed, nor a multiple of 26, which acts as 0.
inline constexpr int kDecalageMin = 1;
inline constexpr int kDecalageMax = 25;

// Returns why the manager's login could never accept `mdp`, as a French phrase without a final
// stop ("il est vide"...), or an empty text when it could: a password is one word of 1 to
// kLongueurMaxMotDePasse bytes without any whitespace byte (the login reads a single word) nor
// any NUL byte (the login keeps only the bytes before one).
std::string motifRefusMotDePasse(std::string_view mdp);

// Returns a shift drawn uniformly from kDecalageMin to kDecalageMax.
template <std::uniform_random_bit_generator Generateur>
int choisirDecalage(Generateur& generateur) {
  std::uniform_int_distribution<int> tirage(kDecalageMin, kDecalageMax);
  return tirage(generateur);
}

// The data folder and the three data paths of a shop, relative to the shop's folder, as a new
// shop's messages name them: "donnee", then catalogue, clients, password.
std::string dossierDonnees();
std::vector<std::string> fichiersDeDonnees();

// Returns those of the three data paths (relative, in the order of fichiersDeDonnees) that
// already name something in the shop of the folder `racine`: a file, a folder, a link even if
// dangling.
std::vector<std::string> fichiersExistants(const std::string& racine,
                                           const SystemeFichiers& systeme);

// Creates a new shop in the folder `racine`: that folder and its data folder when missing, an
// empty catalogue, an empty client table, and the password file holding `mdp` enciphered with
// `decalage`, which only its owner may read or write. Each file is first created exclusively, so
// that none that exists, even one made after the caller looked, is replaced; then each is written
// by its own saver. On failure everything this call made is removed again, and `cheminEnCause`
// names the path at fault relative to `racine` (empty: `racine` itself). Returns 0 when created,
// -1 when that path already existed, -2 when the system refused a step (errno then holds the
// reason; a failed save has written its own error text).
int creerBoutique(const std::string& mdp, int decalage, const std::string& racine,
                  const SystemeFichiers& systeme, std::string& cheminEnCause);

// The whole run of boutique-init with its command line, its folders and files through `systeme`,
// its dialogue on the console; returns the exit status. The password is read with the echo off
// when standard input is a terminal.
int initialiserBoutique(int argc, const char* const* argv, const SystemeFichiers& systeme);
