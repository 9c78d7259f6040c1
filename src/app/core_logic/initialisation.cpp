// Setting up a new shop: password checks and the exclusive creation of the three data files.
#include "app/core_logic/initialisation.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>

#include "app/core_logic/client.hpp"
#include "app/core_logic/responsable.hpp"

namespace {

// The password hides the password without protecting it: nobody else needs to read it.
constexpr mode_t kModeMotDePasse = 0600;
constexpr mode_t kModeTable = 0666;
constexpr mode_t kModeDossier = 0777;

// What creerBoutique has made so far through `systeme`, to be undone if a later step fails.
struct Creations {
  const SystemeFichiers& systeme;
  std::vector<std::string> dossiers;
  std::vector<std::string> fichiers;

  // Removes what was made, newest first, and keeps errno as the failure left it.
  void defaire() const {
    const int raison = errno;
    for (auto fichier = fichiers.rbegin(); fichier != fichiers.rend(); ++fichier) {
      systeme.supprimer(fichier->c_str());
    }
    for (auto dossier = dossiers.rbegin(); dossier != dossiers.rend(); ++dossier) {
      systeme.supprimerDossier(dossier->c_str());
    }
    errno = raison;
  }
};

// Makes the folder `dossier` unless it is there already. False, errno set, when it cannot be made.
bool assurerDossier(const std::string& dossier, Creations& creations) {
  if (creations.systeme.creerDossier(dossier.c_str(), kModeDossier) == 0) {
    creations.dossiers.push_back(dossier);
    return true;
  }
  return errno == EEXIST;  // a file in its place makes the next open fail with ENOTDIR
}

// Claims the name `chemin` with a new empty file, failing (EEXIST) when anything is there,
// a dangling link included: no existing data can be touched after this.
bool reserverFichier(const std::string& chemin, mode_t mode, Creations& creations) {
  const int descripteur =
      creations.systeme.ouvrir(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (descripteur < 0) {
    return false;
  }
  creations.fichiers.push_back(chemin);
  creations.systeme.fermer(descripteur);
  return true;
}

}  // namespace

std::string motifRefusMotDePasse(std::string_view mdp) {
  if (mdp.empty()) {
    return "il est vide";
  }
  if (mdp.size() > kLongueurMaxMotDePasse) {
    return "il dépasse " + std::to_string(kLongueurMaxMotDePasse) +
           " octets (une lettre accentuée en compte deux)";
  }
  for (const char c : mdp) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      return "il contient un blanc, alors que la connexion ne lit qu'un mot";
    }
  }
  // The login keeps the bytes before a NUL only: a word holding one could never match.
  if (mdp.find('\0') != std::string_view::npos) {
    return "il contient un octet nul, que la connexion ne lit pas";
  }
  return {};
}

std::string dossierDonnees() {
  return std::filesystem::path(kFichierArticles).parent_path().string();
}

std::vector<std::string> fichiersDeDonnees() {
  return {kFichierArticles, kFichierClients, kFichierMotDePasse};
}

std::vector<std::string> fichiersExistants(const std::string& dossier,
                                           const SystemeFichiers& systeme) {
  std::vector<std::string> existants;
  for (const std::string& chemin : fichiersDeDonnees()) {
    struct stat etat {};
    if (systeme.etatLien((std::filesystem::path(dossier) / chemin).c_str(), etat) == 0) {
      existants.push_back(chemin);
    }
  }
  return existants;
}

int creerBoutique(const std::string& mdp, int decalage, std::string& cheminEnCause,
                  const SystemeFichiers& systeme) {
  Creations creations{systeme, {}, {}};
  if (!assurerDossier(dossierDonnees(), creations)) {
    cheminEnCause = dossierDonnees();
    return -2;
  }
  // Every name is claimed before anything is written, so a refusal leaves no half-made shop.
  for (const std::string& chemin : fichiersDeDonnees()) {
    const mode_t mode = chemin == kFichierMotDePasse ? kModeMotDePasse : kModeTable;
    if (!reserverFichier(chemin, mode, creations)) {
      cheminEnCause = chemin;
      const int resultat = errno == EEXIST ? -1 : -2;
      creations.defaire();
      return resultat;
    }
  }
  // The savers replace the claimed files, keeping their modes; they write what the program
  // itself reads back as an empty table and as this password.
  std::string chiffre = mdp;
  if (!sauvegardArticles({}, {}, {}, {}, 0, ResteDuFichier{}, systeme)) {
    cheminEnCause = kFichierArticles;
  } else if (!sauvegarde_clients({}, {}, {}, 0, ResteDuFichier{}, systeme)) {
    cheminEnCause = kFichierClients;
  } else if (enregistrerMotDePasse(chiffre, decalage, systeme) != 0) {
    cheminEnCause = kFichierMotDePasse;
  } else {
    return 0;
  }
  creations.defaire();
  return -2;
}
