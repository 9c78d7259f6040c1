// The program's dispatch: the choice of interface and the one session it starts.
#pragma once

#include "app/core_logic/fichiers/stockage.hpp"

// Shows the choice of interface and returns 1 (manager) or 2 (customer), never anything else;
// the rest of the line after the accepted choice stays pending.
int choixInterface();

// Runs one program run on the console, on the shop of `stockage`: the lock of its data folder,
// the interface choice, then the manager login and session or the customer session. Returns the
// exit status, 0 on every path.
int boutique(const Stockage& stockage);
