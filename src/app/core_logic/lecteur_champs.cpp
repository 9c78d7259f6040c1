// A data file's fields, read from a block-buffered stream of the file.
#include "app/core_logic/lecteur_champs.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "app/core_logic/lecture_nombres.hpp"

// Reads a data file field by field through a single stream that fills tampon_ from the open
// descriptor, so successive calls carry on where the last one stopped. The field methods reduce
// each conversion to success or failure. confierA hands the descriptor over to a ResteDuFichier,
// after which ouvert() is false and the destructor closes nothing.
LecteurChamps::LecteurChamps(const char* chemin, const SystemeFichiers& systeme)
    : systeme_(systeme),
      descripteur_(systeme.ouvrir(chemin, O_RDONLY | O_CLOEXEC, 0)),
      tampon_{},
      flux_(descripteur_, tampon_, nullptr, systeme.lire) {}

LecteurChamps::~LecteurChamps() {
  if (ouvert()) {
    systeme_.fermer(descripteur_);
  }
}

bool LecteurChamps::entier(int& valeur) {
  return convertirEntier(flux_, valeur) == Conversion::reussie;
}

bool LecteurChamps::reel(float& valeur) {
  return convertirFlottant(flux_, valeur) == Conversion::reussie;
}

bool LecteurChamps::mot(std::string& valeur, std::size_t tailleMax) {
  return convertirMot(flux_, valeur, tailleMax);
}

bool LecteurChamps::prochainNonBlanc(off_t& debut) {
  if (!sauterBlancs(flux_)) {
    return false;
  }
  debut = flux_.position();
  return true;
}

void LecteurChamps::confierA(ResteDuFichier& reste) {
  struct stat etat {};
  // The state is taken before the handover: when that fails, only raisonIllisible is set and the
  // descriptor stays here for the destructor to close.
  if (systeme_.etatDescripteur(descripteur_, etat) != 0) {
    reste.raisonIllisible = errno;
    return;
  }
  reste.taille = etat.st_size;
  reste.modification = etat.st_mtim;
  reste.fichier = DescripteurGarde(descripteur_, systeme_);
  descripteur_ = -1;
}

void LecteurChamps::sauterMarqueOrdreOctets() {
  flux_.prendreSiPresent("\xEF\xBB\xBF");
}
