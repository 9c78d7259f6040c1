// Manager-side core: the catalogue file and operations, client addition, the password file.
#include "app/core_logic/responsable.hpp"

#include <algorithm>
#include <string>

#include "app/core_logic/client.hpp"
#include "app/core_logic/console/console.hpp"
#include "app/core_logic/console/ecriture_nombres.hpp"
#include "app/core_logic/fichiers/chargement.hpp"
#include "app/core_logic/fichiers/lecteur_champs.hpp"
#include "app/core_logic/fichiers/stockage.hpp"
#include "app/interface/interface_resp.hpp"

namespace {

// Keeps the catalogue and client tables as parallel spans, where one index names the same record
// in each span and tLogique counts the records in use. Loading fills the tables from the file, and
// saving turns them back into text for sauvegarderFichier. The insertion and change functions work
// on the tables alone, while the menu functions first call a screen, then apply what it gathered.
// The password functions shift letters and work on the enciphered word, both to store it and to
// compare it.
constexpr int kLettres = 26;

// Shifts `c` by `decalage` (already in 0..25) within the alphabet that starts at `premiere`.
char decalerLettre(char c, char premiere, int decalage) {
  // The letter's rank in the alphabet is shifted and wrapped: 'y' by 3 gives (24 + 3) % 26 = 1, so
  // 'b'. The shift must not be negative, or the remainder could fall before `premiere`.
  return static_cast<char>(premiere + (c - premiere + decalage) % kLettres);
}

}  // namespace

bool lireArticle(LecteurChamps& champs, int& reference, float& poids, float& volume, float& prix) {
  // The calls follow the order of the columns, and && stops at the first field that fails: the
  // outputs after it keep their former values.
  return champs.entier(reference) && champs.reel(poids) && champs.reel(volume) && champs.reel(prix);
}

RapportChargement chargerArticles(std::span<int> tRef, std::span<float> tPoids,
                                  std::span<float> tVol, std::span<float> tPrix, int tPhysique,
                                  const Stockage& stockage, ResteDuFichier* reste,
                                  std::span<off_t> debuts) {
  // A read that breaks off midway alters only these locals. The tables change in the second lambda
  // alone, which copies the four values at one index.
  int reference = 0;
  float poids = 0;
  float volume = 0;
  float prix = 0;
  return chargerTable(
      stockage.chemins.articles, tPhysique, stockage.systeme,
      [&](LecteurChamps& champs) { return lireArticle(champs, reference, poids, volume, prix); },
      [&](int index) {
        tRef[index] = reference;
        tPoids[index] = poids;
        tVol[index] = volume;
        tPrix[index] = prix;
      },
      reste, debuts);
}

int chargementArticles(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                       std::span<float> tPrix, int tPhysique, ResteDuFichier* reste,
                       const Stockage& stockage) {
  return rapporterChargement(
      chargerArticles(tRef, tPoids, tVol, tPrix, tPhysique, stockage, reste));
}

void chargerCatalogue(Catalogue& catalogue, ResteDuFichier* reste, const Stockage& stockage) {
  // The -1 of a file that did not open becomes 0, because tLogArticle is a count of records and
  // must not go negative.
  catalogue.tLogArticle =
      std::max(0, chargementArticles(catalogue.tRef, catalogue.tPoids, catalogue.tVol,
                                     catalogue.tPrix, kCapacite, reste, stockage));
}

std::string texteArticles(std::span<const int> tRef, std::span<const float> tPoids,
                          std::span<const float> tVol, std::span<const float> tPrix, int tLogique) {
  // With tLogique at 0 the text stays empty, so an emptied catalogue is saved without any article
  // line.
  std::string contenu;
  for (int i = 0; i < tLogique; ++i) {
    composer(contenu, "\t ", tRef[i], "\t  ", Montant{tPoids[i]}, "\t ", Montant{tVol[i]}, "\t ",
             Montant{tPrix[i]}, "\n");
  }
  return contenu;
}

int sauvegardArticles(std::span<const int> tRef, std::span<const float> tPoids,
                      std::span<const float> tVol, std::span<const float> tPrix, int tLogique,
                      ResteDuFichier* reste, const Stockage& stockage) {
  const int erreur = sauvegarderFichier(stockage.chemins.articles,
                                        texteArticles(tRef, tPoids, tVol, tPrix, tLogique), reste,
                                        stockage.systeme);
  if (erreur != 0) {
    ecrireErreur("\n Problème ouverture ficher\n");
  }
  return erreur;
}

int insererArticle(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                   std::span<float> tPrix, int& tLogique, int tPhysique, int ref, float poids,
                   float volume, float prix) {
  // Full is tested before duplicate: a reference already present in a full catalogue gives -2, not
  // -1. The test is for equality, so tLogique must come in no greater than tPhysique.
  if (tLogique == tPhysique) {
    return -2;
  }
  if (trouver_index_article(ref, tRef, tLogique) >= 0) {
    return -1;
  }
  tRef[tLogique] = ref;
  tPoids[tLogique] = poids;
  tVol[tLogique] = volume;
  tPrix[tLogique] = prix;
  // The count grows last, once the four spans hold the new record at the old tLogique.
  ++tLogique;
  return 0;
}

void changerArticle(std::span<float> tPoids, std::span<float> tVol, std::span<float> tPrix,
                    int index, float poids, float volume, float prix) {
  // `index` is used as given, so the caller must pass one that a search has found, as
  // modifierArticle does.
  tPoids[index] = poids;
  tVol[index] = volume;
  tPrix[index] = prix;
}

int insererClient(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                  int& tLogique, int tPhysique, int numClient) {
  // The duplicate is looked for first, the reverse of insererArticle: a known number in a full
  // table gives -1. ajouterClient relies on this to write "Tableau plein !" for a new number only.
  if (trouver_index_client(numClient, tNumClient, tLogique) >= 0) {
    return -1;
  }
  if (tLogique == tPhysique) {
    return -2;
  }
  tNumClient[tLogique] = numClient;
  tCagnotte[tLogique] = 0;
  tSus[tLogique] = 0;
  ++tLogique;
  return 0;
}

int ajouterArticle(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                   std::span<float> tPrix, int& tLogique, int tPhysique, int ref, float poids,
                   float volume, float prix) {
  affichAjoutArticle(ref, poids, volume, prix, tRef, tLogique);
  const int resultat =
      insererArticle(tRef, tPoids, tVol, tPrix, tLogique, tPhysique, ref, poids, volume, prix);
  // Neither code left a change in the tables, so there is nothing to undo before the message, and
  // the caller still receives the code.
  if (resultat == -2) {
    ecrireErreur("Tableau plein !");
  } else if (resultat == -1) {
    ecrireErreur("\t /!/ Article déjà existant. /!/ \n");
  }
  return resultat;
}

void rechercheRefArticle(std::span<const int> tRef, int ref, int& index, int tLogique) {
  index = trouver_index_article(ref, tRef, tLogique);
  if (index < 0) {
    ecrireErreur("\t Article non trouvé.\n");
  }
}

void supprimerArticle(std::span<int> tRef, std::span<float> tPoids, std::span<float> tVol,
                      std::span<float> tPrix, int& tLogique) {
  int ref = 0;
  affichSupprimerArticle(ref);
  int index = -1;
  rechercheRefArticle(tRef, ref, index, tLogique);
  if (index >= 0) {
    // The four spans go through one call with the count: removing the entry from only some of them
    // would pair a reference with another article's price.
    retirerEntree(index, tLogique, tRef, tPoids, tVol, tPrix);
  }
}

void modifierArticle(std::span<const int> tRef, std::span<float> tPoids, std::span<float> tVol,
                     std::span<float> tPrix, int tLogique) {
  int ref = 0;
  float poids = 0;
  float volume = 0;
  float prix = 0;
  // The reference and the new values are asked for together, before the search, so values typed
  // for an unknown reference are dropped.
  affichModifierArticle(ref, poids, volume, prix);
  int index = -1;
  rechercheRefArticle(tRef, ref, index, tLogique);
  if (index >= 0) {
    changerArticle(tPoids, tVol, tPrix, index, poids, volume, prix);
  }
}

void ajouterClient(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                   int& tLogique, int tPhysique) {
  int numC = 0;
  affichAjoutClient(tNumClient, tLogique, numC);  // says so when numC is already there
  if (insererClient(tNumClient, tCagnotte, tSus, tLogique, tPhysique, numC) == -2) {
    ecrireErreur("Tableau plein !");
  }
}

// In C++ the remainder takes the sign of the dividend: -3 % 26 is -3, adding 26 gives 23, and the
// last % turns the 26 of a zero shift back into 0.
void chiffrementCesar(std::string& mdp, int decalage) {
  // A true modulo: a negative shift from a hand-written file must still give letters.
  const int reste = ((decalage % kLettres) + kLettres) % kLettres;
  for (char& c : mdp) {
    if (c >= 'a' && c <= 'z') {
      c = decalerLettre(c, 'a', reste);
    } else if (c >= 'A' && c <= 'Z') {
      c = decalerLettre(c, 'A', reste);
    }
  }
}

void dechiffrerCesar(std::string& texte, int decalage) {
  // This does not give back the typed word: 'a' by 3 becomes 'd', and a second pass makes it 'g'.
  // Undoing a shift of 3 would take one of 23.
  chiffrementCesar(texte, decalage);
}

MotDePasseStocke lireMotDePasseStocke(LecteurChamps& champs, std::string& mot, int& decalage) {
  // A stored word longer than a password matches no entry: what follows it is not read, so a
  // file that never ends is no trouble.
  if (!champs.mot(mot, kLongueurMaxMotDePasse + 1)) {
    return MotDePasseStocke::sansMot;
  }
  // The limit of 21 bytes given to mot is what makes this test work: a word of 20 bytes arrives
  // whole and passes, while one of 25 arrives as 21 bytes and is refused.
  if (mot.size() > kLongueurMaxMotDePasse) {
    return MotDePasseStocke::motTropLong;
  }
  // `decalage` is meaningful only when the result is lisible.
  return champs.entier(decalage) ? MotDePasseStocke::lisible : MotDePasseStocke::sansDecalage;
}

int decodageMDP(std::string& mdpEnter, const Stockage& stockage) {
  LecteurChamps champs(stockage.chemins.motDePasse.c_str(), stockage.systeme);
  if (!champs.ouvert()) {
    return -1;
  }
  // A file without its word and its shift is damaged: no entry matches it.
  std::string motStocke;
  int decalage = 0;
  if (lireMotDePasseStocke(champs, motStocke, decalage) != MotDePasseStocke::lisible) {
    return -2;
  }
  // From here on the entry is enciphered whether it matches or not, so another try needs the word
  // typed afresh. The returns above leave it as typed.
  dechiffrerCesar(mdpEnter, decalage);
  if (mdpEnter.size() > kLongueurMaxMotDePasse || mdpEnter != motStocke) {
    return -2;
  }
  return 0;
}

int verifModifMDP(std::string& mdp, const std::string& confirmMDP, int decalage,
                  const Stockage& stockage) {
  // Both words are compared as typed, before any enciphering. After a successful save `mdp` is
  // enciphered and `confirmMDP` is not, so the pair serves for one call.
  if (mdp != confirmMDP) {
    ecrireErreur("\tLes mot de passe ne sont pas identiques !\n");
    return -1;
  }
  return enregistrerMotDePasse(mdp, decalage, stockage);
}

int enregistrerMotDePasse(std::string& mdp, int decalage, const Stockage& stockage, int* raison) {
  // The file's text is built in a copy, so that `mdp` stays as typed if the save fails. With a
  // shift of 3, "abz" becomes "dec" and the file receives "dec 3". The blank ends the word for the
  // login's read, and the shift is written as given, even negative, since chiffrementCesar reduces
  // it at each use.
  std::string chiffre = mdp;
  chiffrementCesar(chiffre, decalage);
  composer(chiffre, " ", decalage);
  // Replaced whole: a half-written password file would lock the manager out.
  if (const int erreur =
          sauvegarderFichier(stockage.chemins.motDePasse, chiffre, nullptr, stockage.systeme);
      erreur != 0) {
    ecrireErreur("Erreur lors de l'ouverture du fichier.\n");
    if (raison != nullptr) {
      *raison = erreur;
    }
    return -1;
  }
  // Done only once the file is replaced: `mdp` then equals the stored word.
  chiffrementCesar(mdp, decalage);
  return 0;
}
