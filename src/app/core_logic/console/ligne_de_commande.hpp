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

// Reads the command line of `programme` into `ligne`; returns nothing to go on, else the status to
// end with: kStatutAide once `aide` is shown, kStatutUsage once the fault and a hint are written.
std::optional<int> lireLigneDeCommande(int argc, const char* const* argv,
                                       std::string_view programme, std::string_view aide,
                                       LigneDeCommande& ligne);
