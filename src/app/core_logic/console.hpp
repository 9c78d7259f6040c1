// The console's rules, in one place: how standard input is buffered, how a number or a word is
// read, what the end of input does, how texts reach standard output and standard error, and how
// a decimal value is written. Every screen reads and writes through these functions only.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

// Buffer of standard input that always keeps the current line whole, so that a number read can
// look ahead and give back what does not belong to the number, as far back as the line start.
// Standard output is flushed exactly when the buffer is empty and the next read would wait.
// main installs one over descriptor 0 as the buffer of std::cin; the reads below use it.
class TamponEntree : public std::streambuf {
 public:
  explicit TamponEntree(int descripteur);

  // What the end of input does: see terminerSurFinEntree. A harness that runs the program in
  // its own process overrides it to get control back instead.
  [[noreturn]] virtual void finEntree();

 protected:
  int_type underflow() override;

 private:
  int descripteur_;
  bool finAtteinte_ = false;  // a closed terminal must not be waited on a second time
  std::vector<char> tampon_;
};

// Reads an integer (scanf %d): skips whitespace, takes the longest valid prefix and leaves the
// rest of the line pending. Returns false, consuming nothing, when no integer starts there or it
// lies outside the range of int. At end of input the program ends (see terminerSurFinEntree).
bool lireEntier(int& valeur);

// Reads a single-precision decimal number (scanf %f) like lireEntier. Also returns false for
// nan, inf and values beyond the range of float: they must never reach the tables.
bool lireFlottant(float& valeur);

// Reads a double-precision decimal number (scanf %lf) like lireEntier; nan and infinities are
// accepted, as the budget's rules expect.
bool lireDouble(double& valeur);

// Reads a word (scanf %s): skips whitespace and returns the whole run of non-blank bytes,
// whatever its length. A word read cannot fail; at end of input the program ends.
std::string lireMot();

// Drops the rest of the current line, its newline included. At end of input it just stops.
void ignorerFinDeLigne();

// Ends the program because standard input is closed: one newline on standard output, status 0,
// nothing saved. Reads call it; it defers to std::cin's buffer when that is a TamponEntree.
[[noreturn]] void terminerSurFinEntree();

// Writes the text and a newline to standard output.
void afficherLigne(std::string_view texte);

// Writes the text to standard output as it stands (a prompt or a formatted text).
void afficherTexte(std::string_view texte);

// Writes the text to standard error as it stands, after flushing standard output so that the
// two streams keep the order in which their texts were produced.
void ecrireErreur(std::string_view texte);

// Writes the system's report for the failed call `appel`, as perror does: the name, a colon, a
// blank, the system's text for errno, a newline.
void signalerErreurSysteme(const char* appel);

// Formats like printf into a text of any length.
std::string formater(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a decimal value with two decimals, as %.2f does, except that a value that rounds to
// zero is "0.00", never "-0.00". Every %.2f of the console and of the files goes through it.
std::string formatMontant(double valeur);

// Parsers shared by the console and the data files: each takes what scanf's %d, %f or %lf takes
// from the start of the text (for %d, the longest valid prefix, refused beyond the range of
// int) and returns its length, or 0 when no number of the kind starts at its first byte.
// The text must not begin with whitespace.
std::size_t analyserEntier(const char* texte, int& valeur);
std::size_t analyserFlottant(const char* texte, float& valeur);
std::size_t analyserDouble(const char* texte, double& valeur);
