// Setting up a new shop: its files made in a preparation folder, which then appears at once.
#include "init/initialisation.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "app/core_logic/client.hpp"
#include "app/core_logic/console/console.hpp"
#include "app/core_logic/console/lecture_nombres.hpp"
#include "app/core_logic/console/saisie_masquee.hpp"
#include "app/core_logic/fichiers/chemins_donnees.hpp"
#include "app/core_logic/fichiers/stockage.hpp"
#include "app/core_logic/responsable.hpp"

namespace {

// The cipher hides the password without protecting it: nobody else needs to read its file.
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
    "Aucune donnée n'est jamais écrasée : DOSSIER/donnee/ doit être absent ou vide, et aucune\n"
    "session de boutique ne doit l'avoir ouvert ; sinon rien n'est écrit.\n"
    "\n"
    "Options :\n"
    "  -h, --help   affiche cette aide et s'arrête\n"
    "  --           termine les options (pour un DOSSIER qui commence par un tiret)\n"
    "\n"
    "Code de sortie : 0 si la boutique est créée, 1 si elle ne l'est pas, 2 pour un appel\n"
    "incorrect. Voir boutique-init(1) et boutique(1).\n";

constexpr const char* kRienEcrit = " Rien n'a été écrit.\n";
// Why an existing data folder is refused: only a rename can make a shop appear whole.
constexpr const char* kAbsentOuVide =
    " : une boutique se crée dans un dossier donnee absent ou vide";

// What creerBoutique has made so far through `systeme`, to be undone if a later step fails.
struct Creations {
  const SystemeFichiers& systeme;
  std::vector<std::string> dossiers;
  std::vector<std::string> fichiers;

  // Removes what was made, newest first.
  void defaire() const {
    for (auto fichier = fichiers.rbegin(); fichier != fichiers.rend(); ++fichier) {
      systeme.supprimer(fichier->c_str());
    }
    for (auto dossier = dossiers.rbegin(); dossier != dossiers.rend(); ++dossier) {
      systeme.supprimerDossier(dossier->c_str());
    }
  }
};

// Makes the folder `dossier` unless it is there already; returns 0 or the reason.
int assurerDossier(const std::string& dossier, Creations& creations) {
  if (creations.systeme.creerDossier(dossier.c_str(), kModeDossier) == 0) {
    creations.dossiers.push_back(dossier);
    return 0;
  }
  return errno == EEXIST ? 0 : errno;  // a file in its place makes the next step fail (ENOTDIR)
}

// Claims `chemin` with a new empty file; EEXIST when anything is there.
int reserverFichier(const std::string& chemin, mode_t mode, Creations& creations) {
  const int descripteur =
      creations.systeme.ouvrir(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (descripteur < 0) {
    return errno;
  }
  creations.fichiers.push_back(chemin);
  creations.systeme.fermer(descripteur);
  return 0;
}

// The paths of the three data files in `chemins`, in the order the messages name them.
std::vector<std::string> cheminsDe(const CheminsDonnees& chemins) {
  return {chemins.articles, chemins.clients, chemins.motDePasse};
}

// The preparation folder beside the data folder of the shop in `racine`, where a set-up makes the
// shop, and the one inside it, where earlier set-ups made it when the data folder existed.
std::string preparationVoisine(const std::string& racine) {
  return cheminDans(dossierDe(cheminsDonnees(racine).dossier), kNomPreparation);
}
std::string preparationInterne(const std::string& racine) {
  return cheminDans(cheminsDonnees(racine).dossier, kNomPreparation);
}

// Whether `a` and `b` name one regular file (the same inode on the same device).
bool memeFichier(const std::string& a, const std::string& b, const SystemeFichiers& systeme) {
  struct stat etatA {};
  struct stat etatB {};
  return systeme.etatLien(a.c_str(), etatA) == 0 && systeme.etatLien(b.c_str(), etatB) == 0 &&
         S_ISREG(etatA.st_mode) && etatA.st_dev == etatB.st_dev && etatA.st_ino == etatB.st_ino;
}

// Removes the folder `preparation` with the three files and their temporary files; a folder
// holding anything else, or anything else in its place, is left as it is.
void supprimerPreparation(const std::string& preparation, const SystemeFichiers& systeme) {
  struct stat etat {};
  if (systeme.etatLien(preparation.c_str(), etat) != 0 || !S_ISDIR(etat.st_mode)) {
    return;
  }
  for (const std::string& fichier : cheminsDe(cheminsDansDossier(preparation))) {
    systeme.supprimer(fichier.c_str());
    systeme.supprimer(cheminTemporaire(fichier).c_str());
  }
  systeme.supprimerDossier(preparation.c_str());
}

// Takes the set-up lock of `racine`, a flock dropped with the process however it ends, so that
// neither of two set-ups removes what the other prepares. Empty, the reason in `erreur`, when the
// folder cannot be opened (writable, not readable) or locked (a file system without locks).
DescripteurGarde verrouiller(const std::string& racine, const SystemeFichiers& systeme,
                             int& erreur) {
  DescripteurGarde dossier = ouvrirDossier(racine, systeme);
  erreur = 0;
  if (dossier.descripteur() < 0 || systeme.verrouiller(dossier.descripteur(), LOCK_EX) != 0) {
    erreur = errno;
    dossier = DescripteurGarde();
  }
  return dossier;
}

// Whether the folder `dossier` holds nothing but "." and "..", in `vide`; returns 0 or the reason.
int lireSiVide(const std::string& dossier, const SystemeFichiers& systeme, bool& vide) {
  const DescripteurGarde ouvert = ouvrirDossier(dossier, systeme);
  if (ouvert.descripteur() < 0) {
    return errno;
  }
  alignas(dirent64) std::array<char, 4096> tampon{};
  for (;;) {
    const ssize_t donnes = systeme.lireEntrees(ouvert.descripteur(), tampon.data(), tampon.size());
    if (donnes < 0) {
      return errno;
    }
    if (donnes == 0) {
      vide = true;
      return 0;
    }
    // Each record holds its own length; its name ends with a NUL.
    for (std::size_t debut = 0; debut < static_cast<std::size_t>(donnes);) {
      const char* enregistrement = tampon.data() + debut;
      decltype(dirent64::d_reclen) longueur = 0;
      std::memcpy(&longueur, enregistrement + offsetof(dirent64, d_reclen), sizeof longueur);
      const std::string_view nom(enregistrement + offsetof(dirent64, d_name));
      if (nom != "." && nom != "..") {
        vide = false;
        return 0;
      }
      debut += longueur;
    }
  }
}

// Makes the folder `preparation` and the three files in it, each by its saver, which says why it
// fails; `cheminEnCause` then names what failed. What was made is in `creations`.
int preparer(const std::string& preparation, const std::string& mdp, int decalage,
             Creations& creations, std::string& cheminEnCause) {
  const std::vector<std::string> relatifs = fichiersDeDonnees();
  if (creations.systeme.creerDossier(preparation.c_str(), kModeDossier) != 0) {
    // What a killed set-up left and holds more than its files, or a race.
    cheminEnCause = kNomPreparation;
    return errno;
  }
  creations.dossiers.push_back(preparation);
  const Stockage stockage{creations.systeme, cheminsDansDossier(preparation)};
  const std::vector<std::string> chemins = cheminsDe(stockage.chemins);
  // Each file is first claimed with its mode, which its saver then keeps.
  for (std::size_t i = 0; i < chemins.size(); ++i) {
    const mode_t mode = chemins[i] == stockage.chemins.motDePasse ? kModeMotDePasse : kModeTable;
    if (const int erreur = reserverFichier(chemins[i], mode, creations); erreur != 0) {
      cheminEnCause = relatifs[i];
      return erreur;
    }
  }
  std::string chiffre = mdp;
  int erreur = sauvegardArticles({}, {}, {}, {}, 0, nullptr, stockage);
  if (erreur != 0) {
    cheminEnCause = relatifs[0];
    return erreur;
  }
  erreur = sauvegarde_clients({}, {}, {}, 0, nullptr, stockage);
  if (erreur != 0) {
    cheminEnCause = relatifs[1];
    return erreur;
  }
  if (enregistrerMotDePasse(chiffre, decalage, stockage, &erreur) != 0) {
    cheminEnCause = relatifs[2];
    return erreur;
  }
  return 0;
}

// Gives `preparation` the attributes of `vide`, the empty folder it replaces, as far as it may.
int donnerAttributs(const std::string& preparation, const struct stat& vide,
                    const SystemeFichiers& systeme) {
  const DescripteurGarde dossier = ouvrirDossier(preparation, systeme);
  return dossier.descripteur() < 0 ? errno : garderAttributs(systeme, dossier.descripteur(), vide);
}

// Renames the prepared folder into `donnees`, then puts the shop's folder on disk: without
// replacing anything (a plain rename where the file system cannot, which replaces no file nor a
// folder holding anything), or over `vide`, the empty folder there, whose attributes it takes and
// which a plain rename replaces only while empty. EEXIST or ENOTEMPTY when something is there.
int renommerEnPlace(const std::string& preparation, const std::string& donnees,
                    const struct stat* vide, const SystemeFichiers& systeme) {
  if (vide != nullptr) {
    if (const int erreur = donnerAttributs(preparation, *vide, systeme); erreur != 0) {
      return erreur;
    }
    if (systeme.renommer(preparation.c_str(), donnees.c_str()) != 0) {
      return errno;
    }
  } else if (systeme.renommerSansRemplacer(preparation.c_str(), donnees.c_str()) != 0) {
    if (errno != EINVAL && errno != ENOSYS) {
      return errno;
    }
    if (systeme.renommer(preparation.c_str(), donnees.c_str()) != 0) {
      return errno;
    }
  }
  synchroniserDossier(dossierDe(donnees), systeme);
  return 0;
}

// `message` as boutique-init says it on standard error.
std::string texteSignale(const std::string& message) {
  return "boutique-init : " + message;
}

void signaler(const std::string& message) {
  ecrireErreur(texteSignale(message));
}

std::string raison(int erreur) {
  return std::strerror(erreur);
}

// `cheminEnCause`, relative to `dossier` (empty: the folder itself), could not be made.
std::string texteEchec(const std::string& dossier, const std::string& cheminEnCause, int erreur) {
  if (cheminEnCause.empty()) {
    return texteSignale("impossible de créer le dossier " + dossier + " : " + raison(erreur) + "." +
                        kRienEcrit);
  }
  return texteSignale("impossible de créer " + cheminDans(dossier, cheminEnCause) + " : " +
                      raison(erreur) + ". La boutique n'a pas été créée.\n");
}

std::string texteLienSansCible(const std::string& chemin) {
  return texteSignale(chemin + " est un lien symbolique qui ne mène à rien." + kRienEcrit);
}

std::string texteSansVerrou(const std::string& dossier, int erreur) {
  return texteSignale("impossible de verrouiller le dossier " + dossier + " : " + raison(erreur) +
                      "." + kRienEcrit);
}

std::string texteDonneesExistantes(const std::string& dossier,
                                   const std::vector<std::string>& existants) {
  std::string texte;
  for (const std::string& chemin : existants) {
    texte += texteSignale(cheminDans(dossier, chemin) + " existe déjà.\n");
  }
  return texte + texteSignale(std::string("les données d'une boutique ne sont jamais écrasées.") +
                              kRienEcrit);
}

// What boutique-init says of a creation in `dossier` that failed as `code`, `erreur` and
// `cheminEnCause` say (ResultatCreation's).
std::string texteDuRefus(const std::string& dossier, int code, int erreur,
                         const std::string& cheminEnCause) {
  if (code == -1) {
    return texteDonneesExistantes(dossier, {cheminEnCause});
  }
  return code == -3 ? texteSansVerrou(dossier, erreur) : texteEchec(dossier, cheminEnCause, erreur);
}

// What stops the data folder of the shop in `dossier` (the folder `etatDossier` says) from
// becoming a whole shop by one rename, as a refusal with its text; `code` 0 when nothing does.
// `lien` receives what is at the data folder's name, `present` whether anything is. A data folder
// there must be an empty folder itself, on the disk of `dossier`, that no session holds: its
// session lock is then taken into `session` and kept there until the rename.
ResultatCreation examinerDonnees(const std::string& dossier, const struct stat& etatDossier,
                                 const SystemeFichiers& systeme, struct stat& lien, bool& present,
                                 DescripteurGarde& session) {
  const CheminsDonnees donnees = cheminsDonnees(dossier);
  const std::string nom = cheminDans(dossier, dossierDonnees());
  const std::string articles = fichiersDeDonnees()[0];
  present = systeme.etatLien(donnees.dossier.c_str(), lien) == 0;
  if (!present) {
    const int erreur = errno != ENOENT                                      ? errno
                       : systeme.acceder(dossier.c_str(), W_OK | X_OK) != 0 ? errno
                                                                            : 0;
    return erreur == 0 ? ResultatCreation{}
                       : ResultatCreation{-2, erreur, dossierDonnees(),
                                          texteEchec(dossier, dossierDonnees(), erreur)};
  }
  struct stat etat = lien;
  if (S_ISLNK(lien.st_mode) && systeme.etat(donnees.dossier.c_str(), etat) != 0) {
    // A link to nothing is there all the same, and a loop of links is no folder.
    const int erreur = errno;
    if (erreur == ENOENT) {
      return ResultatCreation{-1, erreur, dossierDonnees(), texteLienSansCible(nom)};
    }
    return ResultatCreation{-2, erreur, dossierDonnees(),
                            texteSignale("impossible d'utiliser le dossier " + nom + " : " +
                                         raison(erreur) + "." + kRienEcrit)};
  }
  if (!S_ISDIR(etat.st_mode)) {
    return ResultatCreation{-2, ENOTDIR, articles, texteEchec(dossier, articles, ENOTDIR)};
  }
  if (systeme.acceder(donnees.dossier.c_str(), W_OK | X_OK) != 0) {
    const int erreur = errno;
    return ResultatCreation{-2, erreur, articles, texteEchec(dossier, articles, erreur)};
  }
  const std::vector<std::string> existants = fichiersExistants(dossier, systeme);
  if (!existants.empty()) {
    return ResultatCreation{-1, EEXIST, existants.front(),
                            texteDonneesExistantes(dossier, existants)};
  }
  // A rename would replace the link, not its folder; files linked into that folder one by one
  // would not appear at once, and a kill between two links would leave a shop without password.
  if (S_ISLNK(lien.st_mode)) {
    return ResultatCreation{
        -1, EEXIST, dossierDonnees(),
        texteSignale(nom + " est un lien symbolique" + kAbsentOuVide + "." + kRienEcrit)};
  }
  if (lien.st_dev != etatDossier.st_dev) {
    return ResultatCreation{-1, EXDEV, dossierDonnees(),
                            texteSignale(nom + " est un point de montage" + kAbsentOuVide +
                                         ", sur le disque de " + dossier + "." + kRienEcrit)};
  }
  bool vide = false;
  if (const int erreur = lireSiVide(donnees.dossier, systeme, vide); erreur != 0) {
    return ResultatCreation{-2, erreur, dossierDonnees(),
                            texteSignale("impossible de lire le dossier " + nom + " : " +
                                         raison(erreur) + "." + kRienEcrit)};
  }
  if (!vide) {
    return ResultatCreation{
        -1, ENOTEMPTY, dossierDonnees(),
        texteSignale(nom + " n'est pas vide" + kAbsentOuVide + "." + kRienEcrit)};
  }
  // A session on the empty folder would go on in the one that replaces it, beside the next.
  if (verrouillerSession(donnees.dossier, systeme, session) != 0) {
    return ResultatCreation{-3, EWOULDBLOCK, dossierDonnees(),
                            texteSignale(nom +
                                         " est ouvert par une session de boutique ; réessayez "
                                         "lorsqu'elle sera terminée." +
                                         kRienEcrit)};
  }
  return {};
}

// Whether a shop can be made in the folder `dossier` that does not exist: only the folder itself
// is made, in a folder that must be there and writable.
bool verifierDossierAbsent(const std::string& dossier, const SystemeFichiers& systeme) {
  const std::string parent = dossierDe(dossier);
  struct stat etat {};
  if (systeme.etat(parent.c_str(), etat) != 0 ||
      systeme.acceder(parent.c_str(), W_OK | X_OK) != 0) {
    const int erreur = errno;
    ecrireErreur(texteEchec(dossier, "", erreur));
    return false;
  }
  return true;
}

// Whether a shop can be made in the data folder of `dossier`, the folder `etatDossier` says, with
// the message why not (examinerDonnees).
bool verifierDonnees(const std::string& dossier, const struct stat& etatDossier,
                     const SystemeFichiers& systeme) {
  struct stat lien {};
  bool present = false;
  DescripteurGarde session;
  const ResultatCreation refus =
      examinerDonnees(dossier, etatDossier, systeme, lien, present, session);
  if (refus.code != 0) {
    ecrireErreur(refus.refus);
    return false;
  }
  return true;
}

// As verifierDonnees, for the folder `dossier` that exists, once what a killed set-up left there is
// taken back under its lock, so that it neither blocks this one nor stays.
bool verifierDossierPresent(const std::string& dossier, const struct stat& etat,
                            const SystemeFichiers& systeme) {
  // A folder the user may not enter cannot hold the shop's files.
  if (systeme.acceder(dossier.c_str(), X_OK) != 0) {
    const int erreur = errno;
    signaler("impossible d'entrer dans le dossier " + dossier + " : " + raison(erreur) + "." +
             kRienEcrit);
    return false;
  }
  int erreur = 0;
  const DescripteurGarde verrou = verrouiller(dossier, systeme, erreur);
  if (verrou.descripteur() < 0) {
    ecrireErreur(texteSansVerrou(dossier, erreur));
    return false;
  }
  reprendreCreationInterrompue(dossier, systeme);
  return verifierDonnees(dossier, etat, systeme);
}

// Whether a shop can be made in `dossier`, with the message why not, before the password is typed
// in vain. REQUIRES: `dossier` does not end with a slash, but for "/".
bool verifierDossier(const std::string& dossier, const SystemeFichiers& systeme) {
  struct stat etat {};
  if (systeme.etat(dossier.c_str(), etat) == 0) {
    if (!S_ISDIR(etat.st_mode)) {
      signaler(dossier + " n'est pas un dossier." + kRienEcrit);
      return false;
    }
    return verifierDossierPresent(dossier, etat, systeme);
  }
  // A link to itself is ELOOP: it is no missing folder to make.
  if (const int erreur = errno; erreur != ENOENT) {
    signaler("impossible d'utiliser le dossier " + dossier + " : " + raison(erreur) + "." +
             kRienEcrit);
    return false;
  }
  struct stat lien {};
  if (systeme.etatLien(dossier.c_str(), lien) == 0) {
    ecrireErreur(texteLienSansCible(dossier));
    return false;
  }
  return verifierDossierAbsent(dossier, systeme);
}

// Shows `invite`, then reads one line with the echo off on a terminal; nothing at the end of input.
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

// Makes the shop in the folder of `ligne` with a shift drawn now. Returns the status.
int creerDans(const LigneDeCommande& ligne, const std::string& mdp,
              const SystemeFichiers& systeme) {
  const std::string& dossier = ligne.dossier;
  std::random_device alea;
  const ResultatCreation resultat = creerBoutique(mdp, choisirDecalage(alea), dossier, systeme);
  if (resultat.code == 0) {
    afficher("Boutique créée dans ", cheminDans(dossier, dossierDonnees()),
             " : catalogue vide, aucun client, mot de passe enregistré.\n"
             "Lancez boutique depuis ",
             ligne.parDefaut ? std::string("ce dossier") : dossier, " pour l'ouvrir.\n");
    return kStatutSucces;
  }
  ecrireErreur(resultat.refus);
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
  if (std::any_of(mdp.begin(), mdp.end(),
                  [](char c) { return estBlanc(static_cast<unsigned char>(c)); })) {
    return "il contient un blanc, alors que la connexion ne lit qu'un mot";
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

void reprendreCreationInterrompue(const std::string& racine, const SystemeFichiers& systeme) {
  supprimerPreparation(preparationVoisine(racine), systeme);
  const std::string interne = preparationInterne(racine);
  const CheminsDonnees prepares = cheminsDansDossier(interne);
  const CheminsDonnees donnees = cheminsDonnees(racine);
  // The password file is linked last: without it, the files linked before are the
  // preparation's own, never a shop's. With it the shop is whole, whatever the clean-up after the
  // links had removed of the preparation.
  struct stat etat {};
  if (systeme.etatLien(donnees.motDePasse.c_str(), etat) != 0) {
    for (const auto& [donnee, prepare] : {std::pair{donnees.articles, prepares.articles},
                                          std::pair{donnees.clients, prepares.clients}}) {
      if (memeFichier(donnee, prepare, systeme)) {
        systeme.supprimer(donnee.c_str());
      }
    }
  }
  supprimerPreparation(interne, systeme);
}

ResultatCreation creerBoutique(const std::string& mdp, int decalage, const std::string& racine,
                               const SystemeFichiers& systeme) {
  Creations creations{systeme, {}, {}};
  const auto echec = [&](int code, int raison, const std::string& chemin) {
    creations.defaire();
    return ResultatCreation{code, raison, chemin, texteDuRefus(racine, code, raison, chemin)};
  };
  if (racine != ".") {
    if (const int erreur = assurerDossier(racine, creations); erreur != 0) {
      return echec(-2, erreur, "");
    }
  }
  // Held until the shop is in place, the clean-up of a killed set-up included.
  int erreur = 0;
  const DescripteurGarde verrou = verrouiller(racine, systeme, erreur);
  if (verrou.descripteur() < 0) {
    return echec(-3, erreur, "");
  }
  reprendreCreationInterrompue(racine, systeme);
  struct stat etatRacine {};
  if (systeme.etat(racine.c_str(), etatRacine) != 0) {
    return echec(-2, errno, "");
  }
  struct stat lien {};
  bool nomPris = false;
  DescripteurGarde session;  // of the empty data folder, until it is replaced
  ResultatCreation refus = examinerDonnees(racine, etatRacine, systeme, lien, nomPris, session);
  if (refus.code != 0) {
    creations.defaire();
    return refus;
  }
  const CheminsDonnees donnees = cheminsDonnees(racine);
  const std::string preparation = preparationVoisine(racine);
  std::string cheminEnCause;
  erreur = preparer(preparation, mdp, decalage, creations, cheminEnCause);
  if (erreur != 0) {
    return echec(-2, erreur, cheminEnCause);
  }
  erreur = renommerEnPlace(preparation, donnees.dossier, nomPris ? &lien : nullptr, systeme);
  if (erreur != 0) {
    return echec(erreur == EEXIST || erreur == ENOTEMPTY ? -1 : -2, erreur, dossierDonnees());
  }
  return {};
}

int initialiserBoutique(int argc, const char* const* argv, const SystemeFichiers& systeme) {
  LigneDeCommande ligne;
  if (const std::optional<int> statut =
          lireLigneDeCommande(argc, argv, "boutique-init", kAide, ligne)) {
    return *statut;
  }
  ligne.dossier = sansBarresFinales(ligne.dossier);
  if (!verifierDossier(ligne.dossier, systeme)) {
    return kStatutRefus;
  }
  afficher("Création d'une boutique dans ", cheminDans(ligne.dossier, dossierDonnees()), "\n");
  const std::optional<std::string> mdp = saisirMotDePasse();
  if (!mdp) {
    return kStatutRefus;
  }
  return creerDans(ligne, *mdp, systeme);
}
