// The file-system seam, and the replacement of a data file so that it is always either its old
// self or its complete new content, never a part of it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The system calls every access to a data file goes through, one a member and nothing else, each
// failing as the system does (-1, errno set): a test substitutes one to make it fail.
struct SystemeFichiers {
  std::function<int(const char* chemin, struct stat& etat)> etatLien;  // lstat(2)
  std::function<int(const char* chemin, struct stat& etat)> etat;      // stat(2)
  // readlink(2)
  std::function<ssize_t(const char* chemin, char* tampon, std::size_t taille)> lireLien;
  std::function<int(const char* chemin, int mode)> acceder;                  // access(2)
  std::function<int(const char* chemin, int drapeaux, mode_t mode)> ouvrir;  // open(2)
  // write(2)
  std::function<ssize_t(int descripteur, const char* octets, std::size_t taille)> ecrire;
  std::function<ssize_t(int descripteur, char* octets, std::size_t taille)> lire;  // read(2)
  std::function<off_t(int descripteur, off_t position, int depuis)> positionner;   // lseek(2)
  std::function<int(int descripteur, struct stat& etat)> etatDescripteur;          // fstat(2)
  std::function<int(int descripteur)> synchroniser;                                // fsync(2)
  std::function<int(int descripteur)> fermer;                                      // close(2)
  std::function<int(int descripteur, mode_t mode)> changerMode;                    // fchmod(2)
  // fchown(2)
  std::function<int(int descripteur, uid_t proprietaire, gid_t groupe)> changerProprietaire;
  std::function<int(const char* ancien, const char* nouveau)> renommer;  // rename(2)
  // renameat2(2) with RENAME_NOREPLACE: EEXIST rather than replace anything
  std::function<int(const char* ancien, const char* nouveau)> renommerSansRemplacer;
  std::function<int(const char* ancien, const char* nouveau)> lier;  // link(2)
  std::function<int(const char* chemin)> supprimer;                  // unlink(2)
  std::function<int(const char* chemin, mode_t mode)> creerDossier;  // mkdir(2)
  std::function<int(const char* chemin)> supprimerDossier;           // rmdir(2)
  std::function<int(int descripteur, int operation)> verrouiller;    // flock(2)
  // getdents64(2)
  std::function<ssize_t(int descripteur, char* tampon, std::size_t taille)> lireEntrees;
};

// The real file system.
const SystemeFichiers& systemeReel();

// `fichier` followed by ".tmp": the one temporary file beside it of every save of `fichier`.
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

// Opens the folder `dossier` to read it, lock it or put it on disk; empty, errno set as open(2)
// sets it, when it cannot be.
DescripteurGarde ouvrirDossier(const std::string& dossier, const SystemeFichiers& systeme);

// Every operation below that can fail returns 0, or the errno of the step that failed, read
// beside the system call that set it.

// What a save writes into the open new file after its content; returns 0 or the reason.
using SuiteDuContenu = std::function<int(int descripteur)>;

// Writes all of `octets`, going on after a write cut short or interrupted; EIO for a write that
// writes nothing.
int ecrireOuEchouer(const SystemeFichiers& systeme, int descripteur, std::string_view octets);

// Hands the bytes [debut, fin) of the open file to `recevoir` a block at a time, stopping early at
// the file's end; `recevoir` returns 0 to go on, or a reason to stop that is returned.
int lireTranche(const SystemeFichiers& systeme, int descripteur, off_t debut, off_t fin,
                const std::function<int(std::string_view bloc)>& recevoir);

// Gives the new file or folder the owner, group and permissions of `ancien`, as far as the user
// and the file system allow: their refusals are no failure.
int garderAttributs(const SystemeFichiers& systeme, int descripteur, const struct stat& ancien);

// Puts the folder on disk as far as it can: once what it holds is made, a failure here is none of
// the making (as SQLite treats a folder's sync).
void synchroniserDossier(const std::string& dossier, const SystemeFichiers& systeme);

// `chemin` without its final slashes ("/" stays): the same thing, named as it is shown, and as
// lstat must see it to tell a link from the folder it leads to (a name ending in a slash is
// followed).
std::string sansBarresFinales(std::string chemin);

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

// The checks a save makes before it writes, which boutique-verif makes too: follows `chemin`'s
// links into `cible`, and refuses a file the user may not write, anything but a regular file
// (EISDIR for a folder, EINVAL for a device, a pipe or a socket), a folder the user may not read,
// write and enter or that is missing (ENOENT), and a chain of links too long (ELOOP).
int preparerRemplacement(const std::string& chemin, const SystemeFichiers& systeme,
                         CibleDuRemplacement& cible);

// Replaces `chemin` by `contenu` and what `suite` writes, so that it is always its old self or its
// whole new content: refused as preparerRemplacement refuses; a link's target replaced in its own
// folder; permissions, owner and group kept as far as the user may; the content on disk before the
// rename, the folder after it if it can be. Past the size limit a write is EFBIG, not the
// program's end. On failure the target is as it was, and no temporary file remains.
int remplacerFichier(const std::string& chemin, std::string_view contenu,
                     const SystemeFichiers& systeme, const SuiteDuContenu& suite = {});
