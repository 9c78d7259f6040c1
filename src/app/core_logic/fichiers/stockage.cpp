// Saving a file of the shop: the flush, the refusals, the replacement.
#include "app/core_logic/fichiers/stockage.hpp"

#include "app/core_logic/console/console.hpp"

int sauvegarderFichier(const std::string& chemin, std::string_view contenu, ResteDuFichier* reste,
                       const SystemeFichiers& systeme) {
  viderSortieAvantSauvegarde();
  if (reste == nullptr) {
    return remplacerFichier(chemin, contenu, systeme);
  }
  if (reste->refus() != 0) {
    return reste->refus();
  }
  return remplacerFichier(chemin, contenu, systeme,
                          [&](int descripteur) { return reste->ecrireDans(descripteur, systeme); });
}

bool sauvegardeReessayable(const ResteDuFichier& reste) {
  return reste.refus() == 0;
}
