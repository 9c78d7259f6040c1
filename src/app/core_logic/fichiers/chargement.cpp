// What a load of a table file says.
#include "app/core_logic/fichiers/chargement.hpp"

#include "app/core_logic/console/console.hpp"

int rapporterChargement(const RapportChargement& rapport) {
  if (rapport.nombre < 0) {
    signalerErreurSysteme("fopen", rapport.erreur);
  } else if (rapport.auDelaCapacite) {
    ecrireErreur("Tableau plein");
  }
  return rapport.nombre;
}
