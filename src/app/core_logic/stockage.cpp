// Saving a file of the shop: the flush, the refusals, the replacement.
#include "app/core_logic/stockage.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "app/core_logic/console.hpp"

namespace {

// Whether the file that holds the rest is as it was when the rest was found: a file changed in
// place may have moved its bytes, and the offset then points anywhere.
bool resteIntact(const ResteDuFichier& reste, const SystemeFichiers& systeme) {
  if (reste.debut < 0) {
    return true;
  }
  struct stat etat {};
  return systeme.etatDescripteur(reste.fichier.descripteur(), etat) == 0 &&
         etat.st_size == reste.taille && etat.st_mtim.tv_sec == reste.modification.tv_sec &&
         etat.st_mtim.tv_nsec == reste.modification.tv_nsec;
}

}  // namespace

bool sauvegarderFichier(const std::string& chemin, std::string_view contenu,
                        const ResteDuFichier& reste, const SystemeFichiers& systeme) {
  viderSortieAvantSauvegarde();
  if (reste.raisonIllisible != 0) {
    errno = reste.raisonIllisible;  // the file is there, but its records are not known
    return false;
  }
  if (!resteIntact(reste, systeme)) {
    errno = ESTALE;
    return false;
  }
  return remplacerFichier(chemin, contenu, systeme, reste.aCopier());
}
