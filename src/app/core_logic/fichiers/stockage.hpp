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

// Replaces the file `chemin` by `contenu` followed by what `reste` keeps of it (nothing when
// null), through remplacerFichier. Standard output is flushed first, so that what was shown does
// not wait on a save that may be killed, and a broken output does not stop the save. Refused,
// the file left as it is, when the rest refuses every save. Returns 0, or the reason the file
// was not replaced.
int sauvegarderFichier(const std::string& chemin, std::string_view contenu, ResteDuFichier* reste,
                       const SystemeFichiers& systeme);

// Whether trying again the save of a table that failed can succeed: not when every save of its
// file is refused for good (the file could not be read, its rest is gone), whatever is done
// meanwhile. Both quits ask again only where it can.
bool sauvegardeReessayable(const ResteDuFichier& reste);
