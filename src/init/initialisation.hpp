// boutique-init, the set-up of a new shop: its folder checked before the password, the password
// typed twice, the data folder made whole or not at all through the core's seam and savers.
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

// The folder a new shop is made in, beside the data folder, then renamed into place. Earlier
// set-ups made it inside the data folder; the next removes what a killed one left in either.
inline constexpr std::string_view kNomPreparation = "boutique-init.tmp";

// Why the login could never accept `mdp`, as a French phrase without a final stop ("il est
// vide"), or an empty text: a password is 1 to kLongueurMaxMotDePasse bytes, no blank, no NUL.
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

// Those of fichiersDeDonnees that name something, a dangling link too, in the shop of `racine`.
std::vector<std::string> fichiersExistants(const std::string& racine,
                                           const SystemeFichiers& systeme);

// Removes what a killed set-up of `racine` left: its preparation folders and, in a data folder
// without a password file, the files an earlier set-up linked there, known by their inode. A shop
// it completed is kept whole. REQUIRES: the caller holds the set-up lock of `racine`.
void reprendreCreationInterrompue(const std::string& racine, const SystemeFichiers& systeme);

// What creerBoutique came to: `code` 0 when the shop is made, -1 when `cheminEnCause` (relative to
// `racine`, empty for itself) already existed, -2 when the system refused a step (a failed save has
// written its error text), -3 when `racine`, or the empty data folder a session holds, could not
// be locked; `raison` the errno; `refus` what boutique-init says of the failure, the text said
// before the password when the data folder cannot become a whole shop.
struct ResultatCreation {
  int code = 0;
  int raison = 0;
  std::string cheminEnCause;
  std::string refus;
};

// Makes a shop in `racine` (made when missing) under its set-up lock, once what a killed set-up
// left is taken back: the empty tables and `mdp` enciphered with `decalage` (its owner's only),
// made by their savers in a preparation folder renamed into place where nothing is, or over an
// empty folder whose attributes it takes. Nothing else is replaced; on failure what it made goes.
ResultatCreation creerBoutique(const std::string& mdp, int decalage, const std::string& racine,
                               const SystemeFichiers& systeme);

// The whole run of boutique-init, its files through `systeme`; returns the exit status. A folder
// the shop cannot be made in whole, or that cannot be locked, is refused before the password.
int initialiserBoutique(int argc, const char* const* argv, const SystemeFichiers& systeme);
