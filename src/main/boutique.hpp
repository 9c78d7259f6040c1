// The program's dispatch: the choice of interface and the one session it starts.
#pragma once

#include "app/core_logic/fichiers/stockage.hpp"

// Shows the choice of interface and returns 1 (manager) or 2 (customer); the line's rest stays.
int choixInterface();

// One run on the shop of `stockage`: its data folder locked, the interface chosen, then the
// manager's login and session or the customer's session. Returns the exit status, always 0.
int boutique(const Stockage& stockage);
