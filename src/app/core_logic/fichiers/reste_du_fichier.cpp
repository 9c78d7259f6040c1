// A table file's rest: in memory when small, else in the loaded file, checked as it is copied.
#include "app/core_logic/fichiers/reste_du_fichier.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <numeric>
#include <string_view>
#include <utility>

namespace {

// The largest rest held in memory. A real shop's files are a few kilobytes: a rest of this size
// costs less than the console's output buffer. A larger one (a file padded or damaged past
// recognition, of any size) stays in the loaded file, so that no file makes the program grow.
constexpr off_t kResteEnMemoireAuPlus = off_t{64} * 1024;

// The 64-bit FNV-1a checksum of a run of bytes given in blocks: any change of a byte changes it,
// whatever the blocks.
class Somme {
 public:
  void ajouter(std::string_view bloc) {
    valeur_ =
        std::accumulate(bloc.begin(), bloc.end(), valeur_, [](std::uint64_t somme, char octet) {
          return (somme ^ static_cast<unsigned char>(octet)) * 0x100000001B3U;
        });
  }
  std::uint64_t valeur() const {
    return valeur_;
  }

 private:
  std::uint64_t valeur_ = 0xCBF29CE484222325U;
};

}  // namespace

ResteDuFichier ResteDuFichier::refuse(int raison) {
  ResteDuFichier reste;
  reste.refus_ = raison;
  return reste;
}

ResteDuFichier ResteDuFichier::garder(DescripteurGarde fichier, off_t debut,
                                      const SystemeFichiers& systeme) {
  struct stat etat {};
  if (systeme.etatDescripteur(fichier.descripteur(), etat) != 0) {
    return refuse(errno);
  }
  // A device or a pipe may never end: what follows its records cannot be kept.
  if (!S_ISREG(etat.st_mode)) {
    return refuse(EINVAL);
  }
  ResteDuFichier reste;
  const bool enMemoire = etat.st_size - debut <= kResteEnMemoireAuPlus;
  Somme somme;
  off_t longueur = 0;
  // Read up to the size found now: a file that grows meanwhile is kept as it was then.
  const int erreur =
      lireTranche(systeme, fichier.descripteur(), debut, etat.st_size, [&](std::string_view bloc) {
        if (enMemoire) {
          reste.octets_.append(bloc);
        }
        somme.ajouter(bloc);
        longueur += static_cast<off_t>(bloc.size());
        return 0;
      });
  if (erreur != 0) {
    return refuse(erreur);
  }
  if (!enMemoire) {
    reste.fichier_ = std::move(fichier);
    reste.debut_ = debut;
    reste.longueur_ = longueur;
    reste.somme_ = somme.valeur();
  }
  return reste;
}

int ResteDuFichier::ecrireDans(int destination, const SystemeFichiers& systeme) {
  if (fichier_.descripteur() < 0) {
    return ecrireOuEchouer(systeme, destination, octets_);
  }
  // A file cut short gives fewer bytes, whose checksum differs too.
  Somme somme;
  int erreurEcriture = 0;
  const int erreur = lireTranche(systeme, fichier_.descripteur(), debut_, debut_ + longueur_,
                                 [&](std::string_view bloc) {
                                   somme.ajouter(bloc);
                                   erreurEcriture = ecrireOuEchouer(systeme, destination, bloc);
                                   return erreurEcriture;
                                 });
  // Those bytes are gone from the file, for every later save too: changed, or the loaded file
  // itself lost (a network file system's stale handle, once another client removed it).
  const bool perdus =
      erreur == 0 ? somme.valeur() != somme_ : erreurEcriture == 0 && erreur == ESTALE;
  if (perdus) {
    refus_ = ESTALE;
  }
  return erreur != 0 ? erreur : refus_;
}
