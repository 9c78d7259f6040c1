// Replacement of a data file through a temporary file and a rename.
#include "app/core_logic/fichiers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

mode_t modePourCible(const std::string& cible) {
  struct stat etat {};
  if (::stat(cible.c_str(), &etat) == 0) {
    return etat.st_mode & 07777;
  }
  const mode_t masque = ::umask(0);
  ::umask(masque);
  return 0666 & ~masque;
}

int creerTemporaireReel(const std::string& cible, std::string& cheminTemporaire) {
  // A file its owner made read-only is refused, as opening it for writing would be.
  if (::access(cible.c_str(), F_OK) == 0 && ::access(cible.c_str(), W_OK) != 0) {
    return -1;
  }
  std::string modele = cible + ".XXXXXX";
  const int descripteur = ::mkstemp(modele.data());
  if (descripteur < 0) {
    return -1;
  }
  cheminTemporaire = modele;
  if (::fchmod(descripteur, modePourCible(cible)) != 0) {
    const int raison = errno;
    ::close(descripteur);
    ::unlink(modele.c_str());
    errno = raison;
    return -1;
  }
  return descripteur;
}

int fermerReel(int descripteur) {
  if (::fsync(descripteur) != 0) {
    const int raison = errno;
    ::close(descripteur);
    errno = raison;
    return -1;
  }
  return ::close(descripteur);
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
  const int lecture = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (lecture < 0) {
    return false;
  }
  char bloc[8192];
  bool reussi = true;
  for (off_t position = debut;;) {
    const ssize_t lus = ::pread(lecture, bloc, sizeof bloc, position);
    if (lus < 0 && errno == EINTR) {
      continue;
    }
    if (lus <= 0) {
      reussi = lus == 0;
      break;
    }
    if (!toutEcrire(systeme, descripteur, std::string_view(bloc, static_cast<std::size_t>(lus)))) {
      reussi = false;
      break;
    }
    position += lus;
  }
  const int raison = errno;
  ::close(lecture);
  errno = raison;
  return reussi;
}

}  // namespace

const SystemeFichiers& systemeReel() {
  static const SystemeFichiers systeme{creerTemporaireReel, ::write, fermerReel, ::rename,
                                       ::unlink};
  return systeme;
}

bool remplacerFichier(const std::string& chemin, std::string_view contenu,
                      const SystemeFichiers& systeme, off_t debutReste) {
  std::string temporaire;
  const int descripteur = systeme.creerTemporaire(chemin, temporaire);
  if (descripteur < 0) {
    return false;
  }
  bool reussi = toutEcrire(systeme, descripteur, contenu) &&
                (debutReste < 0 || copierReste(systeme, descripteur, chemin, debutReste));
  int raison = errno;
  // Closed even after a failed write, so that no descriptor outlives the attempt.
  if (systeme.fermer(descripteur) != 0 && reussi) {
    reussi = false;
    raison = errno;
  }
  if (reussi && systeme.renommer(temporaire.c_str(), chemin.c_str()) == 0) {
    return true;
  }
  if (reussi) {
    raison = errno;
  }
  systeme.supprimer(temporaire.c_str());
  errno = raison;
  return false;
}
