// The data folder and its three files, relative to the working directory: the program's only
// paths.
#pragma once

// The folder of the three files, which the program never creates; a run holds its lock.
inline constexpr const char* kDossierDonnees = "donnee";

// The catalogue: one article a line, "\t %d\t  %.2f\t %.2f\t %.2f\n".
inline constexpr const char* kFichierArticles = "donnee/articles.txt";

// The client table: one client a line, "%d %.2f %d\n".
inline constexpr const char* kFichierClients = "donnee/client.txt";

// The manager password: the enciphered word, one blank, the shift, no newline.
inline constexpr const char* kFichierMotDePasse = "donnee/mdp.txt";
