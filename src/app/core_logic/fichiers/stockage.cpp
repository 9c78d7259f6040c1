// Saving a file of the shop: the flush, the refusals, the replacement.
#include "app/core_logic/fichiers/stockage.hpp"

#include <cerrno>

#include "app/core_logic/console/console.hpp"

bool sauvegarderFichier(const std::string& chemin, std::string_view contenu, ResteDuFichier* reste,
                        const SystemeFichiers& systeme) {
  viderSortieAvantSauvegarde();
  if (reste == nullptr) {
    return remplacerFichier(chemin, contenu, systeme);
  }
  if (reste->refus() != 0) {
    errno = reste->refus();
    return false;
  }
  return remplacerFichier(chemin, contenu, systeme,
                          [&](int descripteur) { return reste->ecrireDans(descripteur, systeme); });
}

bool sauvegardeReessayable(const ResteDuFichier& reste) {
  return reste.refus() == 0;
}
