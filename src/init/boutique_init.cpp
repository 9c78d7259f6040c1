// boutique-init: sets up a new shop in a folder (the current one by default): its data folder,
// an empty catalogue, an empty client table and the manager password, typed twice.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/core_logic/console.hpp"
#include "app/core_logic/initialisation.hpp"
#include "app/core_logic/responsable.hpp"

namespace {

constexpr int kStatutSucces = 0;
constexpr int kStatutRefus = 1;
constexpr int kStatutUsage = 2;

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

// Writes "boutique-init : " and the message to standard error.
void signaler(const std::string& message) {
  ecrireErreur("boutique-init : " + message);
}

int refuserAppel(const std::string& message) {
  signaler(message + "\nEssayez « boutique-init --help ».\n");
  return kStatutUsage;
}

// `chemin` under `dossier` as the user wrote the folder.
std::string dans(const std::string& dossier, const std::string& chemin) {
  if (!dossier.empty() && dossier.back() == '/') {
    return dossier + chemin;
  }
  return dossier + "/" + chemin;
}

// Whether the folder that would hold the folder `dossier` is there; errno tells why not.
bool parentExiste(std::string dossier) {
  while (dossier.size() > 1 && dossier.back() == '/') {
    dossier.pop_back();
  }
  const std::string parent = std::filesystem::path(dossier).parent_path().string();
  struct stat etat {};
  return ::stat(parent.empty() ? "." : parent.c_str(), &etat) == 0;
}

// Puts the terminal's echo back and lets the signal end the process as it would have.
// Only async-signal-safe calls: the echo was on before the entry, so setting it is restoring it.
void retablirEchoPuisFinir(int signal) {
  termios reglages{};
  if (::tcgetattr(STDIN_FILENO, &reglages) == 0) {
    reglages.c_lflag |= ECHO;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &reglages);
  }
  const ssize_t ecrits = ::write(STDOUT_FILENO, "\n", 1);
  static_cast<void>(ecrits);
  std::raise(signal);  // delivered once this handler returns, with the default action
}

// For its lifetime, the terminal on standard input (if it is one) does not echo what is typed.
// A signal that ends the process meanwhile puts the echo back first.
class SaisieMasquee {
 public:
  SaisieMasquee() {
    if (::isatty(STDIN_FILENO) == 0 || ::tcgetattr(STDIN_FILENO, &avant_) != 0 ||
        (avant_.c_lflag & ECHO) == 0) {
      return;
    }
    struct sigaction action {};
    action.sa_handler = retablirEchoPuisFinir;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignaux.size(); ++i) {
      ::sigaction(kSignaux[i], nullptr, &anciennes_[i]);
      // A signal the caller chose to ignore stays ignored.
      if (anciennes_[i].sa_handler != SIG_IGN) {
        ::sigaction(kSignaux[i], &action, nullptr);
      }
    }
    signauxPris_ = true;
    termios sansEcho = avant_;
    sansEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Flushed: what was typed before the echo went off has been shown, it is no password.
    masquee_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &sansEcho) == 0;
  }

  ~SaisieMasquee() {
    if (masquee_) {
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &avant_);
    }
    if (signauxPris_) {
      for (std::size_t i = 0; i < kSignaux.size(); ++i) {
        ::sigaction(kSignaux[i], &anciennes_[i], nullptr);
      }
    }
  }

  SaisieMasquee(const SaisieMasquee&) = delete;
  SaisieMasquee& operator=(const SaisieMasquee&) = delete;

 private:
  static constexpr std::array<int, 4> kSignaux = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
  termios avant_{};
  std::array<struct sigaction, kSignaux.size()> anciennes_{};
  bool signauxPris_ = false;
  bool masquee_ = false;
};

// Shows `invite`, then reads one line of standard input with the echo off on a terminal; the
// newline is not part of it. Returns nothing at the end of input before any byte.
std::optional<std::string> lireMotDePasse(const char* invite) {
  std::optional<std::string> ligne;
  {
    const SaisieMasquee masque;
    afficherTexte(invite);
    viderSortie();
    int c = 0;
    while ((c = std::getchar()) != EOF) {
      if (!ligne) {
        ligne.emplace();
      }
      if (c == '\n') {
        break;
      }
      // Past a password's length the entry is refused whatever follows: it is not kept.
      if (ligne->size() <= kLongueurMaxMotDePasse) {
        ligne->push_back(static_cast<char>(c));
      }
    }
  }
  afficherTexte("\n");  // the Enter key was not echoed
  return ligne;
}

// What the command line asks for.
struct Appel {
  std::string dossier = ".";  // the shop's folder
  bool parDefaut = true;      // no folder was named: the current one
};

// Reads the command line into `appel`. Returns the status to end with at once (after the help,
// or a wrong call with its message), or nothing to go on.
std::optional<int> lireAppel(int argc, char** argv, Appel& appel) {
  std::vector<std::string> dossiers;
  bool finOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!finOptions && (argument == "-h" || argument == "--help")) {
      afficherTexte(kAide);
      return kStatutSucces;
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
// password is asked for, so that it is not typed in vain.
bool verifierDossier(const std::string& dossier) {
  struct stat etat {};
  if (::stat(dossier.c_str(), &etat) == 0) {
    if (!S_ISDIR(etat.st_mode)) {
      signaler(dossier + " n'est pas un dossier." + kRienEcrit);
      return false;
    }
  } else if (errno != ENOENT) {
    signaler("impossible d'utiliser le dossier " + dossier + " : " + std::strerror(errno) + "." +
             kRienEcrit);
    return false;
  } else if (!parentExiste(dossier)) {
    // Only the folder itself is made: the one that will hold it must be there.
    signaler("impossible de créer le dossier " + dossier + " : " + std::strerror(errno) + "." +
             kRienEcrit);
    return false;
  }
  const std::vector<std::string> existants = fichiersExistants(dossier);
  if (!existants.empty()) {
    refuserDonneesExistantes(dossier, existants);
    return false;
  }
  return true;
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
int creerDans(const Appel& appel, const std::string& mdp) {
  const std::string& dossier = appel.dossier;
  // Made here, it is removed again on failure, by its full path since the shop's folder is
  // the working directory by then.
  std::filesystem::path dossierCree;
  if (::mkdir(dossier.c_str(), 0777) == 0) {
    std::error_code erreur;
    dossierCree = std::filesystem::canonical(dossier, erreur);
  } else if (errno != EEXIST) {
    signaler("impossible de créer le dossier " + dossier + " : " + std::strerror(errno) + "." +
             kRienEcrit);
    return kStatutRefus;
  }
  // The data paths are relative to the working directory.
  if (::chdir(dossier.c_str()) != 0) {
    const int raison = errno;
    if (!dossierCree.empty()) {
      ::rmdir(dossierCree.c_str());
    }
    signaler("impossible d'entrer dans le dossier " + dossier + " : " + std::strerror(raison) +
             "." + kRienEcrit);
    return kStatutRefus;
  }
  std::random_device alea;
  std::string cheminEnCause;
  const int resultat = creerBoutique(mdp, choisirDecalage(alea), cheminEnCause);
  if (resultat == 0) {
    afficher("Boutique créée dans ", dans(dossier, dossierDonnees()),
             " : catalogue vide, aucun client, mot de passe enregistré.\n"
             "Lancez boutique depuis ",
             appel.parDefaut ? std::string("ce dossier") : dossier, " pour l'ouvrir.\n");
    return kStatutSucces;
  }
  const int raison = errno;
  if (!dossierCree.empty()) {
    ::rmdir(dossierCree.c_str());
  }
  if (resultat == -1) {
    refuserDonneesExistantes(dossier, {cheminEnCause});
  } else {
    signaler("impossible de créer " + dans(dossier, cheminEnCause) + " : " + std::strerror(raison) +
             ". La boutique n'a pas été créée.\n");
  }
  return kStatutRefus;
}

// The whole run; returns the exit status.
int executer(int argc, char** argv) {
  Appel appel;
  if (const std::optional<int> statut = lireAppel(argc, argv, appel)) {
    return *statut;
  }
  if (!verifierDossier(appel.dossier)) {
    return kStatutRefus;
  }
  afficher("Création d'une boutique dans ", dans(appel.dossier, dossierDonnees()), "\n");
  const std::optional<std::string> mdp = saisirMotDePasse();
  if (!mdp) {
    return kStatutRefus;
  }
  return creerDans(appel, *mdp);
}

}  // namespace

int main(int argc, char** argv) {
  const int statut = executer(argc, argv);
  terminerConsole();
  return statut;
}
