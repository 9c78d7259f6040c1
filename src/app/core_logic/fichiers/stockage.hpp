// The one way a shop's file reaches the disk (the tables at the quit, the password at its change,
// a new shop's files): each saver owns its format, this what a save flushes, refuses and keeps.
#pragma once

#include <string>
#include <string_view>

#include "app/core_logic/fichiers/chemins_donnees.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"
#include "app/core_logic/fichiers/reste_du_fichier.hpp"

// Where a shop's data are and how they are reached, chosen once at each program's entry point, so
// that a test points the program at its own folder and file system.
struct Stockage {
  const SystemeFichiers& systeme;
  CheminsDonnees chemins;
};

// Replaces `chemin` by `contenu` and what `reste` keeps (nothing when null), through
// remplacerFichier, standard output flushed first: what was shown must not wait on a save that
// may be killed. Refused, the file untouched, when the rest refuses every save. Returns 0 or why.
int sauvegarderFichier(const std::string& chemin, std::string_view contenu, ResteDuFichier* reste,
                       const SystemeFichiers& systeme);

// Whether a failed save of a table can succeed if tried again: not once every save of its file is
// refused for good (the file could not be read, its rest is gone). Both quits ask only if it can.
bool sauvegardeReessayable(const ResteDuFichier& reste);

// Takes into `verrou` the lock that keeps one session at a time on the data folder `dossier`,
// dropped by the system with the process however it ends. Returns EWOULDBLOCK when another run
// holds it, else 0, `verrou` left empty when the folder cannot be opened or locked (a file system
// without locks): the run then goes on unlocked.
int verrouillerSession(const std::string& dossier, const SystemeFichiers& systeme,
                       DescripteurGarde& verrou);
