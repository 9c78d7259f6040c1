// Whole-file reading, and replacement of a data file through a temporary file and a rename.
#include "app/core_logic/fichiers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/core_logic/console.hpp"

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

}  // namespace

LecteurChamps::LecteurChamps(const std::string& texte) : texte_(texte) {}

void LecteurChamps::sauterBlancs() {
  while (position_ < texte_.size() &&
         std::isspace(static_cast<unsigned char>(texte_[position_])) != 0) {
    ++position_;
  }
}

bool LecteurChamps::entier(int& valeur) {
  sauterBlancs();
  const std::size_t pris = analyserEntier(texte_.c_str() + position_, valeur);
  position_ += pris;
  return pris > 0;
}

bool LecteurChamps::reel(float& valeur) {
  sauterBlancs();
  const std::size_t pris = analyserFlottant(texte_.c_str() + position_, valeur);
  position_ += pris;
  return pris > 0;
}

bool LecteurChamps::mot(std::string& valeur) {
  sauterBlancs();
  const std::size_t debut = position_;
  while (position_ < texte_.size() &&
         std::isspace(static_cast<unsigned char>(texte_[position_])) == 0) {
    ++position_;
  }
  valeur.assign(texte_, debut, position_ - debut);
  return position_ > debut;
}

const SystemeFichiers& systemeReel() {
  static const SystemeFichiers systeme{creerTemporaireReel, ::write, fermerReel, ::rename,
                                       ::unlink};
  return systeme;
}

bool remplacerFichier(const std::string& chemin, std::string_view contenu,
                      const SystemeFichiers& systeme) {
  std::string temporaire;
  const int descripteur = systeme.creerTemporaire(chemin, temporaire);
  if (descripteur < 0) {
    return false;
  }
  bool reussi = toutEcrire(systeme, descripteur, contenu);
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

bool lireFichier(const std::string& chemin, std::string& contenu) {
  std::FILE* fichier = std::fopen(chemin.c_str(), "r");
  if (fichier == nullptr) {
    return false;
  }
  contenu.clear();
  char morceau[4096];
  std::size_t lus = 0;
  while ((lus = std::fread(morceau, 1, sizeof morceau, fichier)) > 0) {
    contenu.append(morceau, lus);
  }
  std::fclose(fichier);
  return true;
}
