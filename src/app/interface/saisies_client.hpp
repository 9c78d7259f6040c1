// The customer's menu and the reads of its screens that need nothing of the session, as data.
#pragma once

#include "app/core_logic/console/console.hpp"
#include "app/interface/textes_menus.hpp"

// A wrong entry's line is dropped before the refusal prompt; an accepted one's rest stays pending.

// The customer's yes or no: 1 for yes, 0 for no.
inline constexpr SaisieValidee kOuiUnNonZero{
    lireEntier, zeroOuUn,
    Refus{Flux::sortie, "ERREUR : Veuillez entrer 1 pour Oui ou 0 pour Non : ", Rejet::avantTexte}};

// The budget: above 0, or a nan, let through on purpose: every use asks whether it is above 0.
inline constexpr bool budgetAccepte(double budget) {
  return !(budget <= 0);
}

inline constexpr SaisieValidee kBudget{
    lireDouble, budgetAccepte,
    Refus{Flux::sortie,
          "ERREUR : Veuillez entrer un budget valide (nombre positif) : ", Rejet::avantTexte}};

// The customer's menu, written at once.
inline constexpr auto kMenuClient =
    joindre(kEnteteMenu, "||\t1 : Afficher le récapitulatif du panier.\t \t||\n",
            "||\t2 : Afficher les articles disponibles.\t\t\t||\n",
            "||\t3 : Ajouter un article au panier.   \t\t\t||\n",
            "||\t4 : Supprimer un article du panier. \t\t\t||\n",
            "||\t5 : Modifier la quantité d'un article du panier. \t||\n",
            "||\t6 : Réinitialiser le panier.\t\t\t\t||\n", "||\t9 : Quitter.\t\t\t\t\t\t||\n",
            kBordureMenu);

// The menu's choice: 0 to 6, or 9; the menu is not shown again.
inline constexpr bool choixMenuClient(int choix) {
  return (choix >= 0 && choix <= 6) || choix == 9;
}

inline constexpr SaisieValidee kChoixMenuClient{
    lireEntier, choixMenuClient,
    Refus{Flux::sortie, "ERREUR : Veuillez entrer un choix valide : ", Rejet::avantTexte}};
