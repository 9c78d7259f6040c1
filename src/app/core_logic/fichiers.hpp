// Replacing a data file so that it is always either its old self or its complete new content,
// never a part of it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The system calls every access to a data file goes through, one system call per member and nothing
// else, each reporting failure as the system does: -1 with errno set. Tests substitute members to
// make one call fail, or to fake what a file system or a user cannot do.
struct SystemeFichiers {
  // lstat(2): what `chemin` itself is; a link is not followed.
  std::function<int(const char* chemin, struct stat& etat)> etatLien;
  // readlink(2): the text of the link `chemin`, without a terminator; returns its length.
  std::function<ssize_t(const char* chemin, char* tampon, std::size_t taille)> lireLien;
  // access(2), with the rights of the user who runs the program.
  std::function<int(const char* chemin, int mode)> acceder;
  // open(2); `mode` is used when the call creates the file.
  std::function<int(const char* chemin, int drapeaux, mode_t mode)> ouvrir;
  // write(2).
  std::function<ssize_t(int descripteur, const char* octets, std::size_t taille)> ecrire;
  // read(2).
  std::function<ssize_t(int descripteur, char* octets, std::size_t taille)> lire;
  // lseek(2).
  std::function<off_t(int descripteur, off_t position, int depuis)> positionner;
  // fsync(2): puts the file, or the folder, on disk.
  std::function<int(int descripteur)> synchroniser;
  // close(2).
  std::function<int(int descripteur)> fermer;
  // fchmod(2).
  std::function<int(int descripteur, mode_t mode)> changerMode;
  // fchown(2); -1 leaves the owner or the group as it is.
  std::function<int(int descripteur, uid_t proprietaire, gid_t groupe)> changerProprietaire;
  // rename(2).
  std::function<int(const char* ancien, const char* nouveau)> renommer;
  // unlink(2).
  std::function<int(const char* chemin)> supprimer;
  // mkdir(2).
  std::function<int(const char* chemin, mode_t mode)> creerDossier;
  // rmdir(2).
  std::function<int(const char* chemin)> supprimerDossier;
};

// The real file system.
const SystemeFichiers& systemeReel();

// The fixed name of the temporary file that a save of the regular file `fichier` writes beside
// it: `fichier` followed by ".tmp". Every save of that file uses the same one.
std::string cheminTemporaire(const std::string& fichier);

// Replaces the file `chemin` by `contenu` followed, when debutReste is not -1, by the file's own
// bytes from offset debutReste to its end (copied in blocks), so that it is always either its
// old self or its complete new content. A link is followed to the regular file it leads to, which
// is replaced in its own folder; the link stays. A file that exists keeps its permissions, and its
// owner and group as far as the user may set them. The content is on disk before the rename, and
// the rename once the folder has been put on disk. Refused with errno set: a file the user may not
// write, and anything that is not a regular file nor a link to one (EISDIR for a folder, ENOENT
// for a link that leads nowhere, EINVAL for a device, a pipe or a socket). A write past the
// file-size limit fails with EFBIG instead of ending the program.
// On failure returns false with errno set to the reason of the failing step; when that step came
// before the rename, the target is as it was and no temporary file remains.
bool remplacerFichier(const std::string& chemin, std::string_view contenu,
                      const SystemeFichiers& systeme = systemeReel(), off_t debutReste = -1);
