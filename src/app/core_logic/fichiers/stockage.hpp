// The one way a session's file reaches the disk: the tables at the quit, the password at its
// change, the files of a new shop. The format of each file is its saver's; what a save flushes,
// refuses and keeps is decided here.
#pragma once

#include <string_view>

#include "app/core_logic/fichiers/chemins_donnees.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "app/core_logic/fichiers/reste_du_fichier.hpp"

// Where a shop's data are and how they are reached: the file-system seam and the data paths.
// Each program chooses it once, at its entry point (the real file system, the working directory
// or the folder it is given); everything below takes the one it is given, so that a test points
// the program at its own folder and its own file system.
struct Stockage {
  const SystemeFichiers& systeme;
  CheminsDonnees chemins;
};

// Replaces the file `chemin` by `contenu` followed by what `reste` keeps of it, through
// remplacerFichier. Standard output is flushed first, so that what was shown does not wait on a
// save that may be killed, and a broken output does not stop the save. Refused, the file left as
// it is, when what the load left forbids it (refusDuReste gives the errno). Returns false with
// errno set when the file was not replaced.
bool sauvegarderFichier(const std::string& chemin, std::string_view contenu,
                        const ResteDuFichier& reste, const SystemeFichiers& systeme);
