// Customer screens: they read, call the client core's rules, and print.
#include "app/interface/interface_client.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "app/core_logic/client.hpp"
#include "app/core_logic/console/console.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/interface/interface_resp.hpp"
#include "app/interface/saisies_client.hpp"

namespace {

// verifInt and verifFloat as readers of a SaisieRedemandee.
int lireAvecVerifInt() {
  // verifInt hands its number back through a reference, while SaisieRedemandee needs a reader that
  // returns one. The local variable bridges the two forms.
  int valeur = 0;
  verifInt(valeur);
  return valeur;
}

float lireAvecVerifFloat() {
  // Same bridge as lireAvecVerifInt, for amounts: lireDeductionAuMoins uses it to ask again until
  // its minimum is met.
  float valeur = 0;
  verifFloat(valeur);
  return valeur;
}

// A number read with verifInt that `trouver` finds in `colonne`: a client, an article, a cart
// line. verifInt drops every line itself: the refusal prompt alone answers a number not found.
auto saisieDans(int (*trouver)(int, std::span<const int>, int), std::span<const int> colonne,
                int tLogique, std::string_view refus) {
  // The test captures the span and the count, not the entries, so the column must outlive the
  // returned object and the count is the one held when it was built. A number is accepted when its
  // index is 0 or more; with a count of 0 there is no entry to match.
  return SaisieRedemandee{
      lireAvecVerifInt,
      [trouver, colonne, tLogique](int valeur) { return trouver(valeur, colonne, tLogique) >= 0; },
      RefusSansRejet{Flux::sortie, refus}};
}

// Searches the cart's reference column with the catalogue's search function, which takes the
// column and its count as arguments. Both callers turn an empty cart away first, since no
// reference typed there could be accepted.
int lireReferenceDuPanier(std::span<const int> tPanier, int tLogPanier) {
  return lireValide(
      saisieDans(trouver_index_article, tPanier, tLogPanier,
                 "Article non trouvé dans le panier. Veuillez entrer une référence valide : "));
}

// Prints references alone, without quantities, in line order; a reference held by two lines
// appears twice. An empty cart gives just the heading and the end of line.
void afficherContenuPanier(std::span<const int> tPanier, int tLogPanier) {
  afficherTexte("Contenu du panier : ");
  for (int i = 0; i < tLogPanier; ++i) {
    afficher(tPanier[i], " ");
  }
  afficherTexte("\n");
}

bool veutDeduire() {
  afficherTexte(
      "Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour Non) : ");
  return lireValide(kOuiUnNonZero) == 1;
}

// Shared by the free deduction and by the one with a minimum, which also hands it to the refusal
// so that the question comes again after the error text.
constexpr std::string_view kQuestionDeduction = "Entrez le montant à déduire de votre cagnotte : ";

// Sets no minimum and does not look at the kitty: deduire_cagnotte decides afterwards whether the
// amount can be taken.
float lireMontantDeduction() {
  afficherTexte(kQuestionDeduction);
  float montantDeduction = 0;
  verifFloat(montantDeduction);
  return montantDeduction;
}

// `client` must be the valid index of numClient in the same table: deduire_cagnotte finds the
// entry again by number, but the balance is read here with the index, unchecked. The balance line
// is printed after a refused deduction too, and then shows the kitty unchanged.
void deduireEtAfficherReste(int numClient, float montant, std::span<const int> tNumClient,
                            std::span<float> tCagnotte, int tLogClient, int client) {
  deduire_cagnotte(numClient, montant, tNumClient, tCagnotte, tLogClient);
  afficher("Il vous reste ", Montant{tCagnotte[client]}, " euros dans votre cagnotte.\n");
}

// Reads a deduction of at least `minimum`, asking again with the minimum after a smaller one.
float lireDeductionAuMoins(float minimum) {
  std::string refus =
      "ERREUR : Vous devez déduire suffisamment pour payer l'intégralité du montant dû.\n";
  // Montant is required around the float: the overload of ajouterMorceau for double is deleted, so
  // a bare `minimum` would not compile. A minimum of 7.5 is written "7.50".
  composer(refus, "Montant minimum à déduire pour payer : ", Montant{minimum}, "\n");
  afficherTexte(kQuestionDeduction);
  // An amount equal to the minimum passes: with a minimum of 10, 9.99 is refused and 10 is
  // accepted. The upper bound, what the kitty holds, is not tested here but in deduire_cagnotte.
  return lireValide(SaisieRedemandee{lireAvecVerifFloat,
                                     [minimum](float montant) { return !(minimum > montant); },
                                     RefusSansRejet{Flux::sortie, refus, kQuestionDeduction}});
}

// Saves the client table at the quit, offering to try again while a failed save may succeed.
void sauvegarderEnQuittant(const TableClients& clients, ResteDuFichier& reste,
                           const Stockage& stockage) {
  // A result of 0 means the save succeeded and ends the loop at once; sauvegardeReessayable is
  // consulted only after a failure. `reste` is passed to every attempt, so the decision to retry
  // rests on its state after the latest one.
  while (sauvegarde_clients(clients.tNumClient, clients.tCagnotte, clients.tSus, clients.tLogClient,
                            &reste, stockage) != 0 &&
         sauvegardeReessayable(reste)) {
    afficherLigne("ERREUR : La sauvegarde a échoué, votre cagnotte n'est pas encore enregistrée.");
    afficherTexte("Voulez-vous réessayer ? (1 pour Oui, 0 pour Non) : ");
    // Answering 0 gives up the save: the kitty changes exist only in the session's tables, which
    // vanish when global_client returns. Answering 1 goes back to the loop condition, which runs
    // the save again.
    if (lireValide(kOuiUnNonZero) == 0) {
      break;
    }
  }
  afficherLigne("Au revoir !");
}

}  // namespace

void lireQuantitePanier(int& quantite, int ancienneQuantite, float prixUnitaire, int numClient,
                        std::span<const int> tNumClient, std::span<const float> tCagnotte,
                        int tLogClient) {
  // One lookup serves all attempts, because the kitty does not change while the quantity is being
  // typed; the caller credits it only once a quantity has been accepted.
  const int client = trouver_index_client(numClient, tNumClient, tLogClient);
  // Without a client no kitty changes, and only the line's own values can refuse a quantity.
  const float cagnotte = client >= 0 ? tCagnotte[client] : std::numeric_limits<float>::infinity();
  // verifInt has dropped the refused line already: its error text alone answers.
  quantite = lireValide(SaisieRedemandee{lireAvecVerifInt,
                                         [&](int valeur) {
                                           // The old quantity goes along with the new one because
                                           // the kitty already contains the credit of the old one.
                                           // The captures by reference are sound since lireValide
                                           // finishes within this same statement.
                                           return quantitePanierAcceptable(
                                               cagnotte, ancienneQuantite, valeur, prixUnitaire);
                                         },
                                         RefusSansRejet{Flux::erreur, kErreurVerifInt}});
}

void configurer_session_client(std::span<const int> tNumClient, int tLogClient, double& budget,
                               float& volumeCoffre, float& chargeMaximale, int& numClient) {
  afficherTexte("Veuillez saisir votre numéro de client : ");
  // What is kept is the client's number, not its index: the functions that touch the kitty look
  // the index up again from the number.
  numClient = lireValide(saisieDans(trouver_index_client, tNumClient, tLogClient,
                                    "ERREUR : Veuillez entrer un numéro de client valide : "));

  afficherTexte("Voulez-vous définir un budget à ne pas dépasser ? (1 pour Oui, 0 pour Non) : ");
  // Answering 0 leaves `budget` untouched, so the caller must have set it beforehand;
  // LimitesSession starts it at -1, which stands for no limit.
  if (lireValide(kOuiUnNonZero) == 1) {
    afficherTexte("Entrez le budget à ne pas dépasser : ");
    budget = lireValide(kBudget);
  }

  afficherTexte("Veuillez saisir la taille disponible du véhicule (en litres) : ");
  verifFloat(volumeCoffre);
  afficherTexte("Veuillez saisir la charge maximale autorisée (en kg) : ");
  verifFloat(chargeMaximale);
}

void affiche_client() {
  afficherTexte(enTexte(kMenuClient));
}

void menu_client(int& choix) {
  affiche_client();
  afficherTexte("Vous choisissez: ");
  choix = lireValide(kChoixMenuClient);
}

void ajouter_article_au_panier(int numClient, std::span<const int> tRef,
                               std::span<const float> tPoids, std::span<const float> tVol,
                               std::span<const float> tPrixUnitaire,
                               std::span<const int> tNumClient, std::span<float> tCagnotte,
                               int tLogArticle, int tLogClient, float volumeCoffre,
                               float chargeMaximale, std::span<int> tPanier,
                               std::span<int> tQuantite, int& tLogPanier, float budget) {
  // The capacity comes from the span itself, 100 lines for the columns of Panier. With 100 lines
  // already there, the append below would write at index 100, one past the last entry.
  if (tLogPanier == static_cast<int>(tPanier.size())) {
    afficherLigne("ERREUR : Le panier est plein.");
    return;
  }
  // With an empty catalogue the reference question would refuse every number, so it must not be
  // asked.
  if (tLogArticle == 0) {
    afficherLigne("Aucun article n'est disponible.");
    return;
  }

  afficherTexte("Entrez la référence de l'article : ");
  const int reference = lireValide(
      saisieDans(trouver_index_article, tRef, tLogArticle,
                 "ERREUR : Article non trouvé. Veuillez entrer une référence valide : "));
  // lireValide returns the reference, not its place, hence a second search. It cannot fail: the
  // same search over the same entries has just accepted this reference, so `article` is a valid
  // index for the price.
  const int article = trouver_index_article(reference, tRef, tLogArticle);
  afficherTexte("Entrez la quantité : ");
  int quantite = 0;
  // The old quantity is 0 because the line does not exist yet, even when another line already
  // holds the same reference.
  lireQuantitePanier(quantite, 0, tPrixUnitaire[article], numClient, tNumClient, tCagnotte,
                     tLogClient);

  // The credit is given as soon as the line is certain to be added, since no refusal can follow.
  // For 3 units at 2.00 euros, the line's value goes from 0 to 6.00 euros. Cart and kitty must
  // change together, because removing the line later takes this credit back.
  crediterCagnotte(tCagnotte, numClient, tNumClient, tLogClient, 0, quantite,
                   tPrixUnitaire[article]);
  // The new line goes to the first free index, and the count rises only once both columns are
  // filled: with 2 lines, index 2 is written and the count becomes 3. An equal reference is not
  // merged into its earlier line.
  tPanier[tLogPanier] = reference;
  tQuantite[tLogPanier] = quantite;
  ++tLogPanier;

  afficherContenuPanier(tPanier, tLogPanier);
  // Runs after the append and the credit, so the totals and the kitty shown include the new line.
  affiche_recap_panier(tPanier, tLogPanier, tRef, tLogArticle, tPoids, tVol, tPrixUnitaire,
                       tQuantite, tCagnotte, numClient, tNumClient, tLogClient, volumeCoffre,
                       chargeMaximale, budget);
}

bool supprimer_article_du_panier(std::span<int> tPanier, std::span<int> tQuantite, int& tLogPanier,
                                 std::span<float> tCagnotte, int numClient,
                                 std::span<const int> tNumClient, int tLogClient,
                                 std::span<const int> tRef, std::span<const float> tPrixUnitaire,
                                 int tLogArticle) {
  if (tLogPanier == 0) {
    afficherLigne("Le panier est vide.");
    return false;
  }
  afficherTexte("Entrez la référence de l'article à supprimer : ");
  const int reference = lireReferenceDuPanier(tPanier, tLogPanier);
  // The catalogue and its prices are passed along with the cart because taking back the credit
  // requires the unit price. The cart's count is passed too, as the removal shortens it.
  supprimer_article(tPanier, tQuantite, tLogPanier, reference, numClient, tNumClient, tLogClient,
                    tRef, tLogArticle, tPrixUnitaire, tCagnotte);
  afficherLigne("Article supprimé du panier avec succès.");
  // true tells global_client that the cart has changed and that the recap should be shown again.
  return true;
}

void modifier_quantite_article_panier(std::span<int> tPanier, std::span<int> tQuantite,
                                      const int& tLogPanier, std::span<float> tCagnotte,
                                      int numClient, std::span<const float> tPrixUnitaire,
                                      std::span<const int> tRef, int tLogClient,
                                      std::span<const int> tNumClient, int tLogArticle) {
  if (tLogPanier == 0) {
    afficherLigne("Le panier est vide.");
    return;
  }
  afficherTexte("Entrez la référence de l'article : ");
  const int reference = lireReferenceDuPanier(tPanier, tLogPanier);
  const int article = trouver_index_article(reference, tRef, tLogArticle);
  // A cart reference absent from the catalogue has index -1, which must not reach tPrixUnitaire; a
  // price of 0 gives its line no value. In a session the references come from the catalogue, so
  // this covers other callers.
  const float prixUnitaire = article < 0 ? 0.0F : tPrixUnitaire[article];
  // Searches the cart this time, not the catalogue: `article` indexes the prices, `ligne` the
  // cart, and the two must not be mixed. The reference was accepted from this same column, so
  // `ligne` is valid.
  const int ligne = trouver_index_article(reference, tPanier, tLogPanier);
  afficherTexte("Entrez la quantité : ");
  int nouvelleQuantite = 0;
  lireQuantitePanier(nouvelleQuantite, tQuantite[ligne], prixUnitaire, numClient, tNumClient,
                     tCagnotte, tLogClient);

  // Must come before the new quantity is stored, since it reads the old one from tQuantite. From 2
  // to 5 units at 3.00 euros, the line's value goes from 6.00 to 15.00; in the other order the
  // call would see 5 and 5, and the kitty would not follow.
  crediterCagnotte(tCagnotte, numClient, tNumClient, tLogClient, tQuantite[ligne], nouvelleQuantite,
                   prixUnitaire);
  tQuantite[ligne] = nouvelleQuantite;
  afficherLigne("Quantité modifiée avec succès.");
}

void reinitialiser_panier(std::span<int> tPanier, std::span<int> tQuantite, int& tLogPanier,
                          std::span<float> tCagnotte, int numClient,
                          std::span<const int> tNumClient, int tLogClient,
                          std::span<const int> tRef, std::span<const float> tPrixUnitaire,
                          int tLogArticle) {
  // Setting the count to 0 would empty the cart but leave its credits in the kitty, so each line
  // goes through supprimer_article. The loop relies on each call lowering tLogPanier.
  while (tLogPanier > 0) {
    supprimer_article(tPanier, tQuantite, tLogPanier, tPanier[0], numClient, tNumClient, tLogClient,
                      tRef, tLogArticle, tPrixUnitaire, tCagnotte);
  }
}

void affiche_recap_panier(std::span<const int> tPanier, int tLogPanier, std::span<const int> tRef,
                          int tLogArticle, std::span<const float> tPoid,
                          std::span<const float> tVol, std::span<const float> tPrixUnitaire,
                          std::span<const int> tQuantite, std::span<const float> tCagnotte,
                          int numClient, std::span<const int> tNumClient, int tLogClient,
                          float volumeCoffre, float chargeMaximale, float budget) {
  afficherContenuPanier(tPanier, tLogPanier);
  afficherLigne("Récap :");
  afficherLigne("Réf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot");
  // Holds the computed values of each cart line, at the same index as the line. Its size is fixed,
  // so tLogPanier must not exceed kCapacite; the loop below reads no further than tLogPanier.
  std::array<ValeursLigne, kCapacite> lignes;
  const TotauxPanier totaux =
      totaliserPanier(tPanier, tQuantite, tLogPanier, tRef, tPoid, tVol, tPrixUnitaire, tLogArticle,
                      volumeCoffre, chargeMaximale, budget, lignes);
  for (int i = 0; i < tLogPanier; ++i) {
    const ValeursLigne& ligne = lignes[i];
    // The order of the values must follow the column headings above: reference, quantity, the
    // three unit values, then the three line totals.
    afficher(tPanier[i], "\t ", tQuantite[i], "\t ", Montant{ligne.poidsUnitaire}, "\t ",
             Montant{ligne.volumeUnitaire}, "\t ", Montant{ligne.prixUnitaire}, "\t ",
             Montant{ligne.poids}, "\t ", Montant{ligne.volume}, "\t ", Montant{ligne.prix}, "\n");
  }
  const int client = trouver_index_client(numClient, tNumClient, tLogClient);
  afficher("Prix total à payer: ", Montant{totaux.montant}, " euros\n");
  // An unknown client is shown with a kitty of 0.00, because index -1 must not be read.
  afficher("Cagnotte totale : ", Montant{client < 0 ? 0.0F : tCagnotte[client]}, " euros\n");
  afficher("Volume utilise : ", Montant{totaux.volume}, " litres\n");
  afficher("Charge Actuelle: ", Montant{totaux.poids}, " kg\n");
  // afficherAvertissements writes its "Attention : " unconditionally, so without this test the
  // word would stand alone when no limit is exceeded.
  if (totaux.nombreDepassements > 0) {
    afficherAvertissements(totaux);
  }
}

void quitter_application(std::span<const int> tPanier, int tLogPanier, std::span<const int> tRef,
                         int tLogArticle, std::span<const float> tPoid, std::span<const float> tVol,
                         std::span<const float> tPrixUnitaire, std::span<const int> tQuantite,
                         std::span<float> tCagnotte, int numClient, std::span<const int> tNumClient,
                         int tLogClient, float budget, std::span<const int> tSus) {
  // kSansLimite is passed in place of the volume and load limits: at the checkout only the budget
  // can give a warning. No line array is passed, as only the totals are used.
  const TotauxPanier totaux =
      totaliserPanier(tPanier, tQuantite, tLogPanier, tRef, tPoid, tVol, tPrixUnitaire, tLogArticle,
                      kSansLimite, kSansLimite, budget);
  const int client = trouver_index_client(numClient, tNumClient, tLogClient);
  afficher("Prix total à payer: ", Montant{totaux.montant}, " euros\n");
  if (budgetFixe(budget)) {
    afficher("Budget : ", Montant{budget}, " euros\n");
  }
  // The kitty and its status are read without testing `client`, which is why numClient must be in
  // the table. The resulting `cas` then drives the rest of the checkout.
  const CasPaiement cas = casDePaiement(totaux.montant, budget, tCagnotte[client], tSus[client]);
  // A suspended kitty ends the checkout here, before any deduction is offered. The caller still
  // goes on to save the table.
  if (cas.carteSuspendue) {
    afficherLigne("Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.");
    return;
  }
  if (cas.cagnotteAffichee) {
    afficher("Cagnotte totale : ", Montant{tCagnotte[client]}, " euros\n");
  }
  if (cas.cagnotteInsuffisante) {
    afficherAvertissements(totaux);
    afficherLigne(
        "Vous ne pourrez pas payer. De plus vous n'avez pas assez dans votre cagnotte "
        "pour la déduire et payer");
    afficher("Montant de votre cagnotte ", Montant{tCagnotte[client]}, "\n");
  }
  if (cas.couvertParCagnotte) {
    afficherAvertissements(totaux);
    afficherLigne(
        "Vous ne pourrez pas payer, mais vous avez suffisamment dans votre cagnotte pour "
        "payer.");
    afficher("Montant de votre cagnotte ", Montant{tCagnotte[client]}, "\n");
    if (veutDeduire()) {
      // The amount is read before the deduction runs, being its argument. With a minimum of 10 and
      // a kitty of 25, typing 8 asks again, 12 leaves 13.00, and 30 passes the minimum but is
      // refused by deduire_cagnotte, leaving 25.00.
      deduireEtAfficherReste(numClient, lireDeductionAuMoins(cas.deductionMinimale), tNumClient,
                             tCagnotte, tLogClient, client);
    }
  }
  if (veutDeduire()) {
    // This deduction has no minimum, unlike the one above.
    deduireEtAfficherReste(numClient, lireMontantDeduction(), tNumClient, tCagnotte, tLogClient,
                           client);
  }
}

void afficherAvertissements(const TotauxPanier& totaux) {
  // No end of line here: the first warning continues this line and the following ones start their
  // own. An excess load of 2.5 gives "Attention : Dépassement de la charge autorisée de 2.50 kg."
  afficherTexte("Attention : ");
  for (int i = 0; i < totaux.nombreDepassements; ++i) {
    const Depassement& depassement = totaux.depassements[static_cast<std::size_t>(i)];
    const Montant exces{depassement.exces};
    switch (depassement.limite) {
      case Limite::charge:
        afficher("Dépassement de la charge autorisée de ", exces, " kg.\n");
        break;
      case Limite::volume:
        afficher("Dépassement du volume autorisé de ", exces, " litres.\n");
        break;
      case Limite::budget:
        afficher("Dépassement du budget autorisé de ", exces, " euros.\n");
        break;
    }
  }
}

void deduire_cagnotte(int numClient, float montant, std::span<const int> tNumClient,
                      std::span<float> tCagnotte, int tLogClient) {
  const int client = trouver_index_client(numClient, tNumClient, tLogClient);
  if (client < 0) {
    afficherLigne("Client non trouvé. Impossible de déduire la cagnotte.");
    return;
  }
  // Works on the entry of the caller's column, so an accepted deduction is what the later recap
  // and save see. The success line is reached only when the function reports that the amount was
  // taken.
  if (!deduireDeCagnotte(tCagnotte[client], montant)) {
    afficherLigne("Cagnotte insuffisante. Impossible de déduire la cagnotte.");
    return;
  }
  afficherLigne("Montant déduit de la cagnotte avec succès.");
}

void global_client(const Stockage& stockage) {
  Catalogue catalogue;  // the price column is the customer's unit price
  TableClients clients;
  ResteDuFichier resteClients;  // what the save of the client table keeps of its file
  Panier panier;
  LimitesSession limites;

  chargerCatalogue(catalogue, nullptr, stockage);  // the customer never saves the catalogue
  // resteClients is filled here and must reach the save unchanged by anything else:
  // sauvegarderFichier uses such an object to refuse a file that could not be read or that has
  // changed since.
  chargerTableClients(clients, resteClients, stockage);
  // Tested before the configuration because its client number question accepts only a number in
  // the table, and would have none to accept.
  if (clients.tLogClient == 0) {
    afficherLigne("ERREUR : Aucun client n'est enregistré.");
    return;
  }
  configurer_session_client(clients.tNumClient, clients.tLogClient, limites.budget,
                            limites.volumeCoffre, limites.chargeMaximale, limites.numClient);

  // Captures by reference, so each call prints the cart, the kitty and the limits as they are at
  // that moment, not as they were when the lambda was created.
  const auto recapituler = [&] {
    affiche_recap_panier(panier.tPanier, panier.tLogPanier, catalogue.tRef, catalogue.tLogArticle,
                         catalogue.tPoids, catalogue.tVol, catalogue.tPrix, panier.tQuantite,
                         clients.tCagnotte, limites.numClient, clients.tNumClient,
                         clients.tLogClient, limites.volumeCoffre, limites.chargeMaximale,
                         budgetSimplePrecision(limites.budget));
  };
  // Choice 9 is the only way out of this loop, through its return.
  for (;;) {
    int choix = 0;
    menu_client(choix);
    switch (choix) {
      case 1:
        recapituler();
        break;
      case 2:
        affichArticles(catalogue.tRef, catalogue.tPoids, catalogue.tVol, catalogue.tPrix,
                       catalogue.tLogArticle);
        break;
      case 3:
        ajouter_article_au_panier(
            limites.numClient, catalogue.tRef, catalogue.tPoids, catalogue.tVol, catalogue.tPrix,
            clients.tNumClient, clients.tCagnotte, catalogue.tLogArticle, clients.tLogClient,
            limites.volumeCoffre, limites.chargeMaximale, panier.tPanier, panier.tQuantite,
            panier.tLogPanier, budgetSimplePrecision(limites.budget));
        break;
      case 4:
        // With an empty cart nothing is removed and the recap is skipped; the function has already
        // printed its own message.
        if (supprimer_article_du_panier(panier.tPanier, panier.tQuantite, panier.tLogPanier,
                                        clients.tCagnotte, limites.numClient, clients.tNumClient,
                                        clients.tLogClient, catalogue.tRef, catalogue.tPrix,
                                        catalogue.tLogArticle)) {
          recapituler();
        }
        break;
      case 5:
        modifier_quantite_article_panier(panier.tPanier, panier.tQuantite, panier.tLogPanier,
                                         clients.tCagnotte, limites.numClient, catalogue.tPrix,
                                         catalogue.tRef, clients.tLogClient, clients.tNumClient,
                                         catalogue.tLogArticle);
        break;
      case 6:
        reinitialiser_panier(panier.tPanier, panier.tQuantite, panier.tLogPanier, clients.tCagnotte,
                             limites.numClient, clients.tNumClient, clients.tLogClient,
                             catalogue.tRef, catalogue.tPrix, catalogue.tLogArticle);
        afficherLigne("Le panier a été réinitialisé.");
        break;
      case 9:
        quitter_application(panier.tPanier, panier.tLogPanier, catalogue.tRef,
                            catalogue.tLogArticle, catalogue.tPoids, catalogue.tVol,
                            catalogue.tPrix, panier.tQuantite, clients.tCagnotte, limites.numClient,
                            clients.tNumClient, clients.tLogClient,
                            budgetSimplePrecision(limites.budget), clients.tSus);
        // Comes after the checkout so that its deductions are saved with the credits of the cart.
        // The cart itself is not saved: it ends with this function.
        sauvegarderEnQuittant(clients, resteClients, stockage);
        return;
      default:  // 0: the menu comes again
        break;
    }
  }
}
