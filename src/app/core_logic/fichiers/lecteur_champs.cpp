// A data file's fields, read from a block-buffered stream of the file.
#include "app/core_logic/fichiers/lecteur_champs.hpp"

#include <fcntl.h>

#include <cerrno>

#include "app/core_logic/console/console.hpp"
#include "app/core_logic/console/lecture_nombres.hpp"

namespace {

// Leaves the open's errno in `erreur` when it fails.
int ouvrirApresSortie(const char* chemin, const SystemeFichiers& systeme, int& erreur) {
  viderSortie();
  const int descripteur = systeme.ouvrir(chemin, O_RDONLY | O_CLOEXEC, 0);
  erreur = descripteur < 0 ? errno : 0;
  return descripteur;
}

}  // namespace

// Members are initialised in declaration order, and this relies on it: erreurOuverture_ gets its
// default 0 before the open writes into it, and fichier_ holds the descriptor before flux_ asks
// for it. Declared after fichier_, erreurOuverture_ would lose the open's errno.
LecteurChamps::LecteurChamps(const char* chemin, const SystemeFichiers& systeme)
    : fichier_(ouvrirApresSortie(chemin, systeme, erreurOuverture_), systeme),
      tampon_{},
      flux_(fichier_.descripteur(), tampon_, nullptr, systeme.lire) {}

FluxOctets& LecteurChamps::auChamp() {
  position_.finDuFichier = !sauterBlancs(flux_);
  position_.champ = flux_.position();
  return flux_;
}

// A failed field leaves the count alone though champ already points at it: with two entier calls
// on a record "12 abc", champsLus stays 1 and champ is the record's start plus 3.
bool LecteurChamps::compter(bool lu) {
  if (lu) {
    ++position_.champsLus;
  }
  return lu;
}

bool LecteurChamps::entier(int& valeur) {
  return compter(convertirEntier(auChamp(), valeur) == Conversion::reussie);
}

bool LecteurChamps::reel(float& valeur) {
  return compter(convertirFlottant(auChamp(), valeur) == Conversion::reussie);
}

bool LecteurChamps::mot(std::string& valeur, std::size_t tailleMax) {
  return compter(convertirMot(auChamp(), valeur, tailleMax));
}

bool LecteurChamps::prochainNonBlanc(off_t& debut) {
  if (!sauterBlancs(flux_)) {
    return false;
  }
  debut = flux_.position();
  // Not reached at the file's end, where the last record's position stays as it was.
  position_ = {debut, 0, false};
  return true;
}

void LecteurChamps::sauterMarqueOrdreOctets() {
  flux_.prendreSiPresent("\xEF\xBB\xBF");
}
