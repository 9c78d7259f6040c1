// What a save keeps of a table's file: the rest as the load found it, held in memory or copied.
#include "app/core_logic/fichiers/reste_du_fichier.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string_view>
#include <utility>

#include "app/core_logic/console/signaux_ignores.hpp"

namespace {

// The largest rest held in memory. A real shop's files are a few kilobytes: a rest of this size
// costs less than the console's output buffer. A larger one (a file padded or damaged past
// recognition, of any size) is copied to disk instead, so that no file makes the program grow.
constexpr off_t kResteEnMemoireAuPlus = off_t{64} * 1024;

// A private copy is readable by its maker alone, as the rest may hold another user's data.
constexpr mode_t kModeCopie = 0600;

// An unnamed file in the folder of `chemin`, which the system removes with its last descriptor;
// -1 with errno set when none can be made. It stays on the file system of the data file, where
// the save will write anyway. Where the file system makes no unnamed files, a named one removed
// at once: the fixed temporary name of the file's saves, which a save removes when it finds it,
// should the program be killed in between.
int ouvrirCopie(const std::string& chemin, const SystemeFichiers& systeme) {
  const int copie =
      systeme.ouvrir(dossierDe(chemin).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kModeCopie);
  if (copie >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) {
    return copie;
  }
  const std::string nom = cheminTemporaire(chemin);
  if (systeme.supprimer(nom.c_str()) != 0 && errno != ENOENT) {
    return -1;
  }
  const int nommee =
      systeme.ouvrir(nom.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kModeCopie);
  if (nommee >= 0) {
    systeme.supprimer(nom.c_str());
  }
  return nommee;
}

// Reads the rest of `source` into memory. False with errno set when a read fails.
bool lireEnMemoire(ResteDuFichier& reste, int source, const SystemeFichiers& systeme) {
  reste.octets.reserve(static_cast<std::size_t>(reste.fin - reste.debut));
  const bool lu = lireTranche(systeme, source, reste.debut, reste.fin, [&](std::string_view bloc) {
    reste.octets.append(bloc);
    return true;
  });
  if (lu) {
    reste.garde = ResteDuFichier::Garde::enMemoire;
  }
  return lu;
}

// Copies the rest of `source` into a private file. False when that cannot be done: with
// `lectureEchouee` set when the fault is the source's (errno set), clear when the copy could not
// be made or written (a full disk, a folder the user may not write, a file-size limit).
bool copier(ResteDuFichier& reste, int source, const std::string& chemin,
            const SystemeFichiers& systeme, bool& lectureEchouee) {
  const SignauxIgnores sansSignal{SIGXFSZ};  // past a file-size limit the write fails instead
  DescripteurGarde copie(ouvrirCopie(chemin, systeme), systeme);
  lectureEchouee = false;
  if (copie.descripteur() < 0) {
    return false;
  }
  bool ecritureEchouee = false;
  const bool copiee =
      lireTranche(systeme, source, reste.debut, reste.fin, [&](std::string_view bloc) {
        ecritureEchouee = !toutEcrire(systeme, copie.descripteur(), bloc);
        return !ecritureEchouee;
      });
  if (!copiee) {
    lectureEchouee = !ecritureEchouee;
    return false;
  }
  reste.fichier = std::move(copie);
  reste.garde = ResteDuFichier::Garde::copie;
  return true;
}

}  // namespace

void garderReste(ResteDuFichier& reste, DescripteurGarde fichier, const std::string& chemin,
                 const SystemeFichiers& systeme) {
  struct stat etat {};
  if (systeme.etatDescripteur(fichier.descripteur(), etat) != 0) {
    reste.raisonIllisible = errno;
    return;
  }
  if (!S_ISREG(etat.st_mode)) {
    reste.garde = ResteDuFichier::Garde::impossible;
    return;
  }
  // A file cut short since its records were read ends where it now ends.
  reste.fin = std::max(etat.st_size, reste.debut);
  bool lectureEchouee = false;
  if (reste.fin - reste.debut <= kResteEnMemoireAuPlus) {
    lectureEchouee = !lireEnMemoire(reste, fichier.descripteur(), systeme);
  } else if (!copier(reste, fichier.descripteur(), chemin, systeme, lectureEchouee) &&
             !lectureEchouee) {
    // Neither in memory nor copied: the file itself keeps the rest, as long as nothing changes it.
    reste.garde = ResteDuFichier::Garde::original;
    reste.modification = etat.st_mtim;
    reste.fichier = std::move(fichier);
  }
  if (lectureEchouee) {
    reste.raisonIllisible = errno;
  }
}

int refusDuReste(const ResteDuFichier& reste, const SystemeFichiers& systeme) {
  if (reste.illisible()) {
    return reste.raisonIllisible;
  }
  if (reste.garde == ResteDuFichier::Garde::impossible) {
    return EINVAL;  // as a save over what is no regular file is refused
  }
  if (reste.garde != ResteDuFichier::Garde::original) {
    return 0;
  }
  struct stat etat {};
  if (systeme.etatDescripteur(reste.fichier.descripteur(), etat) != 0) {
    return errno;
  }
  const bool inchange = etat.st_size == reste.fin &&
                        etat.st_mtim.tv_sec == reste.modification.tv_sec &&
                        etat.st_mtim.tv_nsec == reste.modification.tv_nsec;
  return inchange ? 0 : ESTALE;
}

ResteACopier aCopier(const ResteDuFichier& reste) {
  switch (reste.garde) {
    case ResteDuFichier::Garde::enMemoire:
      return {reste.octets};
    case ResteDuFichier::Garde::copie:
      return {{}, reste.fichier.descripteur(), 0, reste.fin - reste.debut};
    case ResteDuFichier::Garde::original:
      return {{}, reste.fichier.descripteur(), reste.debut, reste.fin};
    default:
      return {};
  }
}
