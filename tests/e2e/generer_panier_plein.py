#!/usr/bin/env python3
"""Writes the case shop_panier_plein: 100 cart lines, then a 101st addition is asked for.

The customer adds 100 lines of a free article (no weight, no volume, price 0.00), so every recap
shows amounts of 0.00, the kitty never moves and no limit of 0 is exceeded. Then choice 3 must
print "ERREUR : Le panier est plein." and read nothing: the 9 that follows is the menu choice
(checkout), not a reference. The expected output is written from the screens' texts, line by
line, so that a change in any of them shows up as a difference.

Run it again after changing the case; it rewrites input, donnee/ and expected/.
"""

import os
import shutil

LIGNES = 100
CAS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases", "shop_panier_plein")

ARTICLES = "\t 40\t  0.00\t 0.00\t 0.00\n"
CLIENTS = "1 12.50 0\n"

ENTREE_INTERFACE = (
    "Choix de l'interface: \n"
    "1. Interface 'responsable': Pour les responsables\n"
    "2. Interface 'Client'     : Pour les clients\n"
    "Vous choisissez l'interface n°: "
    "Vous avez choisi l'interface client.\n"
)
CONFIGURATION = (
    "Veuillez saisir votre numéro de client : "
    "Voulez-vous définir un budget à ne pas dépasser ? (1 pour Oui, 0 pour Non) : "
    "Veuillez saisir la taille disponible du véhicule (en litres) : "
    "Veuillez saisir la charge maximale autorisée (en kg) : "
)
BORDURE = "+" + "-" * 64 + "+\n"
MENU = (
    "\n"
    "+-------------+\n"
    "|| Bonjour ! ||\n"
    "+-------------+\n"
    "\n"
    + BORDURE
    + "|| Que voulez-vous faire ?\t\t\t\t\t||\n"
    "||\t1 : Afficher le récapitulatif du panier.\t \t||\n"
    "||\t2 : Afficher les articles disponibles.\t\t\t||\n"
    "||\t3 : Ajouter un article au panier.   \t\t\t||\n"
    "||\t4 : Supprimer un article du panier. \t\t\t||\n"
    "||\t5 : Modifier la quantité d'un article du panier. \t||\n"
    "||\t6 : Réinitialiser le panier.\t\t\t\t||\n"
    "||\t9 : Quitter.\t\t\t\t\t\t||\n"
    + BORDURE
    + "Vous choisissez: "
)


def contenu(lignes):
    return "Contenu du panier : " + "40 " * lignes + "\n"


def recapitulatif(lignes):
    return (
        contenu(lignes)
        + "Récap :\n"
        + "Réf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot\n"
        + "40\t 1\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\n" * lignes
        + "Prix total à payer: 0.00 euros\n"
        + "Cagnotte totale : 12.50 euros\n"
        + "Volume utilise : 0.00 litres\n"
        + "Charge Actuelle: 0.00 kg\n"
    )


def main():
    # Interface 2, client 1, no budget, volume 0, load 0; 100 additions of one unit of 40;
    # choice 3 once more; checkout without deduction.
    entree = "2\n1\n0\n0\n0\n" + "3\n40\n1\n" * LIGNES + "3\n9\n0\n"

    sortie = ENTREE_INTERFACE + CONFIGURATION + MENU
    for lignes in range(1, LIGNES + 1):
        sortie += "Entrez la référence de l'article : Entrez la quantité : "
        sortie += contenu(lignes) + recapitulatif(lignes) + MENU
    sortie += "ERREUR : Le panier est plein.\n" + MENU
    sortie += (
        "Prix total à payer: 0.00 euros\n"
        "Cagnotte totale : 12.50 euros\n"
        "Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour Non) : "
        "Au revoir !\n"
    )

    shutil.rmtree(CAS, ignore_errors=True)
    os.makedirs(os.path.join(CAS, "donnee"))
    os.makedirs(os.path.join(CAS, "expected"))
    fichiers = {
        "input": entree,
        "donnee/articles.txt": ARTICLES,
        "donnee/client.txt": CLIENTS,
        "expected/stdout": sortie,
    }
    for nom, texte in fichiers.items():
        with open(os.path.join(CAS, nom), "w", encoding="utf-8", newline="") as f:
            f.write(texte)


if __name__ == "__main__":
    main()
