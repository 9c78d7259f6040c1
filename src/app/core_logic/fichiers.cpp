// Replacement of a data file through a temporary file and a rename.
#include "app/core_logic/fichiers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <utility>

namespace {

// As many links in a row as the system itself follows before giving up with ELOOP.
constexpr int kLiensSuivisAuPlus = 40;

// The folder that holds `chemin`, as a path naming it.
std::string dossierDe(const std::string& chemin) {
  const std::size_t barre = chemin.rfind('/');
  if (barre == std::string::npos) {
    return ".";
  }
  return barre == 0 ? "/" : chemin.substr(0, barre);
}

// Follows `chemin` from link to link until what it names is not a link, and leaves in `etat`
// what that is; `chemin` then names it. `existe` is false when `chemin` itself names nothing (a
// new file); a link that leads nowhere fails with ENOENT. False with errno set on failure.
bool suivreLiens(const SystemeFichiers& systeme, std::string& chemin, struct stat& etat,
                 bool& existe) {
  for (int liens = 0;; ++liens) {
    if (systeme.etatLien(chemin.c_str(), etat) != 0) {
      existe = false;
      return liens == 0 && errno == ENOENT;
    }
    if (!S_ISLNK(etat.st_mode)) {
      existe = true;
      return true;
    }
    if (liens == kLiensSuivisAuPlus) {
      errno = ELOOP;
      return false;
    }
    char texte[PATH_MAX];
    const ssize_t longueur = systeme.lireLien(chemin.c_str(), texte, sizeof texte);
    if (longueur < 0) {
      return false;
    }
    if (static_cast<std::size_t>(longueur) == sizeof texte) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string suivant(texte, static_cast<std::size_t>(longueur));
    // A relative link is read from the folder that holds it, as the system reads it.
    const std::size_t barre = chemin.rfind('/');
    if (!suivant.starts_with('/') && barre != std::string::npos) {
      suivant.insert(0, chemin, 0, barre + 1);
    }
    chemin = std::move(suivant);
  }
}

// Gives the new file `descripteur` the owner, the group and the permissions of `ancien`, as far
// as the user and the file system allow. False with errno set on a failure that is not one of
// those refusals.
bool garderAttributs(const SystemeFichiers& systeme, int descripteur, const struct stat& ancien) {
  // Owner and group first: changing them clears the set-user-ID and set-group-ID bits, which
  // the permissions then restore. Only root may give a file away; a user may still give it a
  // group they belong to. Otherwise the file is the user's, as any file the user writes.
  if (systeme.changerProprietaire(descripteur, ancien.st_uid, ancien.st_gid) != 0) {
    systeme.changerProprietaire(descripteur, static_cast<uid_t>(-1), ancien.st_gid);
  }
  // A file system without Unix permissions (FAT, some network shares) refuses to change them;
  // the file then has what that file system gives every file.
  return systeme.changerMode(descripteur, ancien.st_mode & 07777) == 0 || errno == EPERM ||
         errno == ENOSYS || errno == ENOTSUP;
}

bool toutEcrire(const SystemeFichiers& systeme, int descripteur, std::string_view contenu) {
  while (!contenu.empty()) {
    const ssize_t ecrits = systeme.ecrire(descripteur, contenu.data(), contenu.size());
    if (ecrits < 0 && errno == EINTR) {
      continue;
    }
    if (ecrits <= 0) {
      if (ecrits == 0) {
        errno = EIO;
      }
      return false;
    }
    contenu.remove_prefix(static_cast<std::size_t>(ecrits));
  }
  return true;
}

// Appends the bytes of `source` from offset `debut` to its end, a block at a time.
bool copierReste(const SystemeFichiers& systeme, int descripteur, const std::string& source,
                 off_t debut) {
  const int lecture = systeme.ouvrir(source.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (lecture < 0) {
    return false;
  }
  bool reussi = systeme.positionner(lecture, debut, SEEK_SET) == debut;
  char bloc[8192];
  while (reussi) {
    const ssize_t lus = systeme.lire(lecture, bloc, sizeof bloc);
    if (lus < 0 && errno == EINTR) {
      continue;
    }
    if (lus <= 0) {
      reussi = lus == 0;
      break;
    }
    reussi =
        toutEcrire(systeme, descripteur, std::string_view(bloc, static_cast<std::size_t>(lus)));
  }
  const int raison = errno;
  systeme.fermer(lecture);
  errno = raison;
  return reussi;
}

// Writes `contenu` into a new file `temporaire`, then the bytes of `cible` from debutReste on
// when it is not -1, and puts it on disk; `ancien` is what the file replaces, or null for a new
// file. False with errno set on failure, `temporaire` then removed.
bool ecrireTemporaire(const SystemeFichiers& systeme, const std::string& temporaire,
                      const struct stat* ancien, std::string_view contenu, const std::string& cible,
                      off_t debutReste) {
  // What a killed save left under this name is removed, never opened: it may since have become
  // a link or another user's file, and a save writes only into a file it has just created.
  if (systeme.supprimer(temporaire.c_str()) != 0 && errno != ENOENT) {
    return false;
  }
  const mode_t mode = ancien == nullptr ? 0666 : ancien->st_mode & 0777;
  const int descripteur = systeme.ouvrir(
      temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (descripteur < 0) {
    return false;
  }
  bool reussi = (ancien == nullptr || garderAttributs(systeme, descripteur, *ancien)) &&
                toutEcrire(systeme, descripteur, contenu) &&
                (debutReste < 0 || copierReste(systeme, descripteur, cible, debutReste)) &&
                systeme.synchroniser(descripteur) == 0;
  int raison = errno;
  // Closed after a failure too, so that no descriptor outlives the attempt.
  if (systeme.fermer(descripteur) != 0 && reussi) {
    reussi = false;
    raison = errno;
  }
  if (!reussi) {
    systeme.supprimer(temporaire.c_str());
  }
  errno = raison;
  return reussi;
}

// Renames the written `temporaire` over `cible` and puts `dossier`, the folder holding both, on
// disk. False with errno set on failure; `temporaire` is removed when the rename failed.
bool installer(const SystemeFichiers& systeme, int dossier, const std::string& temporaire,
               const std::string& cible) {
  if (systeme.renommer(temporaire.c_str(), cible.c_str()) != 0) {
    const int raison = errno;
    systeme.supprimer(temporaire.c_str());
    errno = raison;
    return false;
  }
  // Until the folder is on disk a crash may bring the old file back; a file system that cannot
  // put a folder on disk says EINVAL, and there the rename is as durable as it can be made.
  return systeme.synchroniser(dossier) == 0 || errno == EINVAL;
}

// For its lifetime a write past the file-size limit fails with EFBIG instead of ending the
// program; afterwards the signal has back the disposition it had.
class SansSignalDeTaille {
 public:
  SansSignalDeTaille() {
    struct sigaction ignorer {};
    ignorer.sa_handler = SIG_IGN;
    sigemptyset(&ignorer.sa_mask);
    actif_ = ::sigaction(SIGXFSZ, &ignorer, &ancienne_) == 0;
  }
  ~SansSignalDeTaille() {
    if (actif_) {
      const int raison = errno;
      ::sigaction(SIGXFSZ, &ancienne_, nullptr);
      errno = raison;
    }
  }
  SansSignalDeTaille(const SansSignalDeTaille&) = delete;
  SansSignalDeTaille& operator=(const SansSignalDeTaille&) = delete;

 private:
  struct sigaction ancienne_ {};
  bool actif_ = false;
};

}  // namespace

const SystemeFichiers& systemeReel() {
  static const SystemeFichiers systeme{
      .etatLien = [](const char* chemin, struct stat& etat) { return ::lstat(chemin, &etat); },
      .lireLien = ::readlink,
      .acceder = ::access,
      .ouvrir = [](const char* chemin, int drapeaux,
                   mode_t mode) { return ::open(chemin, drapeaux, mode); },
      .ecrire = ::write,
      .lire = ::read,
      .positionner = ::lseek,
      .synchroniser = ::fsync,
      .fermer = ::close,
      .changerMode = ::fchmod,
      .changerProprietaire = ::fchown,
      .renommer = ::rename,
      .supprimer = ::unlink,
      .creerDossier = ::mkdir,
      .supprimerDossier = ::rmdir,
  };
  return systeme;
}

std::string cheminTemporaire(const std::string& fichier) {
  return fichier + ".tmp";
}

bool remplacerFichier(const std::string& chemin, std::string_view contenu,
                      const SystemeFichiers& systeme, off_t debutReste) {
  const SansSignalDeTaille sansSignal;
  std::string cible = chemin;
  struct stat etat {};
  bool existe = false;
  if (!suivreLiens(systeme, cible, etat, existe)) {
    return false;
  }
  if (existe && !S_ISREG(etat.st_mode)) {
    errno = S_ISDIR(etat.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  // A file its owner made read-only is refused, as opening it for writing would be.
  if (existe && systeme.acceder(cible.c_str(), W_OK) != 0) {
    return false;
  }
  // Opened first: a folder that cannot be put on disk fails the save before anything changes.
  const int dossier =
      systeme.ouvrir(dossierDe(cible).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dossier < 0) {
    return false;
  }
  const std::string temporaire = cheminTemporaire(cible);
  const bool reussi = ecrireTemporaire(systeme, temporaire, existe ? &etat : nullptr, contenu,
                                       cible, existe ? debutReste : -1) &&
                      installer(systeme, dossier, temporaire, cible);
  const int raison = errno;
  systeme.fermer(dossier);
  errno = raison;
  return reussi;
}
