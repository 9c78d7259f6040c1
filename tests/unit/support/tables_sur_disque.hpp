// A shop of the test's own with both tables' columns, loaded and saved through the real
// loaders and savers: what the tests of the loads, the kept rest and the saves share.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/core_logic/client.hpp"
#include "app/core_logic/fichiers/chargement.hpp"
#include "app/core_logic/fichiers/reste_du_fichier.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/core_logic/tables.hpp"
#include "support/outils.hpp"

// Runs each test in a fresh folder holding an empty donnee/.
class TablesSurDisque : public ::testing::Test {
 protected:
  enum class Table { clients, articles };

  void SetUp() override {
    ASSERT_TRUE(dossier_.cree());
  }

  std::string chemin(const std::string& relatif) const {
    return dossier_.sous(relatif);
  }

  std::string fichierDe(Table table) const {
    return chemin(table == Table::clients ? "donnee/client.txt" : "donnee/articles.txt");
  }

  // The names of the files in donnee/.
  std::set<std::string> fichiers() const {
    return nomsDansDossier(chemin("donnee"));
  }

  // Loads the table's file through `systeme` (the real disk unless said), keeping its rest for
  // the next save; returns the loader's result, leaves its report in `rapport` and its standard
  // error in `erreur`.
  int charger(Table table, const SystemeFichiers& systeme) {
    ::testing::internal::CaptureStderr();
    const Stockage stockage = dossier_.stockage(systeme);
    rapport = table == Table::clients
                  ? chargerClients(tNumClient, tCagnotte, tSus, kCapacite, stockage, &resteClients)
                  : chargerArticles(tRef, tPoids, tVol, tPrix, kCapacite, stockage, &resteArticles);
    const int nombre = rapporterChargement(rapport);
    erreur = ::testing::internal::GetCapturedStderr();
    return nombre;
  }
  int charger(Table table) {
    return charger(table, systemeReel());
  }

  // Saves the table's first `nombre` entries through `systeme`, with the rest its last load kept;
  // leaves the save's standard error in `erreur`.
  bool sauver(Table table, int nombre, const SystemeFichiers& systeme) {
    ::testing::internal::CaptureStderr();
    const Stockage stockage = dossier_.stockage(systeme);
    const bool sauve =
        (table == Table::clients
             ? sauvegarde_clients(tNumClient, tCagnotte, tSus, nombre, &resteClients, stockage)
             : sauvegardArticles(tRef, tPoids, tVol, tPrix, nombre, &resteArticles, stockage)) == 0;
    erreur = ::testing::internal::GetCapturedStderr();
    return sauve;
  }
  bool sauver(Table table, int nombre) {
    return sauver(table, nombre, systemeReel());
  }

  // The first `nombre` entries of the table as its save writes them.
  std::string texteDe(Table table, int nombre) const {
    return table == Table::clients ? texteClients(tNumClient, tCagnotte, tSus, nombre)
                                   : texteArticles(tRef, tPoids, tVol, tPrix, nombre);
  }

  DossierTemporaire dossier_{"boutique-tables"};
  ColonneEntiers tNumClient{};
  ColonneReels tCagnotte{};
  ColonneEntiers tSus{};
  ColonneEntiers tRef{};
  ColonneReels tPoids{};
  ColonneReels tVol{};
  ColonneReels tPrix{};
  RapportChargement rapport;    // the last load's
  ResteDuFichier resteClients;  // what the last load left of each file, for the next save
  ResteDuFichier resteArticles;
  std::string erreur;
};
