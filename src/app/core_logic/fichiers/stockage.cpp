// Saving a file of the shop: the flush, the refusals, the replacement.
#include "app/core_logic/fichiers/stockage.hpp"

#include <cerrno>

#include "app/core_logic/console/console.hpp"

bool sauvegarderFichier(const std::string& chemin, std::string_view contenu,
                        const ResteDuFichier& reste, const SystemeFichiers& systeme) {
  viderSortieAvantSauvegarde();
  if (const int refus = refusDuReste(reste, systeme); refus != 0) {
    errno = refus;
    return false;
  }
  return remplacerFichier(chemin, contenu, systeme, aCopier(reste));
}
