// Saving a file of the shop: the flush, the refusals, the replacement.
#include "app/core_logic/fichiers/stockage.hpp"

#include <sys/file.h>

#include <cerrno>
#include <utility>

#include "app/core_logic/console/console.hpp"

int sauvegarderFichier(const std::string& chemin, std::string_view contenu, ResteDuFichier* reste,
                       const SystemeFichiers& systeme) {
  viderSortieAvantSauvegarde();
  if (reste == nullptr) {
    return remplacerFichier(chemin, contenu, systeme);
  }
  // Checked before anything is written, since ecrireDans requires refus() == 0.
  if (reste->refus() != 0) {
    return reste->refus();
  }
  // The rest follows `contenu` into the new file; if its bytes have changed, ecrireDans returns
  // ESTALE and later saves stop at the check above.
  return remplacerFichier(chemin, contenu, systeme,
                          [&](int descripteur) { return reste->ecrireDans(descripteur, systeme); });
}

bool sauvegardeReessayable(const ResteDuFichier& reste) {
  return reste.refus() == 0;
}

int verrouillerSession(const std::string& dossier, const SystemeFichiers& systeme,
                       DescripteurGarde& verrou) {
  DescripteurGarde garde = ouvrirDossier(dossier, systeme);
  if (garde.descripteur() < 0) {
    return 0;
  }
  // LOCK_NB fails at once rather than wait for the other session. The lock lasts while the
  // descriptor moved into `verrou` stays open.
  if (systeme.verrouiller(garde.descripteur(), LOCK_EX | LOCK_NB) == 0) {
    verrou = std::move(garde);
    return 0;
  }
  // errno is read before `garde` closes the folder on return.
  return errno == EWOULDBLOCK ? EWOULDBLOCK : 0;
}
