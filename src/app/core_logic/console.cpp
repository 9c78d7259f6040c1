// The console: buffering of standard input, the reads of numbers and words, the end of input,
// and the writing of texts to standard output and standard error.
#include "app/core_logic/console.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

constexpr std::size_t kTailleInitiale = std::size_t{1} << 16;

bool estBlanc(int c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

[[noreturn]] void quitterSurFinEntree() {
  afficherTexte("\n");
  std::exit(0);
}

std::streambuf& entree() {
  return *std::cin.rdbuf();
}

// Skips whitespace, newlines included; ends the program when the input ends first.
void sauterBlancs() {
  std::streambuf& flux = entree();
  for (;;) {
    const int c = flux.sgetc();
    if (c == std::char_traits<char>::eof()) {
      terminerSurFinEntree();
    }
    if (!estBlanc(c)) {
      return;
    }
    flux.sbumpc();
  }
}

// Takes the run of non-blank bytes that starts here.
std::string prendreMot() {
  std::streambuf& flux = entree();
  std::string mot;
  for (int c = flux.sgetc(); c != std::char_traits<char>::eof() && !estBlanc(c); c = flux.sgetc()) {
    mot.push_back(static_cast<char>(c));
    flux.sbumpc();
  }
  return mot;
}

// Gives back the last bytes taken; the buffer keeps the whole current line for this.
void rendre(std::size_t nombre) {
  for (; nombre > 0; --nombre) {
    entree().sungetc();
  }
}

// The C library's own %f and %lf conversions decide where a decimal number ends, so that a
// dangling exponent ("2e") or a bare "0x" is taken exactly as scanf takes it.
template <typename T>
std::size_t analyserDecimal(const char* texte, T& valeur, const char* conversion) {
  if (estBlanc(texte[0])) {
    return 0;  // sscanf would skip it
  }
  T lu{};
  int pris = 0;
  if (std::sscanf(texte, conversion, &lu, &pris) != 1) {
    return 0;
  }
  valeur = lu;
  return static_cast<std::size_t>(pris);
}

// A nan, an infinity or a value beyond the range of float is no number for the console's
// single-precision reads, exactly as a word of letters: the read fails and consumes nothing.
std::size_t analyserFlottantFini(const char* texte, float& valeur) {
  float lu = 0;
  const std::size_t pris = analyserFlottant(texte, lu);
  if (pris == 0 || !std::isfinite(lu)) {
    return 0;
  }
  valeur = lu;
  return pris;
}

// A number is read from the word ahead: what the parser takes is kept, the rest given back.
template <typename T>
bool lireNombre(T& valeur, std::size_t (*analyser)(const char*, T&)) {
  sauterBlancs();
  const std::string mot = prendreMot();
  T lu{};
  const std::size_t pris = analyser(mot.c_str(), lu);
  rendre(mot.size() - pris);
  if (pris == 0) {
    return false;
  }
  valeur = lu;
  return true;
}

}  // namespace

TamponEntree::TamponEntree(int descripteur) : descripteur_(descripteur), tampon_(kTailleInitiale) {
  setg(tampon_.data(), tampon_.data(), tampon_.data());
}

void TamponEntree::finEntree() {
  quitterSurFinEntree();
}

TamponEntree::int_type TamponEntree::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  if (finAtteinte_) {
    return traits_type::eof();
  }
  // The current line moves to the front, so that everything read of it can still be given back.
  char* debutLigne = gptr();
  while (debutLigne > eback() && debutLigne[-1] != '\n') {
    --debutLigne;
  }
  const std::size_t garde = static_cast<std::size_t>(gptr() - debutLigne);
  std::memmove(tampon_.data(), debutLigne, garde);
  if (garde > tampon_.size() / 2) {
    tampon_.resize(tampon_.size() * 2);
  }

  std::fflush(stdout);  // the read below may wait for the user: the prompt must be on screen
  ssize_t lus = 0;
  do {
    lus = ::read(descripteur_, tampon_.data() + garde, tampon_.size() - garde);
  } while (lus < 0 && errno == EINTR);

  char* base = tampon_.data();
  if (lus <= 0) {
    finAtteinte_ = true;
    setg(base, base + garde, base + garde);
    return traits_type::eof();
  }
  setg(base, base + garde, base + garde + lus);
  return traits_type::to_int_type(*gptr());
}

std::size_t analyserEntier(const char* texte, int& valeur) {
  const bool signe = texte[0] == '+' || texte[0] == '-';
  if (std::isdigit(static_cast<unsigned char>(texte[signe ? 1 : 0])) == 0) {
    return 0;
  }
  errno = 0;
  char* fin = nullptr;
  const long lu = std::strtol(texte, &fin, 10);
  if (errno == ERANGE || lu < INT_MIN || lu > INT_MAX) {
    return 0;
  }
  valeur = static_cast<int>(lu);
  return static_cast<std::size_t>(fin - texte);
}

std::size_t analyserFlottant(const char* texte, float& valeur) {
  return analyserDecimal(texte, valeur, "%f%n");
}

std::size_t analyserDouble(const char* texte, double& valeur) {
  return analyserDecimal(texte, valeur, "%lf%n");
}

bool lireEntier(int& valeur) {
  return lireNombre(valeur, analyserEntier);
}

bool lireFlottant(float& valeur) {
  return lireNombre(valeur, analyserFlottantFini);
}

bool lireDouble(double& valeur) {
  return lireNombre(valeur, analyserDouble);
}

std::string lireMot() {
  sauterBlancs();
  return prendreMot();
}

void ignorerFinDeLigne() {
  std::streambuf& flux = entree();
  for (int c = flux.sbumpc(); c != std::char_traits<char>::eof(); c = flux.sbumpc()) {
    if (c == '\n') {
      return;
    }
  }
}

void terminerSurFinEntree() {
  if (auto* tampon = dynamic_cast<TamponEntree*>(std::cin.rdbuf())) {
    tampon->finEntree();
  }
  quitterSurFinEntree();
}

void afficherLigne(std::string_view texte) {
  afficherTexte(texte);
  std::fputc('\n', stdout);
}

void afficherTexte(std::string_view texte) {
  std::fwrite(texte.data(), 1, texte.size(), stdout);
}

void ecrireErreur(std::string_view texte) {
  std::fflush(stdout);
  std::fwrite(texte.data(), 1, texte.size(), stderr);
}

void signalerErreurSysteme(const char* appel) {
  const int raison = errno;
  ecrireErreur(formater("%s: %s\n", appel, std::strerror(raison)));
}

std::string formater(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list pourMesurer;
  va_copy(pourMesurer, arguments);
  const int longueur = std::vsnprintf(nullptr, 0, format, pourMesurer);
  va_end(pourMesurer);
  std::string texte(static_cast<std::size_t>(std::max(longueur, 0)), '\0');
  std::vsnprintf(texte.data(), texte.size() + 1, format, arguments);
  va_end(arguments);
  return texte;
}

std::string formatMontant(double valeur) {
  std::string texte = formater("%.2f", valeur);
  if (texte == "-0.00") {
    return "0.00";
  }
  return texte;
}
