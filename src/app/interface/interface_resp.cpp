// Manager screens: listings, login, menu loop, catalogue and client administration, password
// change.
#include "app/interface/interface_resp.hpp"

#include "app/core_logic/console.hpp"

void affichArticles(std::span<const int> tRef, std::span<const float> tPoids,
                    std::span<const float> tVol, std::span<const float> tPrix, int tLogique) {
  afficherLigne("\t Liste des articles\n");
  afficherLigne("\t Ref\t Poids\t Volume\t Prix");
  for (int i = 0; i < tLogique; ++i) {
    afficherTexte(formater("\t %d\t  %s\t  %s\t  %s\n\n", tRef[i], formatMontant(tPoids[i]).c_str(),
                           formatMontant(tVol[i]).c_str(), formatMontant(tPrix[i]).c_str()));
  }
}

void affichClients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                   std::span<const int> tSus, int tLogique) {
  afficherLigne("\t Liste des clients");
  afficherLigne("\t NumClient\t Cagnotte\t Etat");
  for (int i = 0; i < tLogique; ++i) {
    afficherTexte(formater("\t %d\t\t %s\t\t %d\n\n", tNumClient[i],
                           formatMontant(tCagnotte[i]).c_str(), tSus[i]));
  }
  afficherLigne("\t Fin de la liste !");
}
