// boutique-verif, the check of a shop's files: what boutique will make of each of the three files
// of DOSSIER/donnee, told in French, one finding a line in the form compilers use
// ("donnee/articles.txt:2:10: erreur : ..."), without changing anything. The files are read
// by boutique's own loaders, field reader, password reader and save checks, so that the verdict
// is boutique's.
#pragma once

#include <string>
#include <string_view>

#include "app/core_logic/console/ligne_de_commande.hpp"
#include "app/core_logic/fichiers/fichiers.hpp"

// boutique-verif's exit statuses.
inline constexpr int kStatutEnOrdre = 0;    // nothing is wrong: warnings at most
inline constexpr int kStatutProblemes = 1;  // something is: a file missing, a table not loaded
                                            // whole, a save refused, a password no login takes
// A wrong command line ends with kStatutUsage.

// `systeme` made read-only: every call that would change something (write, create, rename,
// link, remove, lock, change a mode or an owner) fails with EROFS and is never made, and a file
// is opened for reading only, without updating its access time where the user may ask so
// (O_NOATIME). The check runs on it, so it cannot change a shop even by mistake.
SystemeFichiers lectureSeule(const SystemeFichiers& systeme);

// `octets` as the report quotes them: letters, accented ones included, as they are; a tab and a
// carriage return as \t and \r; each byte of anything else that would not show as itself, as
// \xNN: a control character, a character that shows nothing or a blank where boutique sees none
// (a byte-order mark, a no-break space), a byte of no well-formed UTF-8 (an overlong form too).
std::string texteImprimable(std::string_view octets);

// The whole run of boutique-verif with its command line, reading through lectureSeule(systeme);
// the report on standard output, a wrong command line on standard error. Returns the status.
int verifierBoutique(int argc, const char* const* argv, const SystemeFichiers& systeme);
