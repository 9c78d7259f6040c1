// The console: how a number or a word is read from standard input, what the end of input does
// (every read but lireLigne and ignorerFinDeLigne runs its handler), and how texts reach standard
// output, a buffer written with write(2) in large blocks: when full, before a read that would
// wait, before a write to standard error, before a data file is opened or saved, and at the end.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/core_logic/console/ecriture_nombres.hpp"
#include "app/core_logic/console/flux_octets.hpp"

// Reads an integer as scanf's %d, the rest of the line left pending; false when none starts there
// or it is out of int's range.
bool lireEntier(int& valeur);

// Reads a float as %f, like lireEntier, a decimal comma taken as a point; false too for nan, inf
// and values beyond float's range, which must never reach the tables.
bool lireFlottant(float& valeur);

// Reads a double as %lf, decimal comma included; nan and infinities pass, as the budget expects.
bool lireDouble(double& valeur);

// Reads a word as %s; returns its first tailleMax + 1 bytes at most, enough to tell a longer one.
std::string lireMot(std::size_t tailleMax);

// lireMot, nothing shown on a terminal (SaisieMasquee), the word cut at its first NUL byte: no
// keyboard types one, and it must never reach the password file.
std::string lireMotSecret(std::size_t tailleMax);

// Drops the rest of the current line, its newline included.
void ignorerFinDeLigne();

// Reads the rest of the line into `ligne`, newline dropped, its first tailleMax bytes kept;
// false at the end of input, reading nothing.
bool lireLigne(std::string& ligne, std::size_t tailleMax);

// Validated reads, described as data: what is read, what is accepted, what answers a refusal.

enum class Flux { sortie, erreur };

// When the rest of a refused line is dropped: before the refusal text, or after. Something must
// be: a reader that fails without taking anything would read the same entry for ever.
enum class Rejet { avantTexte, apresTexte };

// The answer to a refused entry, in order: the line dropped (avantTexte), `texte` to its stream,
// the line dropped (apresTexte), then `rappel` on standard output (the question again).
struct Refus {
  Flux flux;
  std::string_view texte;
  Rejet rejet;
  std::string_view rappel = {};
};

// A validated read: `lire` reads a value (false when none reads), `accepte` takes it or not, and
// each refusal gets `refus` and a new read. With rejetApres the accepted line's rest is dropped.
template <typename T, typename Accepte>
struct SaisieValidee {
  bool (*lire)(T&);
  Accepte accepte;
  Refus refus;
  bool rejetApres = false;
};
template <typename T, typename Accepte>
SaisieValidee(bool (*)(T&), Accepte, Refus) -> SaisieValidee<T, Accepte>;
template <typename T, typename Accepte>
SaisieValidee(bool (*)(T&), Accepte, Refus, bool) -> SaisieValidee<T, Accepte>;

// The answer of a yes-or-no question, whichever of the two means yes.
constexpr bool zeroOuUn(int valeur) {
  return valeur == 0 || valeur == 1;
}

// Answers a refused entry as `refus` says.
void refuser(const Refus& refus);

// A read asked again: its reader cannot fail, having answered and dropped wrong entries itself
// (verifInt, verifFloat); a value `accepte` refuses gets `refus`, and nothing is dropped.
struct RefusSansRejet {
  Flux flux;
  std::string_view texte;
  std::string_view rappel = {};
};
template <typename T, typename Accepte>
struct SaisieRedemandee {
  T (*lire)();
  Accepte accepte;
  RefusSansRejet refus;
};
template <typename T, typename Accepte>
SaisieRedemandee(T (*)(), Accepte, RefusSansRejet) -> SaisieRedemandee<T, Accepte>;

// Answers a refused value as `refus` says.
void refuser(const RefusSansRejet& refus);

// Runs the validated read `saisie` until an entry is accepted, and returns it.
template <typename T, typename Accepte>
T lireValide(const SaisieValidee<T, Accepte>& saisie) {
  T valeur{};
  while (!saisie.lire(valeur) || !saisie.accepte(valeur)) {
    refuser(saisie.refus);
  }
  if (saisie.rejetApres) {
    ignorerFinDeLigne();
  }
  return valeur;
}

// Runs the read asked again `saisie` until a value is accepted, and returns it.
template <typename T, typename Accepte>
T lireValide(const SaisieRedemandee<T, Accepte>& saisie) {
  T valeur = saisie.lire();
  while (!saisie.accepte(valeur)) {
    refuser(saisie.refus);
    valeur = saisie.lire();
  }
  return valeur;
}

// Texts known at build time joined into one std::array, such as a menu written at once.
template <std::size_t... Tailles>
constexpr auto joindre(const char (&... textes)[Tailles]) {
  std::array<char, ((Tailles - 1) + ...)> tout{};
  std::size_t position = 0;
  for (const std::string_view texte : {std::string_view(textes, Tailles - 1)...}) {
    for (const char c : texte) {
      tout[position++] = c;
    }
  }
  return tout;
}

// A joined text, as a text.
template <std::size_t Taille>
constexpr std::string_view enTexte(const std::array<char, Taille>& texte) {
  return {texte.data(), Taille};
}

// Sets what the end of input does; returns the handler it replaces. The default writes a newline,
// puts the terminal back and exits with status 0, saving nothing; a test harness sets one that
// takes control back (one that returns is followed by the default).
using GestionnaireFinEntree = void (*)();
GestionnaireFinEntree definirFinEntree(GestionnaireFinEntree gestionnaire);

// Runs the end-of-input handler; the reads call it when standard input is closed.
[[noreturn]] void terminerSurFinEntree();

// Sets the stream the reads take from (nullptr: standard input) and returns the one it replaces.
FluxOctets* definirEntree(FluxOctets* flux);

// Writes the text to standard output as it stands (a prompt or a formatted text).
void afficherTexte(std::string_view texte);

// Writes the text and a newline to standard output.
void afficherLigne(std::string_view texte);

// Standard output as a destination of composer.
struct SortieConsole {
  static void append(const char* octets, std::size_t taille);
};

// The output buffer as afficher writes into it, for afficher alone.
namespace detail {

// Room for `taille` bytes at the end of the buffer, or nullptr.
char* reserverSortie(std::size_t taille);

// Ends what was written at reserverSortie's position: `fin` is its end.
void validerSortie(const char* fin);

}  // namespace detail

// Writes the pieces (texts as they stand, ints as %d, Montant as %.2f) straight into the buffer
// when it has room for the most they may take, else one by one, so that the buffer is written out
// where it always was. Inlined, so that a literal's length is known at build time.
template <typename... Morceaux>
[[gnu::always_inline]] inline void afficher(const Morceaux&... morceaux) {
  if (char* fin = detail::reserverSortie((tailleMax(morceaux) + ...))) {
    ((fin = ecrireMorceau(fin, morceaux)), ...);
    detail::validerSortie(fin);
  } else {
    SortieConsole sortie;
    composer(sortie, morceaux...);
  }
}

// Writes what standard output holds.
void viderSortie();

// viderSortie before a save: a broken output (a reader gone, a size limit) neither ends the
// program nor stops the save. What cannot be written is dropped; the next write meets the signal.
void viderSortieAvantSauvegarde();

// Writes the text to standard error, standard output flushed first so that both keep their order.
void ecrireErreur(std::string_view texte);

// Writes to standard error, as perror does, the report of `appel` failed with `erreur` (errno).
void signalerErreurSysteme(const char* appel, int erreur);

// Ends the console as the C library ends its streams at exit: flushes standard output and gives
// back to a seekable standard input what was read ahead and not used.
void terminerConsole();
