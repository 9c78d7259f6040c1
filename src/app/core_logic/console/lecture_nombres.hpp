// Reading numbers and words from a stream of bytes exactly as scanf's %d, %f, %lf and %s do,
// shared by the console and the data files, with the decimal comma of the keyboard beside.
// Nothing here reads the keyboard or opens a file.
#pragma once

#include <cstddef>
#include <string>

#include "app/core_logic/console/flux_octets.hpp"

// What a conversion found.
enum class Conversion {
  reussie,  // a value was read
  echouee   // the text there is no such number, or the stream ended before anything but blanks;
            // what scanf takes of it has been taken
};

// Whether `c` is a blank as every read takes it, between numbers and around words: C-locale
// whitespace, whatever the locale (blank, tab, newline, vertical tab, form feed, carriage return).
bool estBlanc(int c);

// Skips C-locale whitespace, newlines included. Returns false when the stream ends first.
bool sauterBlancs(FluxOctets& flux);

// Each skips whitespace, then takes exactly the bytes scanf's conversion takes and converts them
// as it does. %d is refused beyond the range of int (scanf's result would be undefined there).
// Any length of input costs constant memory: leading zeros and digits past what can change the
// value are counted, not kept.
Conversion convertirEntier(FluxOctets& flux, int& valeur);
Conversion convertirFlottant(FluxOctets& flux, float& valeur);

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
