// Replacing a data file so that it is always either its old self or its complete new content,
// never a part of it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The system calls a replacement goes through. Tests substitute one that fails at a chosen step;
// each member reports failure as the system does: -1 with errno set.
struct SystemeFichiers {
  // Creates a new, empty, unique file beside `cible` with the permissions `cible` has (a new
  // file's default permissions when it does not exist); stores its path and returns a descriptor.
  // Fails when `cible` exists but may not be written.
  std::function<int(const std::string& cible, std::string& cheminTemporaire)> creerTemporaire;
  std::function<ssize_t(int descripteur, const char* octets, std::size_t taille)> ecrire;
  // Puts the content on disk, then closes the descriptor.
  std::function<int(int descripteur)> fermer;
  std::function<int(const char* ancien, const char* nouveau)> renommer;
  std::function<int(const char* chemin)> supprimer;
};

// The real file system.
const SystemeFichiers& systemeReel();

// Replaces the file `chemin` by `contenu`, followed, when debutReste is not -1, by the file's own
// bytes from offset debutReste to its end, copied in blocks: writes a temporary file beside it,
// checks every write and the close, then renames it over the target. On failure returns false
// with errno set to the reason of the failing step; the target is then as it was and no
// temporary file remains.
bool remplacerFichier(const std::string& chemin, std::string_view contenu,
                      const SystemeFichiers& systeme = systemeReel(), off_t debutReste = -1);
