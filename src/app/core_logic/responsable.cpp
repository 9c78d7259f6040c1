// Manager-side core: article file and catalogue operations, client addition, cipher and
// password file.
#include "app/core_logic/responsable.hpp"

#include <string>

#include "app/core_logic/console.hpp"

int chargementArticles(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                       std::span<float> tPrix, int tPhysique) {
  std::string texte;
  if (!lireFichier(kFichierArticles, texte)) {
    signalerErreurSysteme("fopen");
    return -1;
  }
  LecteurChamps champs(texte);
  int nombre = 0;
  int reference = 0;
  float poids = 0;
  float volume = 0;
  float prix = 0;
  while (champs.entier(reference) && champs.reel(poids) && champs.reel(volume) &&
         champs.reel(prix)) {
    if (nombre == tPhysique) {
      ecrireErreur("Tableau plein");
      break;
    }
    tRef[nombre] = reference;
    tPoids[nombre] = poids;
    tVol[nombre] = volume;
    tPrix[nombre] = prix;
    ++nombre;
  }
  return nombre;
}

std::string texteArticles(std::span<const int> tRef, std::span<const float> tPoids,
                          std::span<const float> tVol, std::span<const float> tPrix, int tLogique) {
  std::string contenu;
  for (int i = 0; i < tLogique; ++i) {
    contenu += formater("\t %d\t  %s\t %s\t %s\n", tRef[i], formatMontant(tPoids[i]).c_str(),
                        formatMontant(tVol[i]).c_str(), formatMontant(tPrix[i]).c_str());
  }
  return contenu;
}

bool sauvegardArticles(std::span<const int> tRef, std::span<const float> tPoids,
                       std::span<const float> tVol, std::span<const float> tPrix, int tLogique,
                       const SystemeFichiers& systeme) {
  if (!remplacerFichier(kFichierArticles, texteArticles(tRef, tPoids, tVol, tPrix, tLogique),
                        systeme)) {
    ecrireErreur("\n Problème ouverture ficher\n");
    return false;
  }
  return true;
}
