// The file system of the unit tests: the real one seen through the seam, which records every
// call and can make chosen calls fail, or fake what a user or a file system cannot do.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/core_logic/fichiers/fichiers.hpp"

// The members of the seam, to name a call.
enum class Appel {
  EtatLien,
  Etat,
  LireLien,
  Acceder,
  Ouvrir,
  Ecrire,
  Lire,
  Positionner,
  EtatDescripteur,
  Synchroniser,
  Fermer,
  ChangerMode,
  ChangerProprietaire,
  Renommer,
  RenommerSansRemplacer,
  Lier,
  Supprimer,
  CreerDossier,
  SupprimerDossier,
  Verrouiller,
  LireEntrees,
};

const char* nomAppel(Appel appel);

// One call through the seam, as the double saw it.
struct AppelVu {
  Appel appel;
  std::string chemin;       // the path, or the one the descriptor was opened with
  std::string autreChemin;  // the new name of a rename
  long long argument;       // open's flags, fchmod's mode, fchown's owner
  long long autreArgument;  // fchown's group
  int resultat;
  int raison;  // errno when resultat is -1, else 0
};

// What the user may do with the owner and group of a file they create.
enum class Droits {
  Root,            // give it any owner and group
  MembreDuGroupe,  // give it the group of the file it replaces, not its owner
  Etranger,        // neither: the file stays the user's, in the user's group
};

class SystemeSimule {
 public:
  SystemeSimule();
  SystemeSimule(const SystemeSimule&) = delete;
  SystemeSimule& operator=(const SystemeSimule&) = delete;

  // The rang-th call (counting from 1) of `appel` concerning `chemin` fails with `raison` and is
  // not made (a close is made all the same, as the system releases the descriptor of a close that
  // fails); with rang 0, every such call. An empty `chemin` matches every path. A rename concerns
  // both its names.
  void echouer(Appel appel, const std::string& chemin, int raison, int rang = 1);

  // The numero-th call through the seam, counting every member from 1, fails with `raison` and
  // is not made (a close is made all the same). A run recorded once, then run again failing each
  // of its calls in turn, tries every failure it can meet, whatever calls it makes.
  void echouerAppelNumero(std::size_t numero, int raison);

  // Every write takes at most `taille` bytes, as a write that the system cuts short.
  void limiterEcritures(std::size_t taille);

  // `chemin` is reported as owned by `proprietaire` and `groupe`. From then on changes of owner
  // and group are not made: each is recorded, and granted or refused with EPERM as `droits` say.
  void simulerProprietaire(const std::string& chemin, uid_t proprietaire, gid_t groupe,
                           Droits droits);

  const SystemeFichiers& systeme() const {
    return systeme_;
  }

  // Every call so far, in order.
  const std::vector<AppelVu>& appels() const {
    return appels_;
  }

  // The calls of `appel` so far, in order.
  std::vector<AppelVu> appelsDe(Appel appel) const;

  // Whether every descriptor that was opened has been closed.
  bool toutFerme() const {
    return ouverts_.empty();
  }

 private:
  struct Panne {
    Appel appel;
    std::string chemin;
    int raison;
    int rang;
    int vus;
  };

  // Records the call, then makes it fail if a breakdown aims at it; true when it must fail.
  bool enPanne(Appel appel, const std::string& chemin, const std::string& autreChemin = "",
               long long argument = 0, long long autreArgument = 0);
  // Completes the last record with the result of the call.
  template <typename R>
  R resultat(R valeur);
  std::string cheminDe(int descripteur) const;

  SystemeFichiers systeme_;
  std::vector<AppelVu> appels_;
  std::vector<Panne> pannes_;
  std::size_t numeroEnPanne_ = 0;  // 0: none
  int raisonDuNumero_ = 0;
  std::map<int, std::string> ouverts_;
  std::size_t ecritureMax_ = 0;  // 0: no limit
  std::map<std::string, std::pair<uid_t, gid_t>> proprietaires_;
  bool proprietairesSimules_ = false;
  Droits droits_ = Droits::Root;
};
