// The console's rules, in one place: how a number or a word is read from standard input, what
// the end of input does, and how texts reach standard output and standard error. Every screen
// reads and writes through these functions only.
//
// Standard output is the console's own buffer, written with write(2) in large blocks. It is
// written out when full, before a read that would wait for input, before every write to standard
// error, before a data file is opened for reading or saved (viderSortie,
// viderSortieAvantSauvegarde), and when the program ends (terminerConsole).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/core_logic/console/ecriture_nombres.hpp"
#include "app/core_logic/console/flux_octets.hpp"

// Reads an integer (scanf %d): skips whitespace and takes what %d takes, leaving the rest of the
// line pending. Returns false when no integer starts there or it lies outside the range of int;
// the byte that ended it, and so the rest of the line, is still pending. At the end of input the
// end-of-input handler runs.
bool lireEntier(int& valeur);

// Reads a single-precision decimal number (scanf %f) like lireEntier, a decimal comma taken as a
// point (convertirFlottantSaisi). Also returns false for nan, inf and values beyond the range of
// float: they must never reach the tables.
bool lireFlottant(float& valeur);

// Reads a double-precision decimal number (scanf %lf) like lireFlottant, decimal comma included;
// nan and infinities are accepted, as the budget's rules expect.
bool lireDouble(double& valeur);

// Reads a word (scanf %s): skips whitespace and takes the whole run of non-blank bytes, of which
// it returns the first tailleMax + 1 at most: enough to tell a word longer than tailleMax. A word
// read cannot fail; at the end of input the end-of-input handler runs.
std::string lireMot(std::size_t tailleMax);

// Reads a word typed for a password, as lireMot does. On a terminal nothing of it is shown while
// the read waits (SaisieMasquee). Only the bytes before its first NUL byte are the word: no
// keyboard types one, and a NUL must never reach the password file.
std::string lireMotSecret(std::size_t tailleMax);

// Drops the rest of the current line, its newline included. At the end of input it just stops.
void ignorerFinDeLigne();

// Reads the rest of the current line into `ligne`, its newline taken and not kept, and of its
// bytes keeps the first tailleMax only. Returns false, having read nothing, at the end of input;
// the end-of-input handler does not run: the caller says what the end means.
bool lireLigne(std::string& ligne, std::size_t tailleMax);

// Validated reads, described as data: what is read, what is accepted, what answers a refusal.

// The stream a refusal text goes to.
enum class Flux { sortie, erreur };

// When the rest of a refused line is dropped: before the refusal text, or after it. A reader
// that can fail without taking anything must drop something, or the refused entry would be read
// again for ever; a read asked again without dropping anything is a SaisieRedemandee, whose
// reader cannot fail.
enum class Rejet { avantTexte, apresTexte };

// What answers a refused entry, in this order: the rest of the line dropped (avantTexte), the
// text written as it stands to its stream, the rest dropped (apresTexte), then `rappel` written
// to standard output (the question again).
struct Refus {
  Flux flux;
  std::string_view texte;
  Rejet rejet;
  std::string_view rappel = {};
};

// A validated read: `lire` reads a value (false when none could be read there), `accepte` says
// whether it is taken, and every refused entry gets `refus` and a new read. With rejetApres, the
// rest of the accepted entry's line is dropped too; otherwise it stays pending.
template <typename T, typename Accepte>
struct SaisieValidee {
  bool (*lire)(T&);
  Accepte accepte;
  Refus refus;
  bool rejetApres = false;
};
// Its types are those of the reader and of the test it is written with.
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

// A read asked again whose reader always ends with a value, having answered and dropped the
// wrong entries itself (verifInt, verifFloat): a value `accepte` refuses gets `refus` (its text,
// then `rappel` on standard output), and nothing of the input is dropped, none of the refused
// entry being left. Its reader is no bool (*)(T&), so it cannot be one that may fail.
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

// Runs the validated read `saisie` until an entry is accepted, and returns that entry. At the
// end of input, the end-of-input handler runs, as at every read.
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

// Texts known when the program is built, joined then into one, such as a whole menu, so that it
// is written at once: joindre(kEnteteMenu, "ligne\n", kBordureMenu) is a std::array of their
// bytes.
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

// What the end of input does. The program's handler (the default) writes one newline to
// standard output, puts back a terminal that a password read changed, ends the console and the
// process with status 0, saving nothing. A harness
// that runs the program inside its own process sets a handler that gives it control back
// (it must not return into the read). Returns the handler it replaces.
using GestionnaireFinEntree = void (*)();
GestionnaireFinEntree definirFinEntree(GestionnaireFinEntree gestionnaire);

// Runs the end-of-input handler; the reads call it when standard input is closed.
[[noreturn]] void terminerSurFinEntree();

// The stream the reads take from: standard input, unless a test installs its own. Returns the
// one it replaces; nullptr gives back standard input.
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

// Room for `taille` bytes at the end of standard output's buffer; nullptr when it has not that
// much left.
char* reserverSortie(std::size_t taille);

// Ends what was written at reserverSortie's position: `fin` is its end.
void validerSortie(const char* fin);

}  // namespace detail

// Writes the pieces to standard output: texts as they stand, ints as %d, Montant as %.2f. They
// are written straight into the buffer when it has room for the most they may take; near its end
// they go one by one, so that the buffer is written out where it always was. Inlined where it is
// called, where a literal's length is known when the program is built, as its bytes are.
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

// Writes what standard output holds before a save: a broken output (a reader gone, a size limit
// reached) neither ends the program nor stops the save. What cannot be written is dropped, and
// the next write after the save meets the signal's default action as it would have.
void viderSortieAvantSauvegarde();

// Writes the text to standard error as it stands, after flushing standard output so that the
// two streams keep the order in which their texts were produced.
void ecrireErreur(std::string_view texte);

// Writes the system's report for the call `appel` that failed with `erreur` (an errno), as
// perror does: the name, a colon, a blank, the system's text for the reason, a newline.
void signalerErreurSysteme(const char* appel, int erreur);

// Ends the console as the C library ends its streams at exit: flushes standard output and gives
// back to a seekable standard input what was read ahead and not used.
void terminerConsole();
