// Setting up a new shop: the checks a new manager password must pass, the choice of its cipher
// shift, and the creation of the three data files without ever touching one that exists.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/core_logic/fichiers.hpp"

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

// The folder of the data files, relative to the shop's folder ("donnee").
std::string dossierDonnees();

// The three data paths, relative to the shop's folder: catalogue, clients, password.
std::vector<std::string> fichiersDeDonnees();

// Returns those of the three data paths that already name something under the folder `dossier`
// (a file, a folder, a link even if dangling), in the order of fichiersDeDonnees.
std::vector<std::string> fichiersExistants(const std::string& dossier,
                                           const SystemeFichiers& systeme = systemeReel());

// Creates a new shop in the working directory: its data folder when missing, an empty catalogue,
// an empty client table, and the password file holding `mdp` enciphered with `decalage`, which
// only its owner may read or write. Each file is first created exclusively, so that none that
// exists, even one made after the caller looked, is replaced; then each is written by its own
// saver. On failure everything this call made is removed again and `cheminEnCause` names the
// path at fault. Returns 0 when created, -1 when that path already existed, -2 when the system
// refused a step (errno then holds the reason; a failed save has written its own error text).
int creerBoutique(const std::string& mdp, int decalage, std::string& cheminEnCause,
                  const SystemeFichiers& systeme = systemeReel());
