// Reading numbers and words from a stream of bytes exactly as scanf's %d, %f, %lf and %s do, with
// the keyboard's decimal comma beside: shared by the console and the data files.
#pragma once

#include <cstddef>
#include <string>

#include "app/core_logic/console/flux_octets.hpp"

// What a conversion found.
enum class Conversion {
  reussie,  // a value was read
  echouee   // no such number there, or the end after blanks; what scanf takes has been taken
};

// Whether `c` is a blank to every read: C-locale whitespace, whatever the locale.
bool estBlanc(int c);

// Skips C-locale whitespace, newlines included. Returns false when the stream ends first.
bool sauterBlancs(FluxOctets& flux);

// Each skips whitespace, then takes exactly the bytes scanf's conversion takes and converts them
// as it does; %d is refused out of int's range, where scanf's result is undefined. Any length
// costs constant memory: digits past what can change the value are counted, not kept.
Conversion convertirEntier(FluxOctets& flux, int& valeur);
Conversion convertirFlottant(FluxOctets& flux, float& valeur);

// The same at the keyboard, where a decimal comma reads as a point ("2,5" is 2.5) with no exponent
// after it ("2,5e3" leaves "e3"); any other text reads as above ("2," reads 2 and leaves ",").
Conversion convertirFlottantSaisi(FluxOctets& flux, float& valeur);
Conversion convertirDoubleSaisi(FluxOctets& flux, double& valeur);

// Reads a word (%s) into `mot`, at most `tailleMax` of its bytes, the rest left; false at the end.
bool convertirMot(FluxOctets& flux, std::string& mot, std::size_t tailleMax);

// Takes the run of non-blank bytes that starts here, keeping none of it.
void passerMot(FluxOctets& flux);
