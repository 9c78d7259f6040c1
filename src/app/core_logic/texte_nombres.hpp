// The text of numbers, shared by the console and the data files: reading a number from a stream
// of bytes exactly as scanf's %d, %f and %lf do, reading a word as %s does, and writing integers
// and amounts as %d and %.2f do. Nothing here reads the keyboard or opens a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A stream of bytes read with one byte of lookahead, as scanf reads. A subclass owns the buffer
// behind [courant_, fin_) and refills it; nothing is ever given back but the byte looked at.
class FluxOctets {
 public:
  FluxOctets(const FluxOctets&) = delete;
  FluxOctets& operator=(const FluxOctets&) = delete;

  // The next byte (0 to 255), left in the stream; -1 at its end.
  int regarder() {
    return courant_ < fin_ ? static_cast<unsigned char>(*courant_) : remplir();
  }

  // The byte after the next one (0 to 255), both left in the stream; -1 when the stream ends
  // before it. A number needs it to tell a decimal comma from a comma that follows it.
  int regarderApres() {
    if (regarder() < 0 || (enTampon() < 2 && !prolonger())) {
      return -1;
    }
    return static_cast<unsigned char>(courant_[1]);
  }

  // Takes the byte just looked at. REQUIRES: regarder() did not return -1.
  void prendre() {
    ++courant_;
  }

  // Takes `octets` when the stream's next bytes are exactly them and the buffer already holds
  // them all; returns whether it did.
  bool prendreSiPresent(std::string_view octets) {
    regarder();
    if (enTampon() < octets.size() ||
        octets.compare(0, octets.size(), courant_, octets.size()) != 0) {
      return false;
    }
    courant_ += octets.size();
    return true;
  }

  // How many bytes the buffer holds that have not been taken.
  std::size_t enTampon() const {
    return static_cast<std::size_t>(fin_ - courant_);
  }

 protected:
  FluxOctets() = default;
  ~FluxOctets() = default;

  // Makes [courant_, fin_) hold the next bytes; returns the first of them, or -1 at the end.
  virtual int remplir() = 0;

  // Makes [courant_, fin_) hold at least two bytes, the one byte it holds kept first; returns
  // false when the stream ends after that byte. A stream that holds its whole text from the start
  // has nothing to add.
  // REQUIRES: enTampon() == 1.
  virtual bool prolonger() {
    return false;
  }

  const char* courant_ = nullptr;
  const char* fin_ = nullptr;
};

// What a conversion found.
enum class Conversion {
  reussie,   // a value was read
  echouee,   // the text there is no such number; what scanf takes of it has been taken
  finDuFlux  // the stream ended before anything but blanks
};

// Skips C-locale whitespace, newlines included. Returns false when the stream ends first.
bool sauterBlancs(FluxOctets& flux);

// Each skips whitespace, then takes exactly the bytes scanf's conversion takes and converts them
// as it does. %d is refused beyond the range of int (scanf's result would be undefined there).
// Any length of input costs constant memory: leading zeros and digits past what can change the
// value are counted, not kept.
Conversion convertirEntier(FluxOctets& flux, int& valeur);
Conversion convertirFlottant(FluxOctets& flux, float& valeur);
Conversion convertirDouble(FluxOctets& flux, double& valeur);

// The same for a number typed at the keyboard, where a French user writes a decimal comma: an
// optional sign, decimal digits, a comma and a decimal digit are taken up to the last digit after
// the comma, and read as the same text with a point ("2,5" is 2.5, "-0,5" is -0.5; no exponent
// follows, so "2,5e3" leaves "e3"). Any other text reads as above: "2," reads 2 and leaves ",".
Conversion convertirFlottantSaisi(FluxOctets& flux, float& valeur);
Conversion convertirDoubleSaisi(FluxOctets& flux, double& valeur);

// Reads a word (%s) after whitespace: takes at most `tailleMax` of its bytes into `mot`; the rest
// of the run of non-blank bytes, if any, stays in the stream. Returns false when the stream ends
// first.
bool convertirMot(FluxOctets& flux, std::string& mot, std::size_t tailleMax);

// Takes the run of non-blank bytes that starts here, keeping none of it.
void passerMot(FluxOctets& flux);

// Room for the text of any int, and of any double written with two decimals.
inline constexpr std::size_t kTailleMaxEntier = 12;
inline constexpr std::size_t kTailleMaxMontant = 320;

// Writes `valeur` as %d does at `dest`; returns the end of what was written.
char* ecrireEntier(char* dest, int valeur);

// Writes `valeur` as %.2f does at `dest`, except that a value that rounds to zero is "0.00",
// never "-0.00". Returns the end of what was written. Every %.2f of the program goes through it.
char* ecrireMontant(char* dest, double valeur);

// An amount to be written with two decimals, as a piece of a composed text.
struct Montant {
  double valeur;
};

// The pieces of a composed text: texts as they stand, ints as %d, amounts as %.2f.
template <typename Destination>
void ajouterMorceau(Destination& destination, std::string_view texte) {
  destination.append(texte.data(), texte.size());
}
template <typename Destination>
void ajouterMorceau(Destination& destination, int valeur) {
  char texte[kTailleMaxEntier];
  destination.append(texte, static_cast<std::size_t>(ecrireEntier(texte, valeur) - texte));
}
template <typename Destination>
void ajouterMorceau(Destination& destination, Montant montant) {
  char texte[kTailleMaxMontant];
  destination.append(texte, static_cast<std::size_t>(ecrireMontant(texte, montant.valeur) - texte));
}

// A float or a double is written as an amount or not at all: never turned into an int.
template <typename Destination>
void ajouterMorceau(Destination& destination, double valeur) = delete;

// Appends the pieces in order to anything with append(const char*, size_t), a std::string or
// the console's output.
template <typename Destination, typename... Morceaux>
void composer(Destination& destination, const Morceaux&... morceaux) {
  (ajouterMorceau(destination, morceaux), ...);
}

// The text of `valeur` as formatMontant writes it, for the texts built piece by piece.
std::string formatMontant(double valeur);
