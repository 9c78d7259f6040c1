// The file system of the unit tests (see systeme_simule.hpp).
#include "support/systeme_simule.hpp"

#include <algorithm>
#include <cerrno>
#include <iterator>

// Passes file system calls on to the real system while recording them, and lets a test make chosen
// ones fail, cut writes short or fake owners. Each lambda that the constructor installs in
// systeme_ first calls enPanne, which appends a record to appels_ and decides whether the call
// fails. If it does not, the outcome goes through resultat, which completes that same last record.
// Failures, write limit and owners are looked up at call time, so they must be set before the
// calls they concern. ouverts_ remembers the path behind each descriptor, so that calls taking
// only a descriptor can be matched by path.
const char* nomAppel(Appel appel) {
  switch (appel) {
    case Appel::EtatLien:
      return "lstat";
    case Appel::Etat:
      return "stat";
    case Appel::LireLien:
      return "readlink";
    case Appel::Acceder:
      return "access";
    case Appel::Ouvrir:
      return "open";
    case Appel::Ecrire:
      return "write";
    case Appel::Lire:
      return "read";
    case Appel::Positionner:
      return "lseek";
    case Appel::EtatDescripteur:
      return "fstat";
    case Appel::Synchroniser:
      return "fsync";
    case Appel::Fermer:
      return "close";
    case Appel::ChangerMode:
      return "fchmod";
    case Appel::ChangerProprietaire:
      return "fchown";
    case Appel::Renommer:
      return "rename";
    case Appel::RenommerSansRemplacer:
      return "renameat2";
    case Appel::Lier:
      return "link";
    case Appel::Supprimer:
      return "unlink";
    case Appel::CreerDossier:
      return "mkdir";
    case Appel::SupprimerDossier:
      return "rmdir";
    case Appel::Verrouiller:
      return "flock";
    case Appel::LireEntrees:
      return "getdents64";
  }
  return "";
}

// The lambdas capture this, so systeme_ and any copy of it work only while this object lives at
// the same address.
SystemeSimule::SystemeSimule() {
  const SystemeFichiers& reel = systemeReel();
  systeme_.etatLien = [this, &reel](const char* chemin, struct stat& etat) {
    if (enPanne(Appel::EtatLien, chemin)) {
      return -1;
    }
    const int fait = reel.etatLien(chemin, etat);
    // Only a successful lstat is altered, and only when the path is spelled exactly as it was
    // given to simulerProprietaire; stat and fstat still report the real owner.
    const auto simule = proprietaires_.find(chemin);
    if (fait == 0 && simule != proprietaires_.end()) {
      etat.st_uid = simule->second.first;
      etat.st_gid = simule->second.second;
    }
    return resultat(fait);
  };
  systeme_.etat = [this, &reel](const char* chemin, struct stat& etat) {
    if (enPanne(Appel::Etat, chemin)) {
      return -1;
    }
    return resultat(reel.etat(chemin, etat));
  };
  systeme_.lireLien = [this, &reel](const char* chemin, char* tampon, std::size_t taille) {
    if (enPanne(Appel::LireLien, chemin)) {
      // Typed as ssize_t because a lambda without a declared return type needs the same type from
      // both its returns.
      return ssize_t{-1};
    }
    return resultat(reel.lireLien(chemin, tampon, taille));
  };
  systeme_.acceder = [this, &reel](const char* chemin, int mode) {
    if (enPanne(Appel::Acceder, chemin, "", mode)) {
      return -1;
    }
    return resultat(reel.acceder(chemin, mode));
  };
  systeme_.ouvrir = [this, &reel](const char* chemin, int drapeaux, mode_t mode) {
    if (enPanne(Appel::Ouvrir, chemin, "", drapeaux, mode)) {
      return -1;
    }
    const int descripteur = reel.ouvrir(chemin, drapeaux, mode);
    // A failed open leaves no entry, so toutFerme counts only descriptors that were really
    // obtained.
    if (descripteur >= 0) {
      ouverts_[descripteur] = chemin;
    }
    return resultat(descripteur);
  };
  systeme_.ecrire = [this, &reel](int descripteur, const char* octets, std::size_t taille) {
    if (enPanne(Appel::Ecrire, cheminDe(descripteur), "", static_cast<long long>(taille))) {
      return ssize_t{-1};
    }
    // This comes after enPanne, so the record keeps the size asked for while its result shows what
    // was written: with a limit of 4, a write of 10 bytes is recorded with argument 10 and a
    // result of at most 4.
    if (ecritureMax_ != 0 && taille > ecritureMax_) {
      taille = ecritureMax_;
    }
    return resultat(reel.ecrire(descripteur, octets, taille));
  };
  systeme_.lire = [this, &reel](int descripteur, char* octets, std::size_t taille) {
    if (enPanne(Appel::Lire, cheminDe(descripteur), "", static_cast<long long>(taille))) {
      return ssize_t{-1};
    }
    return resultat(reel.lire(descripteur, octets, taille));
  };
  systeme_.positionner = [this, &reel](int descripteur, off_t position, int depuis) {
    if (enPanne(Appel::Positionner, cheminDe(descripteur), "", position, depuis)) {
      return off_t{-1};
    }
    return resultat(reel.positionner(descripteur, position, depuis));
  };
  systeme_.etatDescripteur = [this, &reel](int descripteur, struct stat& etat) {
    if (enPanne(Appel::EtatDescripteur, cheminDe(descripteur))) {
      return -1;
    }
    return resultat(reel.etatDescripteur(descripteur, etat));
  };
  systeme_.synchroniser = [this, &reel](int descripteur) {
    if (enPanne(Appel::Synchroniser, cheminDe(descripteur))) {
      return -1;
    }
    return resultat(reel.synchroniser(descripteur));
  };
  systeme_.fermer = [this, &reel](int descripteur) {
    // The path is looked up before the entry is erased, otherwise a failure aimed at this path
    // would not match.
    const bool panne = enPanne(Appel::Fermer, cheminDe(descripteur));
    // The real close below may overwrite errno, so the simulated reason is kept here and restored
    // after it.
    const int raison = errno;
    ouverts_.erase(descripteur);
    if (panne) {
      reel.fermer(descripteur);
      errno = raison;
      return -1;
    }
    return resultat(reel.fermer(descripteur));
  };
  systeme_.changerMode = [this, &reel](int descripteur, mode_t mode) {
    if (enPanne(Appel::ChangerMode, cheminDe(descripteur), "", mode)) {
      return -1;
    }
    return resultat(reel.changerMode(descripteur, mode));
  };
  systeme_.changerProprietaire = [this, &reel](int descripteur, uid_t proprietaire, gid_t groupe) {
    // uid_t and gid_t are unsigned, so an "unchanged" value of -1 would be recorded as 4294967295;
    // it is turned back into -1 for the tests to compare.
    if (enPanne(Appel::ChangerProprietaire, cheminDe(descripteur), "",
                proprietaire == static_cast<uid_t>(-1) ? -1LL : proprietaire,
                groupe == static_cast<gid_t>(-1) ? -1LL : groupe)) {
      return -1;
    }
    if (!proprietairesSimules_) {
      return resultat(reel.changerProprietaire(descripteur, proprietaire, groupe));
    }
    // A group member is granted any group as long as the owner is left alone: (-1, 50) returns 0,
    // (1000, 50) fails with EPERM. Etranger is refused even (-1, -1). A granted change does not
    // update proprietaires_, so lstat keeps reporting the simulated owner.
    const bool accorde = droits_ == Droits::Root || (droits_ == Droits::MembreDuGroupe &&
                                                     proprietaire == static_cast<uid_t>(-1));
    if (!accorde) {
      errno = EPERM;
    }
    return resultat(accorde ? 0 : -1);
  };
  systeme_.renommer = [this, &reel](const char* ancien, const char* nouveau) {
    if (enPanne(Appel::Renommer, ancien, nouveau)) {
      return -1;
    }
    return resultat(reel.renommer(ancien, nouveau));
  };
  systeme_.renommerSansRemplacer = [this, &reel](const char* ancien, const char* nouveau) {
    if (enPanne(Appel::RenommerSansRemplacer, ancien, nouveau)) {
      return -1;
    }
    return resultat(reel.renommerSansRemplacer(ancien, nouveau));
  };
  systeme_.lier = [this, &reel](const char* ancien, const char* nouveau) {
    if (enPanne(Appel::Lier, ancien, nouveau)) {
      return -1;
    }
    return resultat(reel.lier(ancien, nouveau));
  };
  systeme_.supprimer = [this, &reel](const char* chemin) {
    if (enPanne(Appel::Supprimer, chemin)) {
      return -1;
    }
    return resultat(reel.supprimer(chemin));
  };
  systeme_.creerDossier = [this, &reel](const char* chemin, mode_t mode) {
    if (enPanne(Appel::CreerDossier, chemin, "", mode)) {
      return -1;
    }
    return resultat(reel.creerDossier(chemin, mode));
  };
  systeme_.supprimerDossier = [this, &reel](const char* chemin) {
    if (enPanne(Appel::SupprimerDossier, chemin)) {
      return -1;
    }
    return resultat(reel.supprimerDossier(chemin));
  };
  systeme_.verrouiller = [this, &reel](int descripteur, int operation) {
    if (enPanne(Appel::Verrouiller, cheminDe(descripteur), "", operation)) {
      return -1;
    }
    return resultat(reel.verrouiller(descripteur, operation));
  };
  systeme_.lireEntrees = [this, &reel](int descripteur, char* tampon, std::size_t taille) {
    if (enPanne(Appel::LireEntrees, cheminDe(descripteur), "", static_cast<long long>(taille))) {
      return ssize_t{-1};
    }
    return resultat(reel.lireEntrees(descripteur, tampon, taille));
  };
}

// Failures add up, and each counts from its own registration: after two opens of a file, rank 1
// aims at the third.
void SystemeSimule::echouer(Appel appel, const std::string& chemin, int raison, int rang) {
  pannes_.push_back({appel, chemin, raison, rang, 0});
}

// Holds a single number, so a second call replaces the first. Calls already recorded count too,
// and a number already passed never fires.
void SystemeSimule::echouerAppelNumero(std::size_t numero, int raison) {
  numeroEnPanne_ = numero;
  raisonDuNumero_ = raison;
}

void SystemeSimule::limiterEcritures(std::size_t taille) {
  ecritureMax_ = taille;
}

// Owners are kept per path, but droits is shared: the last call's value applies to every change of
// owner.
void SystemeSimule::simulerProprietaire(const std::string& chemin, uid_t proprietaire, gid_t groupe,
                                        Droits droits) {
  proprietaires_[chemin] = {proprietaire, groupe};
  proprietairesSimules_ = true;
  droits_ = droits;
}

std::vector<AppelVu> SystemeSimule::appelsDe(Appel appel) const {
  std::vector<AppelVu> choisis;
  std::copy_if(appels_.begin(), appels_.end(), std::back_inserter(choisis),
               [appel](const AppelVu& vu) { return vu.appel == appel; });
  return choisis;
}

bool SystemeSimule::enPanne(Appel appel, const std::string& chemin, const std::string& autreChemin,
                            long long argument, long long autreArgument) {
  // Recorded before any decision, so that the size of appels_ is this call's number, counted from
  // 1; a numeroEnPanne_ of 0 therefore matches nothing.
  appels_.push_back({appel, chemin, autreChemin, argument, autreArgument, 0, 0});
  bool panne = appels_.size() == numeroEnPanne_;
  if (panne) {
    appels_.back().resultat = -1;
    appels_.back().raison = raisonDuNumero_;
    errno = raisonDuNumero_;
  }
  for (Panne& p : pannes_) {
    // A call on a descriptor not opened through this object has an empty path, and so matches only
    // failures registered with an empty path.
    if (p.appel != appel || (!p.chemin.empty() && p.chemin != chemin && p.chemin != autreChemin)) {
      continue;
    }
    // Counted even when the call already fails for another reason, so ranks follow the calls
    // really attempted. With ranks 1 and 2 registered together on one path, the first two calls
    // both fail; stopping at the first match would move the second failure to the third call.
    ++p.vus;
    if (!panne && (p.rang == 0 || p.vus == p.rang)) {
      panne = true;
      appels_.back().resultat = -1;
      appels_.back().raison = p.raison;
      errno = p.raison;
    }
  }
  return panne;
}

// Must run straight after the real call, before anything else can change errno, and needs the
// record that enPanne has just added. The record narrows the value to int; the caller gets it back
// whole.
template <typename R>
R SystemeSimule::resultat(R valeur) {
  appels_.back().resultat = static_cast<int>(valeur);
  appels_.back().raison = valeur < 0 ? errno : 0;
  return valeur;
}

std::string SystemeSimule::cheminDe(int descripteur) const {
  const auto ouvert = ouverts_.find(descripteur);
  return ouvert == ouverts_.end() ? std::string() : ouvert->second;
}
