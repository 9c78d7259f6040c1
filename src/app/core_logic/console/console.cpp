// The console: its reads, the end of input, and the buffer of standard output.
#include "app/core_logic/console/console.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/core_logic/console/flux_descripteur.hpp"
#include "app/core_logic/console/lecture_nombres.hpp"
#include "app/core_logic/console/saisie_masquee.hpp"
#include "app/core_logic/console/signaux_ignores.hpp"

namespace {

// Reads take bytes from the stream in console.entree, standard input unless definirEntree set
// another, and texts gather in one output buffer kept in the same global state. The two sides meet
// in viderSortie, which the standard input stream calls before a read that would wait, so a prompt
// is out before the user has to answer. Number and word reads skip blanks first and go to the
// end-of-input handler when nothing is left, whereas lireLigne and ignorerFinDeLigne just stop.
// terminerConsole belongs at the end of the run: it flushes, then hands unused input back.
constexpr std::size_t kTailleEntree = std::size_t{1} << 12;
constexpr std::size_t kTailleSortie = std::size_t{1} << 16;

// Writes all of it, waiting while a non-blocking descriptor is full. What cannot be written (a
// closed pipe whose signal is ignored, a full disk) is dropped, as the C library drops it.
void ecrireOuAbandonner(int descripteur, const char* octets, std::size_t taille) {
  while (taille > 0) {
    const ssize_t ecrits = ::write(descripteur, octets, taille);
    // A write may take part of the block: of 70000 bytes, 65536 taken leaves 4464 for the next
    // turn.
    if (ecrits > 0) {
      octets += ecrits;
      taille -= static_cast<std::size_t>(ecrits);
    } else if (ecrits < 0 && errno == EINTR) {
      continue;
    } else if (ecrits < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Sleeping in poll avoids spinning on a full descriptor; its result is not needed, as the
      // next write reports the state.
      pollfd attente{descripteur, POLLOUT, 0};
      ::poll(&attente, 1, -1);
    } else {
      return;
    }
  }
}

// The process's standard streams, as the C library keeps its own.
struct EtatConsole {
  std::array<char, kTailleSortie> sortie;
  std::size_t tailleSortie = 0;
  std::array<char, kTailleEntree> tamponEntree;
  // The stream is built over tamponEntree, so it stays declared after it. `entree` points into
  // this same object, so a copied EtatConsole would still read through the first one's stream.
  FluxDescripteur entreeStandard{STDIN_FILENO, tamponEntree, viderSortie};
  FluxOctets* entree = &entreeStandard;
  GestionnaireFinEntree finEntree = nullptr;  // nullptr: the program's own
};

EtatConsole console;

// std::exit flushes the C library's streams but knows nothing of this buffer, hence
// terminerConsole before it.
[[noreturn]] void finEntreeDuProgramme() {
  retablirTerminal();
  afficherTexte("\n");
  terminerConsole();
  std::exit(0);
}

void sauterBlancsOuTerminer() {
  if (!sauterBlancs(*console.entree)) {
    terminerSurFinEntree();
  }
}

// `valeur` is assigned on success alone, so a refused entry leaves the caller's value as it was.
template <typename T>
bool lireNombre(T& valeur, Conversion (*convertir)(FluxOctets&, T&)) {
  sauterBlancsOuTerminer();
  T lu{};
  if (convertir(*console.entree, lu) != Conversion::reussie) {
    return false;
  }
  valeur = lu;
  return true;
}

}  // namespace

bool lireEntier(int& valeur) {
  return lireNombre(valeur, convertirEntier);
}

bool lireFlottant(float& valeur) {
  float lu = 0;
  if (!lireNombre(lu, convertirFlottantSaisi) || !std::isfinite(lu)) {
    return false;
  }
  valeur = lu;
  return true;
}

bool lireDouble(double& valeur) {
  return lireNombre(valeur, convertirDoubleSaisi);
}

std::string lireMot(std::size_t tailleMax) {
  sauterBlancsOuTerminer();
  std::string mot;
  // With a bound of 8, a word of 20 letters comes back as 9 bytes, which shows it is too long;
  // passerMot then drops the rest, so the next read does not start inside it.
  convertirMot(*console.entree, mot, tailleMax + 1);
  passerMot(*console.entree);  // what is past the bound can no longer matter
  return mot;
}

std::string lireMotSecret(std::size_t tailleMax) {
  std::string mot;
  {
    const SaisieMasquee masque(RetourLigne::montreParLeTerminal);
    mot = lireMot(tailleMax);
  }
  if (const std::size_t nul = mot.find('\0'); nul != std::string::npos) {
    mot.resize(nul);
  }
  return mot;
}

void ignorerFinDeLigne() {
  FluxOctets& flux = *console.entree;
  for (int c = flux.regarder(); c >= 0; c = flux.regarder()) {
    flux.prendre();
    if (c == '\n') {
      return;
    }
  }
}

void refuser(const Refus& refus) {
  if (refus.rejet == Rejet::avantTexte) {
    ignorerFinDeLigne();
  }
  if (refus.flux == Flux::erreur) {
    ecrireErreur(refus.texte);
  } else {
    afficherTexte(refus.texte);
  }
  if (refus.rejet == Rejet::apresTexte) {
    ignorerFinDeLigne();
  }
  afficherTexte(refus.rappel);
}

void refuser(const RefusSansRejet& refus) {
  if (refus.flux == Flux::erreur) {
    ecrireErreur(refus.texte);
  } else {
    afficherTexte(refus.texte);
  }
  afficherTexte(refus.rappel);
}

bool lireLigne(std::string& ligne, std::size_t tailleMax) {
  ligne.clear();
  FluxOctets& flux = *console.entree;
  // An empty line returns true with `ligne` empty; false means that no byte was left.
  if (flux.regarder() < 0) {
    return false;
  }
  for (int c = flux.regarder(); c >= 0; c = flux.regarder()) {
    flux.prendre();
    if (c == '\n') {
      break;
    }
    // Bytes past the bound are still taken: "abcdef" with a bound of 4 gives "abcd", and the next
    // read starts on the next line.
    if (ligne.size() < tailleMax) {
      ligne.push_back(static_cast<char>(c));
    }
  }
  return true;
}

GestionnaireFinEntree definirFinEntree(GestionnaireFinEntree gestionnaire) {
  const GestionnaireFinEntree ancien = console.finEntree;
  console.finEntree = gestionnaire;
  return ancien;
}

void terminerSurFinEntree() {
  if (console.finEntree != nullptr) {
    console.finEntree();
  }
  finEntreeDuProgramme();  // a handler that returns still ends the read
}

FluxOctets* definirEntree(FluxOctets* flux) {
  // Standard input is reported as nullptr, so passing the result back to definirEntree restores
  // either kind of stream.
  FluxOctets* const ancien = console.entree == &console.entreeStandard ? nullptr : console.entree;
  console.entree = flux != nullptr ? flux : &console.entreeStandard;
  return ancien;
}

void SortieConsole::append(const char* octets, std::size_t taille) {
  if (taille == 0) {
    return;  // an empty text may have no bytes at all to point at
  }
  // With 65000 bytes held, 1000 more would make 66000, over 65536: the buffer is flushed and the
  // text starts at 0. A text larger than the whole buffer is written directly, after that flush,
  // which keeps the order.
  if (console.tailleSortie + taille > console.sortie.size()) {
    viderSortie();
    if (taille > console.sortie.size()) {
      ecrireOuAbandonner(STDOUT_FILENO, octets, taille);
      return;
    }
  }
  std::memcpy(console.sortie.data() + console.tailleSortie, octets, taille);
  console.tailleSortie += taille;
}

namespace detail {

char* reserverSortie(std::size_t taille) {
  // tailleSortie never exceeds the buffer's size, so the subtraction cannot wrap. Nothing is
  // marked as used until validerSortie, so no other text may be appended in between.
  if (taille > console.sortie.size() - console.tailleSortie) {
    return nullptr;
  }
  return console.sortie.data() + console.tailleSortie;
}

void validerSortie(const char* fin) {
  console.tailleSortie = static_cast<std::size_t>(fin - console.sortie.data());
}

}  // namespace detail

void afficherTexte(std::string_view texte) {
  SortieConsole{}.append(texte.data(), texte.size());
}

void afficherLigne(std::string_view texte) {
  afficher(texte, "\n");
}

void viderSortie() {
  const std::size_t taille = console.tailleSortie;
  console.tailleSortie = 0;
  ecrireOuAbandonner(STDOUT_FILENO, console.sortie.data(), taille);
}

void viderSortieAvantSauvegarde() {
  // The guard lasts until the function returns, so a broken output makes write fail with an error,
  // which ecrireOuAbandonner answers by dropping the bytes.
  const SignauxIgnores sansSignal{SIGPIPE, SIGXFSZ};
  viderSortie();
}

void ecrireErreur(std::string_view texte) {
  viderSortie();
  ecrireOuAbandonner(STDERR_FILENO, texte.data(), texte.size());
}

// The error number is a parameter because the flush inside ecrireErreur can change errno.
void signalerErreurSysteme(const char* appel, int erreur) {
  std::string rapport = appel;
  composer(rapport, ": ", std::strerror(erreur), "\n");
  ecrireErreur(rapport);
}

void terminerConsole() {
  viderSortie();
  // If a file gave 4096 bytes and 100 were used, its offset moves back by 3996; a pipe cannot seek
  // and is left alone.
  console.entreeStandard.rendreAvance();
}
