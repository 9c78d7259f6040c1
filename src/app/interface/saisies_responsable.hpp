// The manager's menu and the reads of its screens, as data that lireValide runs.
#pragma once

#include <string>
#include <string_view>

#include "app/core_logic/console/console.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/interface/interface_resp.hpp"
#include "app/interface/textes_menus.hpp"

// Each refusal goes to standard output, then the rest of the refused line is dropped (the menu's
// before it); an accepted entry leaves the rest of its line pending.

inline constexpr bool positif(int valeur) {
  return valeur > 0;
}

inline constexpr bool positifReel(float valeur) {
  return valeur > 0;
}

// A reference or a number above 0, refused with the line `refus`.
inline constexpr auto entierPositif(std::string_view refus) {
  return SaisieValidee{lireEntier, positif, Refus{Flux::sortie, refus, Rejet::apresTexte}};
}

// A weight, a volume or a price above 0 (lireFlottant refuses nan and inf), refused with `refus`.
inline constexpr auto valeurPositive(std::string_view refus) {
  return SaisieValidee{lireFlottant, positifReel, Refus{Flux::sortie, refus, Rejet::apresTexte}};
}

inline constexpr auto kReferenceARechercher = entierPositif("\tEntrez une référence valide\n");
inline constexpr auto kReferenceValide =
    entierPositif("\t Veuillez entrer une référence valide.\n");
inline constexpr auto kReferenceCorrecte =
    entierPositif("\t Veuillez entrer une référence correcte !\n");
inline constexpr auto kNumeroARechercher = entierPositif("\t Veuillez entrez un numéro valide !\n");
inline constexpr auto kNumeroNouveau = entierPositif("Entrez un numéro valide !\n");
inline constexpr auto kNumeroClient = entierPositif("\t Entrez une valeur valide ! \n");
inline constexpr auto kPoidsNouveau = valeurPositive("\t Veuillez entrer un poids valide.\n");
inline constexpr auto kVolumeNouveau = valeurPositive("\t Veuillez entrer un volume valide.\n");
inline constexpr auto kPrixNouveau = valeurPositive("\t Veuillez entrer un prix valide.\n");
inline constexpr auto kPoidsCorrect = valeurPositive("\t Veuillez entrer un poids correct !\n");
inline constexpr auto kVolumeCorrect = valeurPositive("\t Veuillez entrer un volume correct !\n");
inline constexpr auto kPrixCorrect = valeurPositive("\t Veuillez entrer un prix correct !\n");

// The yes or no of the manager's client screens: 0 for yes, 1 for no.
inline constexpr SaisieValidee kOuiZeroNonUn{
    lireEntier, zeroOuUn,
    Refus{Flux::sortie, "\t Veuillez entrer un choix valide ! \n", Rejet::apresTexte}};

// The password change's and a failed save's yes or no: 0 for yes, 1 for no; the refusal a prompt.
inline constexpr SaisieValidee kConfirmationOuiZero{
    lireEntier, zeroOuUn,
    Refus{Flux::sortie, "/!/ Entrez une valeur valide /!/", Rejet::apresTexte}};

// The new cipher shift: 0 or more; the refusal is a prompt.
inline constexpr bool positifOuNul(int valeur) {
  return valeur >= 0;
}

inline constexpr SaisieValidee kDecalage{
    lireEntier, positifOuNul,
    Refus{Flux::sortie, "\t Veuillez entrer un nombre valide : ", Rejet::apresTexte}};

// A word of the password change, hidden, with one byte past a password kept to tell a longer one.
// A word empty once cut at its NUL byte is asked again: stored, no keyboard could type it.
inline bool lireMotDeLaModification(std::string& mot) {
  mot = lireMotSecret(kLongueurMaxMotDePasse);
  return !mot.empty();
}

inline constexpr SaisieValidee kMotDePasseNouveau{
    lireMotDeLaModification, [](const std::string& /*mot*/) { return true; },
    Refus{Flux::sortie, "Veuillez recommencer la saisie : ", Rejet::apresTexte}};

// The manager's menu, written at once.
inline constexpr auto kMenuResponsable = joindre(
    kEnteteMenu, "||\t1 : Afficher les articles\t\t\t\t||\n",
    "||\t2 : Afficher un article\t\t\t\t\t||\n", "||\t3 : Afficher un client\t\t\t\t\t||\n",
    "||\t4 : Afficher les clients\t\t\t\t||\n", "||\t5 : Ajouter un article\t\t\t\t\t||\n",
    "||\t6 : Supprimer un article\t\t\t\t||\n", "||\t7 : Modifier un article\t\t\t\t\t||\n",
    "||\t8 : Ajouter un client\t\t\t\t\t||\n", "||\t9 : Modifier le statut du client\t\t\t||\n",
    "||\t10 : Supprimer un client\t\t\t\t||\n", "||\t11 : Modifier le mot de passe\t\t\t\t||\n",
    "||\t12 : Quittez.\t\t\t\t\t\t||\n", kBordureMenu);

// The menu's choice: 0 to 12. A wrong entry's line is dropped, then the menu comes again.
inline constexpr bool choixMenuResponsable(int choix) {
  return choix >= 0 && choix <= 12;
}

inline constexpr SaisieValidee kChoixMenuResponsable{
    lireEntier, choixMenuResponsable,
    Refus{Flux::sortie, enTexte(kMenuResponsable), Rejet::avantTexte,
          "Veuillez entrer un choix valide : "}};
