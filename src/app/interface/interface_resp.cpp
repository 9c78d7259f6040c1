// Manager screens: the listings, the login, the menu loop, the tables' and the password's screens.
#include "app/interface/interface_resp.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/core_logic/client.hpp"
#include "app/core_logic/console/console.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/interface/saisies_responsable.hpp"

namespace {

// True only for the answer 0. The answer 1 ends the loop of sauvegarderEnQuittant, and the session
// then closes with the unsaved table still only in memory.
bool veutReessayerSauvegarde() {
  afficherLigne(
      "\t /!/ La sauvegarde a échoué : les changements ne sont pas encore enregistrés. /!/");
  afficherLigne(
      "\t Voulez-vous réessayer ?\n"
      " Si oui, entrez 0 et sinon entrez 1 (les changements seront perdus)");
  return lireValide(kConfirmationOuiZero) == 0;
}

// The quit: saves both tables, says which saves were made, and while a failed one may still
// succeed offers to try again the tables not saved yet. One whose every save is refused for good
// is tried once, its error text written, and not asked about again.
void sauvegarderEnQuittant(const Catalogue& catalogue, ResteDuFichier& resteArticles,
                           const TableClients& clients, ResteDuFichier& resteClients,
                           const Stockage& stockage) {
  // Both flags start true, so each table is saved at least once, even after a session that changed
  // nothing. A flag that falls to false stays false, since each update below starts from its old
  // value.
  bool articlesAFaire = true;
  bool clientsAFaire = true;
  do {
    // The && skips the save once its flag is false, so a table already written is not written
    // again on a later pass. The two results are computed separately: a failed save of the
    // articles does not keep the clients from being saved.
    const bool articlesSauves =
        articlesAFaire &&
        sauvegardArticles(catalogue.tRef, catalogue.tPoids, catalogue.tVol, catalogue.tPrix,
                          catalogue.tLogArticle, &resteArticles, stockage) == 0;
    const bool clientsSauves =
        clientsAFaire && sauvegarde_clients(clients.tNumClient, clients.tCagnotte, clients.tSus,
                                            clients.tLogClient, &resteClients, stockage) == 0;
    if (articlesSauves) {
      afficherLigne("Sauvegarde des articles effectuée.");
    }
    if (clientsSauves) {
      afficherLigne("Sauvegarde des clients effectuée.");
    }
    // A table stays to be saved only if it was still pending, its save has just failed and
    // sauvegardeReessayable accepts what that save left in its ResteDuFichier. For example, if the
    // articles are saved and the clients fail in a way that may be retried, the flags become false
    // and true, the question is asked, and the answer 0 runs the clients' save alone.
    articlesAFaire = articlesAFaire && !articlesSauves && sauvegardeReessayable(resteArticles);
    clientsAFaire = clientsAFaire && !clientsSauves && sauvegardeReessayable(resteClients);
  } while ((articlesAFaire || clientsAFaire) && veutReessayerSauvegarde());
  afficherLigne("Au revoir !");
}

void afficherBandeau(std::string_view bordure, std::string_view message) {
  afficherLigne(bordure);
  afficherLigne(message);
  afficherLigne(bordure);
}

void afficherClientNonTrouve(int numero) {
  afficher("\t Le client ", numero, " n'a pas été trouvé. \n");
}

}  // namespace

// The row i is spread over the four spans at the same index. The loop is bounded by tLogique and
// not by the spans' sizes, so each span must hold at least tLogique entries; with 0 only the
// headings appear.
void affichArticles(std::span<const int> tRef, std::span<const float> tPoids,
                    std::span<const float> tVol, std::span<const float> tPrix, int tLogique) {
  afficherLigne("\t Liste des articles\n");
  afficherLigne("\t Ref\t Poids\t Volume\t Prix");
  for (int i = 0; i < tLogique; ++i) {
    afficher("\t ", tRef[i], "\t  ", Montant{tPoids[i]}, "\t  ", Montant{tVol[i]}, "\t  ",
             Montant{tPrix[i]}, "\n\n");
  }
}

// The last column is the raw value of tSus, where affichModifClient writes 1 for a suspended kitty
// and 0 for an active one. An empty table still gets its headings and its closing line.
void affichClients(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                   std::span<const int> tSus, int tLogique) {
  afficherLigne("\t Liste des clients");
  afficherLigne("\t NumClient\t Cagnotte\t Etat");
  for (int i = 0; i < tLogique; ++i) {
    afficher("\t ", tNumClient[i], "\t\t ", Montant{tCagnotte[i]}, "\t\t ", tSus[i], "\n\n");
  }
  afficherLigne("\t Fin de la liste !");
}

int affichageConnexion(const Stockage& stockage) {
  afficherTexte("Entrer le mot de passe responsable : ");
  // An entry longer than a password never matches: what lies past that is not kept.
  std::string mdpEnter = lireMotSecret(kLongueurMaxMotDePasse);
  switch (decodageMDP(mdpEnter, stockage)) {
    case 0:
      afficherBandeau("+--------------------------------------------+",
                      "|| Mot de passe correct, bienvenue patron ! ||");
      return 0;
    case -1:
      afficherLigne("\t Problème ouverture fichier !");
      return -1;
    // Whatever decodageMDP returns besides 0 and -1 ends here as -2, so the caller has three
    // results to handle.
    default:
      afficherBandeau("+--------------------------------------------------+",
                      "|| \tMot de passe incorrect, Au revoir ! \t||");
      return -2;
  }
}

void affiche_resp() {
  afficherTexte(enTexte(kMenuResponsable));
}

void menu_resp(int& choix) {
  affiche_resp();
  afficherTexte("Vous choisissez: ");
  // The menu printed above is for the first attempt: after a refused entry, kChoixMenuResponsable
  // shows it again itself as its refusal text, without coming back through affiche_resp.
  choix = lireValide(kChoixMenuResponsable);
}

void affichUnArticle(std::span<const int> tRef, std::span<const float> tPoids,
                     std::span<const float> tVol, std::span<const float> tPrix, int tLogique) {
  afficherLigne("\tQuelle est la référence de l'article à rechercher ?");
  const int ref = lireValide(kReferenceARechercher);
  const int index = trouver_index_article(ref, tRef, tLogique);
  // A negative index means that no article has this reference, so this test must stay ahead of the
  // accesses to the spans below.
  if (index < 0) {
    afficherLigne("\t Article introuvable");
    return;
  }
  afficherLigne("\t Ref\t Poids\t Volume\t Prix");
  afficher("\t ", tRef[index], "\t ", Montant{tPoids[index]}, "\t ", Montant{tVol[index]}, "\t  ",
           Montant{tPrix[index]}, "\n\n");
}

void affichAjoutArticle(int& ref, float& poids, float& volume, float& prix,
                        std::span<const int> tRef, int tLogique) {
  afficherLigne("\t Entrez la ref du nouveau produit");
  ref = lireValide(kReferenceValide);
  // A reference already in use ends the entry with `ref` set and the three other outputs left as
  // the caller had them. Nothing is printed or returned to say so: a caller has to look `ref` up
  // itself before it uses the weight, the volume or the price.
  if (trouver_index_article(ref, tRef, tLogique) >= 0) {
    return;
  }
  afficherLigne("\t Entrez le poids du nouveau produit");
  poids = lireValide(kPoidsNouveau);
  afficherLigne("\t Entrez le volume du nouveau produit");
  volume = lireValide(kVolumeNouveau);
  afficherLigne("\t Entrez le prix du nouveau produit");
  prix = lireValide(kPrixNouveau);
}

// Reads the number and nothing more. Without the table it cannot tell whether the article exists,
// so that check is left to the caller.
void affichSupprimerArticle(int& ref) {
  afficherLigne("\t Quelle est la référence de l'article que vous voulez supprimer ?");
  ref = lireValide(kReferenceValide);
}

// All four values are asked for before anything can tell whether the reference exists, since no
// table is passed in. The caller must look `ref` up before it stores the rest.
void affichModifierArticle(int& ref, float& poids, float& volume, float& prix) {
  afficherLigne("\t Quelle est la référence de l'article que vous voulez modifier ?");
  ref = lireValide(kReferenceCorrecte);
  afficherLigne("\t Quel est le nouveau poids à entrer ?");
  poids = lireValide(kPoidsCorrect);
  afficherLigne("\t Quel est le nouveau volume à entrer ?");
  volume = lireValide(kVolumeCorrect);
  afficherLigne("\t Quel est le nouveau prix à entrer ?");
  prix = lireValide(kPrixCorrect);
}

void affichUnClient(std::span<const int> tNumClient, std::span<const float> tCagnotte,
                    std::span<const int> tSus, int tLogique) {
  afficherLigne("\tVeuillez entrer le numéro du client à rechercher");
  const int numero = lireValide(kNumeroARechercher);
  const int index = trouver_index_client(numero, tNumClient, tLogique);
  if (index < 0) {
    afficherLigne("\t Client introuvable");
    return;
  }
  afficherLigne("\t NumClient\t Cagnotte\t Etat");
  afficher("\t ", tNumClient[index], "\t\t ", Montant{tCagnotte[index]}, "\t\t ", tSus[index],
           "\n\n");
}

void affichAjoutClient(std::span<const int> tNumClient, int tLogique, int& numC) {
  afficherLigne("\t Veuillez entrer le numéro du nouveau client");
  numC = lireValide(kNumeroNouveau);
  // The message is the only effect of a duplicate: numC keeps the number typed, so a caller must
  // make its own check before adding the client.
  if (trouver_index_client(numC, tNumClient, tLogique) >= 0) {
    ecrireErreur("\t /!/ Client déjà existant. /!/\n");
  }
}

// Offers only the change opposite to the current state, and edits tSus in place. The kitty's
// amount is not passed in, so suspending a client leaves it as it is.
void affichModifClient(std::span<const int> tNumClient, std::span<int> tSus, int tLogique) {
  afficherTexte("\tEntrez le numéro du client : ");
  const int numero = lireValide(kNumeroClient);
  const int index = trouver_index_client(numero, tNumClient, tLogique);
  if (index < 0) {
    afficherClientNonTrouve(numero);
    return;
  }
  // Only 0 counts as active; any other value takes the reactivation branch. A client at 0 who gets
  // the answer 0 goes to 1, and the same answer on the next visit brings it back to 0.
  if (tSus[index] == 0) {
    afficherTexte(
        "\t La cagnotte du client n'est pas suspendu, voulez-vous le suspendre ?\n"
        " ( Oui = 0 / Non = 1 )\n ");
    if (lireValide(kOuiZeroNonUn) == 0) {
      tSus[index] = 1;
      afficherLigne("\t La cagnotte est maintenant suspendu");
      return;
    }
  } else {
    afficher("\t La cagnotte du client ", tNumClient[index],
             " est suspendue, voulez-vous l'activer à nouveau ?\n ( Oui = 0 / Non = 1 )\n");
    if (lireValide(kOuiZeroNonUn) == 0) {
      tSus[index] = 0;
      afficherLigne("\t La cagnotte n'est plus suspendu");
      return;
    }
  }
  // Reached only when the change was declined, in either branch: both accepted changes return
  // before this line.
  afficherLigne("\t La cagnotte n'a pas été changé. Au revoir ! ");
}

// tLogique is taken by reference because the removal changes the number of clients, which the
// other screens then use as their bound.
void suppressionClient(std::span<int> tNumClient, std::span<float> tCagnotte, std::span<int> tSus,
                       int& tLogique) {
  afficherTexte("\tEntrez le numéro du client : ");
  const int numero = lireValide(kNumeroClient);
  const int index = trouver_index_client(numero, tNumClient, tLogique);
  if (index < 0) {
    afficherClientNonTrouve(numero);
    return;
  }
  afficherLigne("\tÊtes-vous sur de vouloir supprimer ce client ? ( Oui = 0 / Non = 1 )");
  // Only 1 cancels, and any other value would go on to the removal. This relies on kOuiZeroNonUn
  // letting through nothing but 0 and 1.
  if (lireValide(kOuiZeroNonUn) == 1) {
    afficher("\t Le client ", tNumClient[index], " n'a pas été supprimé.\n");
    return;
  }
  // Copied before the removal, after which this index need no longer hold the deleted client's
  // number.
  const int supprime = tNumClient[index];
  // The three columns go through one call so that they stay aligned: an index must keep naming the
  // same client in each of them.
  retirerEntree(index, tLogique, tNumClient, tCagnotte, tSus);
  afficher("Le client ", supprime, " a été supprimé.\n");
}

void affichModifMDP(const Stockage& stockage) {
  afficherLigne("\t /!/ Vous entrez dans le menu de modification du mot de passe /!/");
  afficherLigne(
      "\t Êtes-vous sur de vouloir changer le mot de passe ?\n"
      " Si oui, entrez 0 et sinon entrez 1");
  if (lireValide(kConfirmationOuiZero) == 1) {
    afficherLigne("\t Vous quittez le menu de modification du mot de passe.");
    return;
  }

  afficherTexte(
      "Veuillez entrer le nouveau mot de passe.\n\n"
      "\tMAXIXMUM 20 CARACTERES ET SEULEMENT DES LETTRES\n\t");
  std::string newMDP = lireValide(kMotDePasseNouveau);
  // The read keeps one byte more than a password may have, so a longer entry is seen here instead
  // of being silently cut to a valid one. The size is in bytes: with a limit of 20, an entry of 25
  // plain letters comes back as 21 and is refused before the confirmation is asked.
  if (newMDP.size() > kLongueurMaxMotDePasse) {
    afficherLigne("\t /!/ Mot de passe trop long /!/ ");
    return;
  }
  afficherTexte("Veuillez entrer à nouveau le mot de passe.\n\t");
  const std::string confirmMDP = lireValide(kMotDePasseNouveau);

  afficherLigne("\t Veuillez entrer le nouveau décalage");
  const int decalage = lireValide(kDecalage);

  // The two entries are not compared on this screen: the shift is asked for even when they differ,
  // and any nonzero result gives the same error line.
  const int verif = verifModifMDP(newMDP, confirmMDP, decalage, stockage);
  if (verif == 0) {
    afficherLigne("\t Mot de passe modifié !");
  } else {
    afficherLigne("\t/!/ Erreur lors du changement de mot de passe. /!/");
  }
}

// Both tables live in this function's locals for the whole session. Choices 5 to 10 receive no
// Stockage and work on these copies, which reach the files through the save at choice 12; the
// password change is the exception, as it is given the storage directly.
void global_resp(const Stockage& stockage) {
  Catalogue catalogue;
  ResteDuFichier resteArticles;  // what the save of each table keeps of its file
  TableClients clients;
  ResteDuFichier resteClients;
  // ajouterArticle takes these by value and reads into its own copies: they stay 0.
  const int ref = 0;
  const float poids = 0;
  const float volume = 0;
  const float prix = 0;

  // Each load fills the ResteDuFichier that the quit later hands to the save of the same table, so
  // the pairs must not be crossed.
  chargerCatalogue(catalogue, &resteArticles, stockage);
  chargerTableClients(clients, resteClients, stockage);
  for (;;) {
    int choix = 0;
    menu_resp(choix);
    switch (choix) {
      // 0 passes the check of kChoixMenuResponsable, which accepts 0 to 12, so it has to be turned
      // down here; the loop then shows the menu again.
      case 0:
        afficherLigne("Veuillez entrer un choix valide ! ");
        break;
      case 1:
        affichArticles(catalogue.tRef, catalogue.tPoids, catalogue.tVol, catalogue.tPrix,
                       catalogue.tLogArticle);
        break;
      case 2:
        affichUnArticle(catalogue.tRef, catalogue.tPoids, catalogue.tVol, catalogue.tPrix,
                        catalogue.tLogArticle);
        break;
      case 3:
        affichUnClient(clients.tNumClient, clients.tCagnotte, clients.tSus, clients.tLogClient);
        break;
      case 4:
        affichClients(clients.tNumClient, clients.tCagnotte, clients.tSus, clients.tLogClient);
        break;
      case 5:
        ajouterArticle(catalogue.tRef, catalogue.tPoids, catalogue.tVol, catalogue.tPrix,
                       catalogue.tLogArticle, kCapacite, ref, poids, volume, prix);
        break;
      case 6:
        supprimerArticle(catalogue.tRef, catalogue.tPoids, catalogue.tVol, catalogue.tPrix,
                         catalogue.tLogArticle);
        break;
      case 7:
        modifierArticle(catalogue.tRef, catalogue.tPoids, catalogue.tVol, catalogue.tPrix,
                        catalogue.tLogArticle);
        break;
      case 8:
        ajouterClient(clients.tNumClient, clients.tCagnotte, clients.tSus, clients.tLogClient,
                      kCapacite);
        break;
      case 9:
        affichModifClient(clients.tNumClient, clients.tSus, clients.tLogClient);
        break;
      case 10:
        suppressionClient(clients.tNumClient, clients.tCagnotte, clients.tSus, clients.tLogClient);
        break;
      case 11:
        affichModifMDP(stockage);
        break;
      default:  // 12: the menu reads nothing else
        sauvegarderEnQuittant(catalogue, resteArticles, clients, resteClients, stockage);
        // A break would leave only the switch, and the endless loop would show the menu again
        // after the goodbye.
        return;
    }
  }
}
