// The paths of a shop's data, all built here from the shop's folder: the program's only paths.
#pragma once

#include <string>
#include <string_view>

struct CheminsDonnees {
  std::string dossier;     // the data folder, which only boutique-init creates
  std::string articles;    // the catalogue (format: texteArticles)
  std::string clients;     // the client table (format: texteClients)
  std::string motDePasse;  // the manager password (format: enregistrerMotDePasse)
};

// `relatif` in the folder `dossier`, as the user wrote the folder: one slash between them, none
// added after a folder that ends with one. The one way a path is joined.
std::string cheminDans(std::string_view dossier, std::string_view relatif);

// The paths of the shop in the folder `racine`. The working directory, ".", gives the relative
// paths the program has always used ("donnee/client.txt").
CheminsDonnees cheminsDonnees(std::string_view racine);

// The paths of the three files in the folder `dossier` itself: a new shop's files are made in a
// folder of their own before it becomes the data folder.
CheminsDonnees cheminsDansDossier(std::string dossier);
