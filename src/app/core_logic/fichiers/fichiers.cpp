// Replacement of a data file through a temporary file and a rename.
#include "app/core_logic/fichiers/fichiers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <utility>

#include "app/core_logic/console/signaux_ignores.hpp"

namespace {

// As many links in a row as the system itself follows before giving up with ELOOP.
constexpr int kLiensSuivisAuPlus = 40;

// Follows `chemin` from link to link until it names no link, and leaves in `etat` what it names;
// `existe` false when nothing is there yet.
int suivreLiens(const SystemeFichiers& systeme, std::string& chemin, struct stat& etat,
                bool& existe) {
  for (int liens = 0;; ++liens) {
    if (systeme.etatLien(chemin.c_str(), etat) != 0) {
      existe = false;
      return errno == ENOENT ? 0 : errno;  // a folder that is missing too fails at its opening
    }
    if (!S_ISLNK(etat.st_mode)) {
      existe = true;
      return 0;
    }
    if (liens == kLiensSuivisAuPlus) {
      return ELOOP;
    }
    char texte[PATH_MAX];
    const ssize_t longueur = systeme.lireLien(chemin.c_str(), texte, sizeof texte);
    if (longueur < 0) {
      return errno;
    }
    if (static_cast<std::size_t>(longueur) == sizeof texte) {
      return ENAMETOOLONG;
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

// Writes `contenu` and what `suite` writes into a new file `temporaire` and puts it on disk;
// `ancien` is what it replaces, or null. On failure `temporaire` is removed.
int ecrireTemporaire(const SystemeFichiers& systeme, const std::string& temporaire,
                     const struct stat* ancien, std::string_view contenu,
                     const SuiteDuContenu& suite) {
  // What a killed save left under this name is removed, never opened: it may since have become
  // a link or another user's file, and a save writes only into a file it has just created.
  if (systeme.supprimer(temporaire.c_str()) != 0 && errno != ENOENT) {
    return errno;
  }
  const mode_t mode = ancien == nullptr ? 0666 : ancien->st_mode & 0777;
  const int descripteur = systeme.ouvrir(
      temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (descripteur < 0) {
    return errno;
  }
  int erreur = ancien == nullptr ? 0 : garderAttributs(systeme, descripteur, *ancien);
  if (erreur == 0) {
    erreur = ecrireOuEchouer(systeme, descripteur, contenu);
  }
  if (erreur == 0 && suite) {
    erreur = suite(descripteur);
  }
  if (erreur == 0 && systeme.synchroniser(descripteur) != 0) {
    erreur = errno;
  }
  // Closed after a failure too, so that no descriptor outlives the attempt.
  if (systeme.fermer(descripteur) != 0 && erreur == 0) {
    erreur = errno;
  }
  if (erreur != 0) {
    systeme.supprimer(temporaire.c_str());
  }
  return erreur;
}

// Renames `temporaire` over `cible` and puts their folder `dossier` on disk; on a failed rename
// `temporaire` is removed.
int installer(const SystemeFichiers& systeme, int dossier, const std::string& temporaire,
              const std::string& cible) {
  if (systeme.renommer(temporaire.c_str(), cible.c_str()) != 0) {
    const int erreur = errno;
    systeme.supprimer(temporaire.c_str());
    return erreur;
  }
  // Until the folder is on disk a crash may bring the old file back, but the file is replaced:
  // a failure here is no failure of the save, as SQLite treats a folder's sync.
  systeme.synchroniser(dossier);
  return 0;
}

}  // namespace

const SystemeFichiers& systemeReel() {
  static const SystemeFichiers systeme{
      .etatLien = [](const char* chemin, struct stat& etat) { return ::lstat(chemin, &etat); },
      .etat = [](const char* chemin, struct stat& etat) { return ::stat(chemin, &etat); },
      .lireLien = ::readlink,
      .acceder = ::access,
      .ouvrir = [](const char* chemin, int drapeaux,
                   mode_t mode) { return ::open(chemin, drapeaux, mode); },
      .ecrire = ::write,
      .lire = ::read,
      .positionner = ::lseek,
      .etatDescripteur = [](int descripteur,
                            struct stat& etat) { return ::fstat(descripteur, &etat); },
      .synchroniser = ::fsync,
      .fermer = ::close,
      .changerMode = ::fchmod,
      .changerProprietaire = ::fchown,
      .renommer = ::rename,
      .renommerSansRemplacer =
          [](const char* ancien, const char* nouveau) {
            return ::renameat2(AT_FDCWD, ancien, AT_FDCWD, nouveau, RENAME_NOREPLACE);
          },
      .lier = ::link,
      .supprimer = ::unlink,
      .creerDossier = ::mkdir,
      .supprimerDossier = ::rmdir,
      .verrouiller = ::flock,
      .lireEntrees = [](int descripteur, char* tampon,
                        std::size_t taille) { return ::getdents64(descripteur, tampon, taille); },
  };
  return systeme;
}

int ecrireOuEchouer(const SystemeFichiers& systeme, int descripteur, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t ecrits = systeme.ecrire(descripteur, octets.data(), octets.size());
    if (ecrits < 0 && errno == EINTR) {
      continue;
    }
    if (ecrits <= 0) {
      return ecrits == 0 ? EIO : errno;
    }
    octets.remove_prefix(static_cast<std::size_t>(ecrits));
  }
  return 0;
}

int lireTranche(const SystemeFichiers& systeme, int descripteur, off_t debut, off_t fin,
                const std::function<int(std::string_view bloc)>& recevoir) {
  if (systeme.positionner(descripteur, debut, SEEK_SET) != debut) {
    return errno;
  }
  char bloc[8192];
  for (off_t position = debut; position < fin;) {
    const auto voulus = static_cast<std::size_t>(std::min<off_t>(fin - position, sizeof bloc));
    const ssize_t lus = systeme.lire(descripteur, bloc, voulus);
    if (lus < 0 && errno == EINTR) {
      continue;
    }
    if (lus <= 0) {
      return lus == 0 ? 0 : errno;
    }
    if (const int erreur = recevoir(std::string_view(bloc, static_cast<std::size_t>(lus)));
        erreur != 0) {
      return erreur;
    }
    position += lus;
  }
  return 0;
}

DescripteurGarde ouvrirDossier(const std::string& dossier, const SystemeFichiers& systeme) {
  return {systeme.ouvrir(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0), systeme};
}

void synchroniserDossier(const std::string& dossier, const SystemeFichiers& systeme) {
  if (const DescripteurGarde ouvert = ouvrirDossier(dossier, systeme); ouvert.descripteur() >= 0) {
    systeme.synchroniser(ouvert.descripteur());
  }
}

std::string sansBarresFinales(std::string chemin) {
  while (chemin.size() > 1 && chemin.back() == '/') {
    chemin.pop_back();
  }
  return chemin;
}

std::string dossierDe(std::string chemin) {
  chemin = sansBarresFinales(std::move(chemin));
  const std::size_t barre = chemin.rfind('/');
  if (barre == std::string::npos) {
    return ".";
  }
  return barre == 0 ? "/" : chemin.substr(0, barre);
}

std::string cheminTemporaire(const std::string& fichier) {
  return fichier + ".tmp";
}

int garderAttributs(const SystemeFichiers& systeme, int descripteur, const struct stat& ancien) {
  // Owner and group first: changing them clears the set-user-ID and set-group-ID bits, which
  // the permissions then restore. Only root may give a file away; a user may still give it a
  // group they belong to. Otherwise the file is the user's, as any file the user writes.
  if (systeme.changerProprietaire(descripteur, ancien.st_uid, ancien.st_gid) != 0) {
    systeme.changerProprietaire(descripteur, static_cast<uid_t>(-1), ancien.st_gid);
  }
  if (systeme.changerMode(descripteur, ancien.st_mode & 07777) == 0) {
    return 0;
  }
  // A file system without Unix permissions (FAT, some network shares) refuses to change them;
  // the file then has what that file system gives every file.
  return errno == EPERM || errno == ENOSYS || errno == ENOTSUP ? 0 : errno;
}

int preparerRemplacement(const std::string& chemin, const SystemeFichiers& systeme,
                         CibleDuRemplacement& cible) {
  cible.chemin = chemin;
  if (const int erreur = suivreLiens(systeme, cible.chemin, cible.etat, cible.existe);
      erreur != 0) {
    return erreur;
  }
  if (cible.existe && !S_ISREG(cible.etat.st_mode)) {
    return S_ISDIR(cible.etat.st_mode) ? EISDIR : EINVAL;
  }
  // A file its owner made read-only is refused, as opening it for writing would be.
  if (cible.existe && systeme.acceder(cible.chemin.c_str(), W_OK) != 0) {
    return errno;
  }
  // The folder is opened to be put on disk, and the temporary file is made in it.
  return systeme.acceder(dossierDe(cible.chemin).c_str(), R_OK | W_OK | X_OK) == 0 ? 0 : errno;
}

int remplacerFichier(const std::string& chemin, std::string_view contenu,
                     const SystemeFichiers& systeme, const SuiteDuContenu& suite) {
  const SignauxIgnores sansSignal{SIGXFSZ};
  CibleDuRemplacement trouvee;
  if (const int erreur = preparerRemplacement(chemin, systeme, trouvee); erreur != 0) {
    return erreur;
  }
  const std::string& cible = trouvee.chemin;
  // Opened first: a folder that cannot be put on disk fails the save before anything changes.
  const DescripteurGarde dossier = ouvrirDossier(dossierDe(cible), systeme);
  if (dossier.descripteur() < 0) {
    return errno;
  }
  const std::string temporaire = cheminTemporaire(cible);
  int erreur = ecrireTemporaire(systeme, temporaire, trouvee.existe ? &trouvee.etat : nullptr,
                                contenu, suite);
  if (erreur == 0) {
    erreur = installer(systeme, dossier.descripteur(), temporaire, cible);
  }
  return erreur;
}
