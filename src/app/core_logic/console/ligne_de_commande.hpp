// The command line of the shop's tools, boutique-init and boutique-verif: "-h" or "--help", at
// most one DOSSIER, never empty, "--" ending the options so that a folder may begin with "-".
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The statuses a tool ends with when its command line says to stop at once.
inline constexpr int kStatutAide = 0;   // the help was shown
inline constexpr int kStatutUsage = 2;  // a wrong command line

// What a tool's command line asks for.
struct LigneDeCommande {
  std::string dossier = ".";  // the shop's folder
  bool parDefaut = true;      // no folder was named: the current one
};

// Reads the command line of the tool `programme` into `ligne`. Returns the status to end with at
// once: kStatutAide once `aide` is on standard output, kStatutUsage once the fault and a hint
// ("Essayez « programme --help ».") are on standard error; or nothing, to go on.
std::optional<int> lireLigneDeCommande(int argc, const char* const* argv,
                                       std::string_view programme, std::string_view aide,
                                       LigneDeCommande& ligne);
