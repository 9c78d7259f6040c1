// Setting up a new shop: the command line, the folder checks, the password typed twice, and the
// exclusive creation of the folders and the three data files, undone on any failure.
#include "app/core_logic/initialisation.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "app/core_logic/client.hpp"
#include "app/core_logic/console.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/core_logic/saisie_masquee.hpp"
#include "app/core_logic/stockage.hpp"

namespace {

// The password hides the password without protecting it: nobody else needs to read it.
constexpr mode_t kModeMotDePasse = 0600;
constexpr mode_t kModeTable = 0666;
constexpr mode_t kModeDossier = 0777;

constexpr const char* kAide =
    "Usage : boutique-init [DOSSIER]\n"
    "Crée une nouvelle boutique dans DOSSIER (par défaut le dossier courant) : le dossier\n"
    "DOSSIER/donnee/ avec un catalogue vide (articles.txt), une table des clients vide\n"
    "(client.txt) et le mot de passe du responsable (mdp.txt). DOSSIER est créé s'il n'existe\n"
    "pas, le dossier qui le contient devant exister.\n"
    "\n"
    "Le mot de passe est demandé deux fois, sans écho quand l'entrée standard est un terminal,\n"
    "sinon lu ligne par ligne sur l'entrée standard. C'est un seul mot de 1 à 20 octets, sans\n"
    "blanc. Il est chiffré par un décalage de César tiré au hasard de 1 à 25 : cela le cache\n"
    "d'un coup d'œil mais ne le protège pas ; seul son propriétaire peut lire mdp.txt.\n"
    "\n"
    "Aucune donnée n'est jamais écrasée : si DOSSIER/donnee/ contient déjà l'un des trois\n"
    "fichiers, rien n'est écrit.\n"
    "\n"
    "Options :\n"
    "  -h, --help   affiche cette aide et s'arrête\n"
    "  --           termine les options (pour un DOSSIER qui commence par un tiret)\n"
    "\n"
    "Code de sortie : 0 si la boutique est créée, 1 si elle ne l'est pas, 2 pour un appel\n"
    "incorrect. Voir boutique-init(1) et boutique(1).\n";

constexpr const char* kRienEcrit = " Rien n'a été écrit.\n";

// What creerBoutique has made so far through `systeme`, to be undone if a later step fails.
struct Creations {
  const SystemeFichiers& systeme;
  std::vector<std::string> dossiers;
  std::vector<std::string> fichiers;

  // Removes what was made, newest first, and keeps errno as the failure left it.
  void defaire() const {
    const int erreur = errno;
    for (auto fichier = fichiers.rbegin(); fichier != fichiers.rend(); ++fichier) {
      systeme.supprimer(fichier->c_str());
    }
    for (auto dossier = dossiers.rbegin(); dossier != dossiers.rend(); ++dossier) {
      systeme.supprimerDossier(dossier->c_str());
    }
    errno = erreur;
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

// The paths of the three data files in `chemins`, in the order the messages name them.
std::vector<std::string> cheminsDe(const CheminsDonnees& chemins) {
  return {chemins.articles, chemins.clients, chemins.motDePasse};
}

// Writes "boutique-init : " and the message to standard error.
void signaler(const std::string& message) {
  ecrireErreur("boutique-init : " + message);
}

int refuserAppel(const std::string& message) {
  signaler(message + "\nEssayez « boutique-init --help ».\n");
  return kStatutUsage;
}

// The reason errno gives, as the system says it.
std::string raison(int numero = errno) {
  return std::strerror(numero);
}

// `chemin` under `dossier` as the user wrote the folder.
std::string dans(const std::string& dossier, const std::string& chemin) {
  if (!dossier.empty() && dossier.back() == '/') {
    return dossier + chemin;
  }
  return dossier + "/" + chemin;
}

// The folder that holds the folder `dossier`, as a path naming it.
std::string dossierParent(std::string dossier) {
  while (dossier.size() > 1 && dossier.back() == '/') {
    dossier.pop_back();
  }
  const std::size_t barre = dossier.rfind('/');
  if (barre == std::string::npos) {
    return ".";
  }
  return barre == 0 ? "/" : dossier.substr(0, barre);
}

// What the command line asks for.
struct Appel {
  std::string dossier = ".";  // the shop's folder
  bool parDefaut = true;      // no folder was named: the current one
};

// Reads the command line into `appel`. Returns the status to end with at once (after the help,
// or a wrong call with its message), or nothing to go on.
std::optional<int> lireAppel(int argc, const char* const* argv, Appel& appel) {
  std::vector<std::string> dossiers;
  bool finOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!finOptions && (argument == "-h" || argument == "--help")) {
      afficherTexte(kAide);
      return kStatutCree;
    }
    if (!finOptions && argument == "--") {
      finOptions = true;
    } else if (!finOptions && argument.size() > 1 && argument[0] == '-') {
      return refuserAppel("option inconnue : " + argument);
    } else {
      dossiers.push_back(argument);
    }
  }
  if (dossiers.size() > 1) {
    return refuserAppel("un seul DOSSIER est attendu.");
  }
  if (!dossiers.empty()) {
    appel.dossier = dossiers.front();
    appel.parDefaut = false;
  }
  return std::nullopt;
}

void refuserDonneesExistantes(const std::string& dossier,
                              const std::vector<std::string>& existants) {
  for (const std::string& chemin : existants) {
    signaler(dans(dossier, chemin) + " existe déjà.\n");
  }
  signaler(std::string("les données d'une boutique ne sont jamais écrasées.") + kRienEcrit);
}

// Whether a shop can be made in `dossier`, with the message why not: checked before the
// password is asked for, so that it is not typed in vain. `existe` tells whether the folder is
// there already.
bool verifierDossier(const std::string& dossier, const SystemeFichiers& systeme, bool& existe) {
  struct stat etat {};
  existe = systeme.etat(dossier.c_str(), etat) == 0;
  if (existe) {
    if (!S_ISDIR(etat.st_mode)) {
      signaler(dossier + " n'est pas un dossier." + kRienEcrit);
      return false;
    }
  } else if (errno != ENOENT) {
    signaler("impossible d'utiliser le dossier " + dossier + " : " + raison() + "." + kRienEcrit);
    return false;
  } else if (systeme.etat(dossierParent(dossier).c_str(), etat) != 0) {
    // Only the folder itself is made: the one that will hold it must be there.
    signaler("impossible de créer le dossier " + dossier + " : " + raison() + "." + kRienEcrit);
    return false;
  }
  const std::vector<std::string> existants = fichiersExistants(dossier, systeme);
  if (!existants.empty()) {
    refuserDonneesExistantes(dossier, existants);
    return false;
  }
  return true;
}

// Shows `invite`, then reads one line of standard input with the echo off on a terminal; the
// newline is not part of it. Returns nothing at the end of input before any byte.
std::optional<std::string> lireMotDePasse(const char* invite) {
  std::string ligne;
  bool lue = false;
  {
    const SaisieMasquee masque(RetourLigne::ecritParLeProgramme);
    afficherTexte(invite);
    // Past a password's length the entry is refused whatever follows: it is not kept.
    lue = lireLigne(ligne, kLongueurMaxMotDePasse + 1);
  }
  afficherTexte("\n");  // the Enter key was not echoed
  if (!lue) {
    return std::nullopt;
  }
  return ligne;
}

// The new password, typed twice; nothing, with the message why, when it is refused.
std::optional<std::string> saisirMotDePasse() {
  std::optional<std::string> mdp = lireMotDePasse("Nouveau mot de passe du responsable : ");
  if (!mdp) {
    signaler(std::string("fin de l'entrée avant le mot de passe.") + kRienEcrit);
    return std::nullopt;
  }
  const std::string motif = motifRefusMotDePasse(*mdp);
  if (!motif.empty()) {
    signaler("mot de passe refusé : " + motif + "." + kRienEcrit);
    return std::nullopt;
  }
  const std::optional<std::string> confirmation = lireMotDePasse("Confirmez le mot de passe : ");
  if (!confirmation) {
    signaler(std::string("fin de l'entrée avant la confirmation du mot de passe.") + kRienEcrit);
    return std::nullopt;
  }
  if (*confirmation != *mdp) {
    signaler(std::string("les deux saisies du mot de passe diffèrent.") + kRienEcrit);
    return std::nullopt;
  }
  return mdp;
}

// Makes the shop in the folder of `appel`, the folder too when missing. Returns the status.
int creerDans(const Appel& appel, bool dossierExiste, const std::string& mdp,
              const SystemeFichiers& systeme) {
  const std::string& dossier = appel.dossier;
  // A folder the user may not enter cannot hold the shop's files.
  if (dossierExiste && systeme.acceder(dossier.c_str(), X_OK) != 0) {
    signaler("impossible d'entrer dans le dossier " + dossier + " : " + raison() + "." +
             kRienEcrit);
    return kStatutRefus;
  }
  std::random_device alea;
  std::string cheminEnCause;
  const int resultat = creerBoutique(mdp, choisirDecalage(alea), dossier, systeme, cheminEnCause);
  if (resultat == 0) {
    afficher("Boutique créée dans ", dans(dossier, dossierDonnees()),
             " : catalogue vide, aucun client, mot de passe enregistré.\n"
             "Lancez boutique depuis ",
             appel.parDefaut ? std::string("ce dossier") : dossier, " pour l'ouvrir.\n");
    return kStatutCree;
  }
  if (resultat == -1) {
    refuserDonneesExistantes(dossier, {cheminEnCause});
  } else if (cheminEnCause.empty()) {
    signaler("impossible de créer le dossier " + dossier + " : " + raison() + "." + kRienEcrit);
  } else {
    signaler("impossible de créer " + dans(dossier, cheminEnCause) + " : " + raison() +
             ". La boutique n'a pas été créée.\n");
  }
  return kStatutRefus;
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
  return cheminsDonnees(".").dossier;
}

std::vector<std::string> fichiersDeDonnees() {
  return cheminsDe(cheminsDonnees("."));
}

std::vector<std::string> fichiersExistants(const std::string& racine,
                                           const SystemeFichiers& systeme) {
  std::vector<std::string> existants;
  const std::vector<std::string> relatifs = fichiersDeDonnees();
  const std::vector<std::string> chemins = cheminsDe(cheminsDonnees(racine));
  for (std::size_t i = 0; i < chemins.size(); ++i) {
    struct stat etat {};
    if (systeme.etatLien(chemins[i].c_str(), etat) == 0) {
      existants.push_back(relatifs[i]);
    }
  }
  return existants;
}

int creerBoutique(const std::string& mdp, int decalage, const std::string& racine,
                  const SystemeFichiers& systeme, std::string& cheminEnCause) {
  const Stockage stockage{systeme, cheminsDonnees(racine)};
  const std::vector<std::string> relatifs = fichiersDeDonnees();
  const std::vector<std::string> chemins = cheminsDe(stockage.chemins);
  Creations creations{systeme, {}, {}};
  if (racine != "." && !assurerDossier(racine, creations)) {
    cheminEnCause.clear();
    return -2;
  }
  if (!assurerDossier(stockage.chemins.dossier, creations)) {
    cheminEnCause = dossierDonnees();
    creations.defaire();
    return -2;
  }
  // Every name is claimed before anything is written, so a refusal leaves no half-made shop.
  for (std::size_t i = 0; i < chemins.size(); ++i) {
    const mode_t mode = chemins[i] == stockage.chemins.motDePasse ? kModeMotDePasse : kModeTable;
    if (!reserverFichier(chemins[i], mode, creations)) {
      cheminEnCause = relatifs[i];
      const int resultat = errno == EEXIST ? -1 : -2;
      creations.defaire();
      return resultat;
    }
  }
  // The savers replace the claimed files, keeping their modes; they write what the program
  // itself reads back as an empty table and as this password.
  std::string chiffre = mdp;
  if (!sauvegardArticles({}, {}, {}, {}, 0, ResteDuFichier{}, stockage)) {
    cheminEnCause = relatifs[0];
  } else if (!sauvegarde_clients({}, {}, {}, 0, ResteDuFichier{}, stockage)) {
    cheminEnCause = relatifs[1];
  } else if (enregistrerMotDePasse(chiffre, decalage, stockage) != 0) {
    cheminEnCause = relatifs[2];
  } else {
    return 0;
  }
  creations.defaire();
  return -2;
}

int initialiserBoutique(int argc, const char* const* argv, const SystemeFichiers& systeme) {
  Appel appel;
  if (const std::optional<int> statut = lireAppel(argc, argv, appel)) {
    return *statut;
  }
  bool dossierExiste = false;
  if (!verifierDossier(appel.dossier, systeme, dossierExiste)) {
    return kStatutRefus;
  }
  afficher("Création d'une boutique dans ", dans(appel.dossier, dossierDonnees()), "\n");
  const std::optional<std::string> mdp = saisirMotDePasse();
  if (!mdp) {
    return kStatutRefus;
  }
  return creerDans(appel, dossierExiste, *mdp, systeme);
}
