// boutique-init, the set-up program of a new shop: its command line, the checks of the shop's
// folder before the password is asked for, the manager password typed twice, the choice of its
// cipher shift, and the making of the data folder and its three files, whole or not at all. It
// reaches the disk through the core's seam and savers only.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/core_logic/console/ligne_de_commande.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"

// boutique-init's exit statuses.
inline constexpr int kStatutSucces = 0;  // the shop is made, or the help was shown
inline constexpr int kStatutRefus = 1;   // nothing was made: a folder, a password, a failure
// A wrong command line ends with kStatutUsage.

// The range the shift of a new shop's password is drawn from: never 0, which would store the
// password as typed, nor a multiple of 26, which acts as 0.
inline constexpr int kDecalageMin = 1;
inline constexpr int kDecalageMax = 25;

// The folder a new shop's files are made in before they become the shop's, beside the data folder:
// it is then renamed into place. Earlier set-ups made it inside a data folder that existed and
// linked its files into it. What a killed set-up left in either place is removed by the next.
inline constexpr std::string_view kNomPreparation = "boutique-init.tmp";

// Returns why the manager's login could never accept `mdp`, as a French phrase without a final
// stop ("il est vide"...), or an empty text when it could: a password is one word of 1 to
// kLongueurMaxMotDePasse bytes without any byte the login takes for a blank (it reads a single
// word) nor any NUL byte (it keeps only the bytes before one).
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

// Removes what a set-up of a shop in `racine`, killed before its end, left there: its
// preparation folders and, in a data folder that existed before it and holds no password file,
// the files an earlier set-up had linked there before the password file (those are the
// preparation's own, as their inode says). A shop it completed is kept whole. Touches nothing
// else. REQUIRES: the caller holds the set-up lock of `racine`.
void reprendreCreationInterrompue(const std::string& racine, const SystemeFichiers& systeme);

// Creates a new shop in the folder `racine`: that folder when missing, the data folder with an
// empty catalogue, an empty client table and the password file holding `mdp` enciphered with
// `decalage`, which only its owner may read or write. The files are made by their own savers in
// a preparation folder, which then becomes the data folder by one rename: where there is none,
// without replacing anything; where there is an empty folder, in its place, with its
// permissions, owner and group. All of it under the set-up lock of `racine`, after taking back
// what a killed set-up left. Nothing else that exists is ever replaced (a data folder that holds
// anything, a link in its place), and on failure everything this call made is removed again.
// What creerBoutique came to: `code` 0 when the shop is made, -1 when `cheminEnCause` already
// existed, -2 when the system refused a step (a failed save has written its own error text), -3
// when `racine` could not be locked; `raison` the errno of the failure, and `cheminEnCause` the
// path at fault relative to `racine` (empty: `racine` itself).
struct ResultatCreation {
  int code = 0;
  int raison = 0;
  std::string cheminEnCause;
};
ResultatCreation creerBoutique(const std::string& mdp, int decalage, const std::string& racine,
                               const SystemeFichiers& systeme);

// The whole run of boutique-init with its command line, its folders and files through `systeme`,
// its dialogue on the console; returns the exit status. A folder the shop cannot be made in, or
// not whole at once, is refused before the password is asked for, as is one that cannot be
// locked; the password is read with the echo off when standard input is a terminal.
int initialiserBoutique(int argc, const char* const* argv, const SystemeFichiers& systeme);
