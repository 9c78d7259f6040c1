// The file-system seam, and the replacement of a data file so that it is always either its old
// self or its complete new content, never a part of it.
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
  // stat(2): what `chemin` leads to, links followed.
  std::function<int(const char* chemin, struct stat& etat)> etat;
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
  // fstat(2): what the open file is now.
  std::function<int(int descripteur, struct stat& etat)> etatDescripteur;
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
  // renameat2(2) with RENAME_NOREPLACE: fails with EEXIST rather than replace anything.
  std::function<int(const char* ancien, const char* nouveau)> renommerSansRemplacer;
  // link(2): a new name for a file; fails with EEXIST rather than replace anything.
  std::function<int(const char* ancien, const char* nouveau)> lier;
  // unlink(2).
  std::function<int(const char* chemin)> supprimer;
  // mkdir(2).
  std::function<int(const char* chemin, mode_t mode)> creerDossier;
  // rmdir(2).
  std::function<int(const char* chemin)> supprimerDossier;
  // flock(2).
  std::function<int(int descripteur, int operation)> verrouiller;
  // getdents64(2): the next entries of the open folder `descripteur`, as struct dirent64 records
  // one after the other in `tampon`; returns the bytes given, 0 once every entry was given.
  std::function<ssize_t(int descripteur, char* tampon, std::size_t taille)> lireEntrees;
};

// The real file system.
const SystemeFichiers& systemeReel();

// The fixed name of the temporary file that a save of the regular file `fichier` writes beside
// it: `fichier` followed by ".tmp". Every save of that file uses the same one.
std::string cheminTemporaire(const std::string& fichier);

// A descriptor opened through the seam, and closed through it when this ends. Move-only.
class DescripteurGarde {
 public:
  DescripteurGarde() = default;
  DescripteurGarde(int descripteur, const SystemeFichiers& systeme)
      : descripteur_(descripteur), systeme_(&systeme) {}
  ~DescripteurGarde() {
    fermer();
  }
  DescripteurGarde(DescripteurGarde&& autre) noexcept
      : descripteur_(autre.descripteur_), systeme_(autre.systeme_) {
    autre.descripteur_ = -1;
  }
  DescripteurGarde& operator=(DescripteurGarde&& autre) noexcept {
    if (this != &autre) {
      fermer();
      descripteur_ = autre.descripteur_;
      systeme_ = autre.systeme_;
      autre.descripteur_ = -1;
    }
    return *this;
  }
  DescripteurGarde(const DescripteurGarde&) = delete;
  DescripteurGarde& operator=(const DescripteurGarde&) = delete;

  // The descriptor, or -1 when none is held.
  int descripteur() const {
    return descripteur_;
  }

 private:
  void fermer() {
    if (descripteur_ >= 0) {
      systeme_->fermer(descripteur_);
      descripteur_ = -1;
    }
  }

  int descripteur_ = -1;
  const SystemeFichiers* systeme_ = nullptr;
};

// Every operation below that can fail returns its reason as a value: 0, or the errno of the step
// that failed, read beside the system call that set it.

// What a save writes into the new file after its content: it is given the open file, and returns
// 0, or the reason it could not write its part.
using SuiteDuContenu = std::function<int(int descripteur)>;

// Writes all of `octets` to `descripteur`, going on after a write cut short or interrupted; a
// write that fails fails it (EIO for one that writes nothing). Returns 0 or the reason.
int ecrireOuEchouer(const SystemeFichiers& systeme, int descripteur, std::string_view octets);

// Reads the bytes [debut, fin) of the open file `descripteur` a block at a time, and hands each
// block to `recevoir`, which returns 0 to go on or a reason to stop. Stops early at the file's
// end. Returns 0, or the reason of the read or of `recevoir` that failed.
int lireTranche(const SystemeFichiers& systeme, int descripteur, off_t debut, off_t fin,
                const std::function<int(std::string_view bloc)>& recevoir);

// Gives the new file or folder `descripteur` the owner, the group and the permissions of `ancien`,
// as far as the user and the file system allow. Returns 0, or the reason of a failure that is not
// one of those refusals.
int garderAttributs(const SystemeFichiers& systeme, int descripteur, const struct stat& ancien);

// Puts the folder `dossier` on disk, as far as it can: once what it holds is made, a failure
// here is no failure of the making (as SQLite treats a folder's sync), so nothing is returned.
void synchroniserDossier(const std::string& dossier, const SystemeFichiers& systeme);

// The folder that holds `chemin`, as a path naming it: "." for a bare name, "/" for a name at
// the root. Trailing slashes name the same thing as without them.
std::string dossierDe(std::string chemin);

// What a save of a path replaces: the path that the links lead to, what it is, and whether it
// exists (a new file, or the file a link leads to, not made yet).
struct CibleDuRemplacement {
  std::string chemin;
  struct stat etat {};
  bool existe = false;
};

// The checks a save makes before it writes anything, so that a check of the files (boutique-verif)
// makes the same: follows `chemin` from link to link into `cible`, and refuses what no save
// replaces: a file the user may not write, anything that is not a regular file nor a link to one
// (EISDIR for a folder, EINVAL for a device, a pipe or a socket), a folder the user may not read,
// write and enter, or a link into one that does not exist (ENOENT), a chain of links too long
// (ELOOP). Returns 0 when a save may go on, else the reason.
int preparerRemplacement(const std::string& chemin, const SystemeFichiers& systeme,
                         CibleDuRemplacement& cible);

// Replaces the file `chemin` by `contenu` followed by what `suite` writes, so that it is
// always either its old self or its complete new content. A link is followed to the regular file
// it leads to, which is replaced in its own folder; the link stays. A link to a file that does
// not exist yet, in a folder that does, creates that file there. A file that exists keeps its
// permissions, and its owner and group as far as the user may set them. The content is on disk
// before the rename, and the folder is put on disk after it, as far as it can be: once the
// rename is made the file is replaced, and so saved. Refused as preparerRemplacement refuses. A
// write past the file-size limit fails with EFBIG instead of ending the program. Returns 0, or
// the reason of the failing step; the target is then as it was and no temporary file remains.
int remplacerFichier(const std::string& chemin, std::string_view contenu,
                     const SystemeFichiers& systeme, const SuiteDuContenu& suite = {});
