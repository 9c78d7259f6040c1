// Checking a shop's files: each table loaded by boutique's loader, the places in the file of what
// stopped or surprised the load, the password file read as the login reads it, the save's checks.
// What boutique would wait on (a pipe) or could not stop reading (a device) is never opened.
#include "verif/verification.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core_logic/client.hpp"
#include "app/core_logic/console/console.hpp"
#include "app/core_logic/console/ecriture_nombres.hpp"
#include "app/core_logic/console/ligne_de_commande.hpp"
#include "app/core_logic/fichiers/chargement.hpp"
#include "app/core_logic/fichiers/chemins_donnees.hpp"
#include "app/core_logic/fichiers/lecteur_champs.hpp"
#include "app/core_logic/fichiers/reste_du_fichier.hpp"
#include "app/core_logic/fichiers/stockage.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/core_logic/tables.hpp"

namespace {

constexpr const char* kAide =
    "Usage : boutique-verif [DOSSIER]\n"
    "Vérifie les fichiers de la boutique de DOSSIER (par défaut le dossier courant) : dit, pour\n"
    "DOSSIER/donnee/articles.txt, client.txt et mdp.txt, ce que boutique en fera, sans rien\n"
    "changer. Chaque constat tient sur une ligne, « fichier:ligne:colonne: message », comme ceux\n"
    "d'un compilateur ; la dernière ligne les compte.\n"
    "\n"
    "Options :\n"
    "  -h, --help   affiche cette aide et s'arrête\n"
    "  --           termine les options (pour un DOSSIER qui commence par un tiret)\n"
    "\n"
    "Code de sortie : 0 si rien ne va mal (des avertissements au plus), 1 si quelque chose va\n"
    "mal, 2 pour un appel incorrect. Voir boutique-verif(1) et boutique(1).\n";

// The most bytes of a file shown where a load stopped.
constexpr std::size_t kTexteMontre = 40;

// The place of a byte in a file as an editor counts it: line and column from 1, in bytes. One
// line may hold more bytes than an int counts.
struct Place {
  std::int64_t ligne = 1;
  std::int64_t colonne = 1;
};

// `nombre` in decimal: a line or a column, which may pass the range of an int.
std::string enDecimal(std::int64_t nombre) {
  std::array<char, 24> texte{};
  auto* const fin = std::to_chars(texte.data(), texte.data() + texte.size(), nombre).ptr;
  return {texte.data(), fin};
}

enum class Gravite { note, avertissement, erreur };

// The report: each finding goes to standard output at once, and is counted.
class Rapport {
 public:
  // One finding on `fichier`, named by the path boutique opens it by (the shop's paths of
  // cheminsDonnees), at `place` when one applies.
  void dire(std::string_view fichier, Gravite gravite, std::string_view message,
            std::optional<Place> place = {}) {
    std::string ligne(fichier);
    if (place) {
      composer(ligne, ":", enDecimal(place->ligne), ":", enDecimal(place->colonne));
    }
    composer(ligne, ": ",
             gravite == Gravite::erreur          ? "erreur : "
             : gravite == Gravite::avertissement ? "avertissement : "
                                                 : "",
             message, "\n");
    afficherTexte(ligne);
    erreurs_ += gravite == Gravite::erreur ? 1 : 0;
    avertissements_ += gravite == Gravite::avertissement ? 1 : 0;
  }

  int erreurs() const {
    return erreurs_;
  }

  // The last line: "Tout est en ordre.", or how many problems and warnings.
  void conclure() const {
    if (erreurs_ == 0 && avertissements_ == 0) {
      afficherLigne("Tout est en ordre.");
      return;
    }
    std::string ligne = compte(erreurs_, "problème", "problèmes", "Aucun problème");
    composer(ligne, ", ",
             compte(avertissements_, "avertissement", "avertissements", "aucun avertissement"),
             ".");
    afficherLigne(ligne);
  }

  // "aucun article", "1 article", "3 articles": `aucun` for none.
  static std::string compte(std::int64_t nombre, std::string_view un, std::string_view plusieurs,
                            std::string_view aucun) {
    if (nombre == 0) {
      return std::string(aucun);
    }
    std::string texte = enDecimal(nombre);
    composer(texte, " ", nombre == 1 ? un : plusieurs);
    return texte;
  }

 private:
  int erreurs_ = 0;
  int avertissements_ = 0;
};

// The characters that show nothing, or a blank where boutique sees none: the C1 controls, the
// no-break and other Unicode spaces, and those invisible by default (Unicode's
// Default_Ignorable_Code_Point), the byte-order mark among them.
constexpr std::array<std::pair<char32_t, char32_t>, 20> kInvisibles{{
    {0x80, 0xA0},     {0xAD, 0xAD},     {0x34F, 0x34F},     {0x61C, 0x61C},     {0x115F, 0x1160},
    {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x206F}, {0x3000, 0x3000}, {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
}};

bool invisible(char32_t point) {
  return point < 0x20 || point == 0x7F ||
         std::any_of(kInvisibles.begin(), kInvisibles.end(), [point](const auto& plage) {
           return point >= plage.first && point <= plage.second;
         });
}

// The length of the well-formed UTF-8 sequence `octets` starts with, its code point in `point`;
// 0 when it starts with none. Well-formed as Unicode's table 3-7 says: no overlong form, no
// surrogate, nothing past U+10FFFF. REQUIRES: `octets` is not empty.
std::size_t sequenceUtf8(std::string_view octets, char32_t& point) {
  const auto octet = [octets](std::size_t i) { return static_cast<unsigned char>(octets[i]); };
  const unsigned char tete = octet(0);
  if (tete < 0x80) {
    point = tete;
    return 1;
  }
  // The range of the second byte is what rules out the overlong forms, the surrogates and what
  // lies past U+10FFFF.
  std::size_t longueur = 0;
  unsigned char bas = 0x80;
  unsigned char haut = 0xBF;
  if (tete >= 0xC2 && tete <= 0xDF) {
    longueur = 2;
  } else if (tete >= 0xE0 && tete <= 0xEF) {
    longueur = 3;
    bas = tete == 0xE0 ? 0xA0 : 0x80;
    haut = tete == 0xED ? 0x9F : 0xBF;
  } else if (tete >= 0xF0 && tete <= 0xF4) {
    longueur = 4;
    bas = tete == 0xF0 ? 0x90 : 0x80;
    haut = tete == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (octets.size() < longueur || octet(1) < bas || octet(1) > haut) {
    return 0;
  }
  point = tete & (0x7FU >> longueur);
  for (std::size_t k = 1; k < longueur; ++k) {
    if ((octet(k) & 0xC0) != 0x80) {
      return 0;
    }
    point = (point << 6U) | (octet(k) & 0x3FU);
  }
  return longueur;
}

// What one reading of a file tells of the offsets asked, in increasing order: where each is, how
// many lines the file has, its first Windows line end, its first bytes, and what it holds from the
// offset `texteA` to the end of that line (kTexteMontre bytes at most).
struct Releve {
  std::vector<Place> places;  // of each offset asked, in the order asked
  std::int64_t lignes = 0;    // a last line without its newline counts
  std::optional<Place> premierCrLf;
  std::string debut;  // the first three bytes
  std::string texte;
  int erreur = 0;  // errno of a failed open or read, which leaves the rest unknown; 0 when none
};

// Reads the file `chemin` once more, in blocks through the seam, for the places of `demandes`
// and what a Releve tells. REQUIRES: `demandes` in increasing order.
Releve relever(const std::string& chemin, const std::vector<off_t>& demandes, off_t texteA,
               const SystemeFichiers& systeme) {
  Releve releve;
  releve.places.resize(demandes.size());
  const DescripteurGarde fichier(systeme.ouvrir(chemin.c_str(), O_RDONLY | O_CLOEXEC, 0), systeme);
  if (fichier.descripteur() < 0) {
    releve.erreur = errno;
    return releve;
  }
  std::int64_t ligne = 1;
  off_t debutLigne = 0;   // the offset of the current line's first byte
  off_t position = 0;     // the offset of the block's first byte
  char precedent = '\0';  // the byte before the block
  std::size_t prochaine = 0;
  bool texteFini = texteA < 0;
  const auto placer = [&](off_t offset) { return Place{ligne, offset - debutLigne + 1}; };
  const int erreur = lireTranche(
      systeme, fichier.descripteur(), 0, std::numeric_limits<off_t>::max(),
      [&](std::string_view bloc) {
        const off_t fin = position + static_cast<off_t>(bloc.size());
        if (position < 3) {
          releve.debut.append(bloc.substr(0, static_cast<std::size_t>(3 - position)));
        }
        if (!texteFini && texteA < fin) {
          const std::string_view suite =
              bloc.substr(static_cast<std::size_t>(std::max<off_t>(texteA - position, 0)),
                          kTexteMontre - releve.texte.size());
          const std::string_view jusquALaLigne = suite.substr(0, suite.find('\n'));
          releve.texte.append(jusquALaLigne);
          texteFini = jusquALaLigne.size() < suite.size() || releve.texte.size() == kTexteMontre;
        }
        for (std::size_t i = 0;;) {
          const std::size_t saut = bloc.find('\n', i);
          const off_t finLigne =
              saut == std::string_view::npos ? fin : position + static_cast<off_t>(saut) + 1;
          for (; prochaine < demandes.size() && demandes[prochaine] < finLigne; ++prochaine) {
            releve.places[prochaine] = placer(demandes[prochaine]);
          }
          if (saut == std::string_view::npos) {
            break;
          }
          const off_t offsetSaut = position + static_cast<off_t>(saut);
          if ((saut > 0 ? bloc[saut - 1] : precedent) == '\r' && !releve.premierCrLf) {
            releve.premierCrLf = placer(offsetSaut - 1);
          }
          ++ligne;
          debutLigne = offsetSaut + 1;
          i = saut + 1;
        }
        precedent = bloc.back();
        position = fin;
        return 0;
      });
  if (erreur != 0) {
    releve.erreur = erreur;
    return releve;
  }
  for (; prochaine < demandes.size(); ++prochaine) {
    releve.places[prochaine] = placer(position);  // at the end of the file
  }
  releve.lignes = ligne - (debutLigne == position ? 1 : 0);
  return releve;
}

// What a path of the shop is, as the user sees it.
struct Nature {
  bool present = false;      // something is at the name, a dangling link included
  std::string lien;          // the text of the link at the name, or empty
  bool cibleExiste = false;  // what the name leads to exists
  mode_t mode = 0;           // its type and permissions, when it exists
  int raison = 0;            // when it does not: why it cannot be reached (errno)
};

Nature examiner(const std::string& chemin, const SystemeFichiers& systeme) {
  Nature nature;
  struct stat etat {};
  if (systeme.etatLien(chemin.c_str(), etat) != 0) {
    nature.raison = errno;
    return nature;
  }
  nature.present = true;
  if (S_ISLNK(etat.st_mode)) {
    std::array<char, 4096> texte{};
    const ssize_t longueur = systeme.lireLien(chemin.c_str(), texte.data(), texte.size());
    nature.lien.assign(texte.data(), static_cast<std::size_t>(std::max<ssize_t>(longueur, 0)));
  }
  nature.cibleExiste = systeme.etat(chemin.c_str(), etat) == 0;
  nature.raison = nature.cibleExiste ? 0 : errno;
  nature.mode = nature.cibleExiste ? etat.st_mode : 0;
  return nature;
}

// The type of what the name leads to; 0 when it leads to nothing that can be reached.
mode_t typeDe(const Nature& nature) {
  return nature.mode & S_IFMT;
}

// "un fichier", "un lien vers ../stock/clients.txt, un fichier", "un dossier"; a link the system
// cannot follow (a loop, a file in the way) is told as a link alone, the open saying why.
std::string decrire(const Nature& nature) {
  std::string texte;
  if (!nature.lien.empty()) {
    texte = "un lien vers " + texteImprimable(nature.lien);
    if (!nature.cibleExiste) {
      return nature.raison == ENOENT ? texte + ", qui ne mène à rien" : texte;
    }
    texte += ", ";
  }
  const mode_t type = typeDe(nature);
  return texte + (type == S_IFREG    ? "un fichier"
                  : type == S_IFDIR  ? "un dossier"
                  : type == S_IFIFO  ? "un tube"
                  : type == S_IFSOCK ? "une prise (socket)"
                                     : "un périphérique");
}

// What the report says first of a name that is there: "un fichier ; ", or nothing.
std::string presenter(const Nature& nature) {
  return nature.present ? decrire(nature) + " ; " : "";
}

// What a table's records are called, and what each field of one is, in the order it is read.
struct DescriptionTable {
  std::string_view le;         // "l'article"
  std::string_view un;         // "article"
  std::string_view plusieurs;  // "articles"
  std::string_view aucun;      // "aucun article"
  std::string_view vide;       // what a session starts with without the file
  std::array<std::string_view, 4> champs;
  std::array<bool, 4> entiers;  // the field is read as an integer
};

constexpr DescriptionTable kArticles{
    "l'article",
    "article",
    "articles",
    "aucun article",
    "boutique commence avec un catalogue vide, que la sortie du responsable enregistrerait",
    {"la référence", "le poids", "le volume", "le prix"},
    {true, false, false, false}};

constexpr DescriptionTable kClients{
    "le client",
    "client",
    "clients",
    "aucun client",
    "l'interface client s'arrête aussitôt, et la sortie du responsable enregistrerait une table "
    "vide",
    {"le numéro de client", "la cagnotte", "l'état de la cagnotte", ""},
    {true, false, true, false}};

// What the load of a table came to, and each record's offset.
struct Chargement {
  RapportChargement rapport;
  ResteDuFichier reste;  // what a save keeps of the file, or why every save is refused
  std::array<off_t, kCapacite> debuts{};
};

// Says why the load stopped, where, and what boutique keeps of the file.
void direArret(Rapport& rapport, std::string_view fichier, const DescriptionTable& table,
               const Chargement& chargement, const Releve& releve, Place champ, Place debut) {
  const LecteurChamps::Position& arret = chargement.rapport.arret;
  std::string message;
  if (chargement.rapport.auDelaCapacite) {
    composer(message, "un ", kCapacite + 1, "e ", table.un, ", au-delà des ", kCapacite,
             " que boutique peut charger (« Tableau plein » au démarrage)");
  } else if (arret.finDuFichier) {
    composer(message, table.le, " de la ligne ", enDecimal(debut.ligne),
             " est incomplet : le fichier se termine avant ",
             table.champs[static_cast<std::size_t>(arret.champsLus)]);
  } else if (const auto indice = static_cast<std::size_t>(arret.champsLus);
             releve.texte.starts_with(',') && indice > 0) {
    // A decimal comma typed in a field: the field before is read up to it, and this one fails.
    composer(message, "une virgule dans ", table.champs[indice - 1], " (« ",
             texteImprimable(releve.texte),
             " ») : dans les fichiers, les décimales s'écrivent avec un "
             "point ; boutique lit ",
             table.champs[indice - 1],
             " jusqu'à la virgule, puis ne peut "
             "pas lire ",
             table.champs[indice]);
  } else {
    composer(message, table.champs[indice], " ne se lit pas comme un nombre",
             table.entiers[indice] ? " entier" : "", " (« ", texteImprimable(releve.texte), " »)");
  }
  const std::int64_t lignes = releve.lignes - debut.ligne + 1;
  composer(message, ". boutique garde telle quelle la suite du fichier, de la ligne ",
           enDecimal(debut.ligne), " à la fin (",
           Rapport::compte(lignes, "ligne", "lignes", "aucune ligne"),
           "), à son prochain enregistrement.");
  const bool auChamp = !chargement.rapport.auDelaCapacite && !arret.finDuFichier;
  rapport.dire(fichier, Gravite::erreur, message, auChamp ? champ : debut);
}

// A value of a record that loads but that a shop would not want, with its place.
void avertir(Rapport& rapport, std::string_view fichier, Place place, const std::string& message) {
  rapport.dire(fichier, Gravite::avertissement, message, place);
}

// When the value of record `i` is also that of an earlier record, says which: the lookups find
// only the first.
template <typename T>
void doublon(Rapport& rapport, std::string_view fichier, std::string_view champ,
             const std::array<T, kCapacite>& valeurs, int i, const Releve& releve) {
  const auto k = static_cast<std::size_t>(i);
  const auto* const premier = std::find(valeurs.begin(), valeurs.begin() + i, valeurs[k]);
  if (premier != valeurs.begin() + i) {
    std::string message;
    composer(message, champ, " ", valeurs[k], " se trouve déjà à la ligne ",
             enDecimal(releve.places[static_cast<std::size_t>(premier - valeurs.begin())].ligne),
             " : les recherches ne trouvent que cette ligne-là.");
    avertir(rapport, fichier, releve.places[k], message);
  }
}

// What a number that should be above 0 is, when it is not; empty when it is.
std::string pasAuDessusDeZero(std::string_view champ, float valeur) {
  if (valeur > 0) {
    return {};
  }
  std::string message;
  composer(message, champ, " vaut ", Montant{valeur}, ", alors qu'il doit être au-dessus de 0.");
  return message;
}

// The warnings of the catalogue's loaded records.
void avertirArticles(Rapport& rapport, std::string_view fichier, const ColonneEntiers& tRef,
                     const ColonneReels& tPoids, const ColonneReels& tVol,
                     const ColonneReels& tPrix, int nombre, const Releve& releve) {
  for (int i = 0; i < nombre; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Place place = releve.places[k];
    if (tRef[k] <= 0) {
      std::string message;
      composer(message, "la référence ", tRef[k],
               " n'est pas au-dessus de 0 : le responsable ne peut ni l'afficher, ni la changer, "
               "ni la supprimer.");
      avertir(rapport, fichier, place, message);
    }
    for (const auto& [champ, valeur] :
         {std::pair{"le poids", tPoids[k]}, std::pair{"le volume", tVol[k]},
          std::pair{"le prix", tPrix[k]}}) {
      if (const std::string message = pasAuDessusDeZero(champ, valeur); !message.empty()) {
        avertir(rapport, fichier, place, message);
      }
    }
    doublon(rapport, fichier, "la référence", tRef, i, releve);
  }
}

// The warnings of the client table's loaded records.
void avertirClients(Rapport& rapport, std::string_view fichier, const ColonneEntiers& tNumClient,
                    const ColonneReels& tCagnotte, const ColonneEntiers& tSus, int nombre,
                    const Releve& releve) {
  for (int i = 0; i < nombre; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Place place = releve.places[k];
    std::string message;
    if (tNumClient[k] <= 0) {
      composer(message, "le numéro de client ", tNumClient[k],
               " n'est pas au-dessus de 0 : le responsable ne peut pas le chercher.");
      avertir(rapport, fichier, place, message);
    }
    if (!std::isfinite(tCagnotte[k])) {
      avertir(rapport, fichier, place, "la cagnotte n'est pas un nombre fini.");
    } else if (tCagnotte[k] < 0) {
      message.clear();
      composer(message, "la cagnotte vaut ", Montant{tCagnotte[k]}, " euros, en dessous de 0.");
      avertir(rapport, fichier, place, message);
    }
    if (tSus[k] != 0 && tSus[k] != 1) {
      message.clear();
      composer(message, "l'état de la cagnotte vaut ", tSus[k],
               ", ni 0 (active) ni 1 (suspendue) : la caisse ne montre pas cette cagnotte, mais "
               "la laisse servir.");
      avertir(rapport, fichier, place, message);
    }
    doublon(rapport, fichier, "le numéro de client", tNumClient, i, releve);
  }
}

// Whether boutique could replace the file at a save, as its save checks.
void verifierEnregistrement(Rapport& rapport, const std::string& fichier,
                            const SystemeFichiers& systeme, Gravite gravite,
                            std::string_view quoi) {
  CibleDuRemplacement cible;
  if (const int erreur = preparerRemplacement(fichier, systeme, cible); erreur != 0) {
    std::string message;
    composer(message, quoi, " ne pourra pas l'enregistrer : ", std::strerror(erreur), ".");
    rapport.dire(fichier, gravite, message);
  }
}

// What a data file that is no file is said to do in boutique, and who would save into a pipe.
struct PasUnFichier {
  std::string_view tube;      // after the pipe's description
  std::string_view appareil;  // after the device's
  std::string_view sauveur;   // as verifierEnregistrement names it
  Gravite graviteSauvegarde;  // of a save the pipe would refuse
};

// A data file that is not opened to be checked: a pipe, whose open waits for a writer, as
// boutique's does, and a device, which may never end or act when opened. True when the file is
// one of those, and has been reported with the texts of `textes`.
bool direSiPasUnFichier(Rapport& rapport, const std::string& fichier, const Nature& nature,
                        const SystemeFichiers& systeme, const PasUnFichier& textes) {
  const mode_t type = typeDe(nature);
  if (type == S_IFIFO) {
    rapport.dire(fichier, Gravite::erreur, decrire(nature).append(textes.tube));
    verifierEnregistrement(rapport, fichier, systeme, textes.graviteSauvegarde, textes.sauveur);
    return true;
  }
  if (type == S_IFCHR || type == S_IFBLK) {
    rapport.dire(fichier, Gravite::erreur, decrire(nature).append(textes.appareil));
    return true;
  }
  return false;
}

constexpr PasUnFichier kTablePasUnFichier{
    " : au démarrage de chaque session, boutique attend qu'un autre programme y écrive, et charge "
    "ce qu'il y lit.",
    ", pas un fichier : boutique n'en garde rien et ne le remplace jamais.", "boutique",
    Gravite::erreur};
constexpr PasUnFichier kMotDePassePasUnFichier{
    " : à la connexion du responsable, une fois le mot de passe tapé, boutique attend qu'un autre "
    "programme y écrive, et compare le mot de passe à ce qu'il y lit.",
    ", pas un fichier : boutique y lit le mot de passe à chaque connexion du responsable, et peut "
    "y attendre ; boutique-verif ne l'ouvre pas.",
    "un changement de mot de passe", Gravite::avertissement};

// Loads one table file with `charger`, as boutique does, then reports it: what it is, how many
// records load, where and why the load stopped, what loads but surprises, whether a save can
// replace it.
template <typename Charger, typename Avertir>
void verifierTable(Rapport& rapport, const std::string& fichier, const DescriptionTable& table,
                   const SystemeFichiers& systeme, Charger charger,
                   Avertir avertirEnregistrements) {
  const Nature nature = examiner(fichier, systeme);
  if (direSiPasUnFichier(rapport, fichier, nature, systeme, kTablePasUnFichier)) {
    return;
  }
  Chargement chargement;
  chargement.rapport = charger(chargement.debuts, chargement.reste);
  const RapportChargement& charge = chargement.rapport;
  if (charge.nombre < 0) {
    std::string message = presenter(nature);
    if (charge.erreur == ENOENT) {
      composer(message, "absent : ", table.vide);
    } else {
      message +=
          "boutique ne peut pas le lire : une session le montre vide, et ne l'enregistre jamais";
    }
    composer(message, " (« fopen: ", std::strerror(charge.erreur), " »).");
    rapport.dire(fichier, Gravite::erreur, message);
    if (charge.erreur == ENOENT) {
      verifierEnregistrement(rapport, fichier, systeme, Gravite::erreur, "boutique");
    }
    return;
  }
  // The records' offsets, then where the record not loaded starts and its field that stopped the
  // load: in increasing order, as relever asks.
  std::vector<off_t> demandes(chargement.debuts.begin(), chargement.debuts.begin() + charge.nombre);
  if (charge.debutReste >= 0) {
    demandes.push_back(charge.debutReste);
    demandes.push_back(charge.arret.champ);
  }
  Releve releve;
  releve.places.resize(demandes.size());
  if (typeDe(nature) != S_IFDIR) {  // a folder reads as an empty file: nothing to place
    releve = relever(fichier, demandes, charge.debutReste >= 0 ? charge.arret.champ : -1, systeme);
  }
  std::string note = decrire(nature) + " ; boutique en charge ";
  composer(note, Rapport::compte(charge.nombre, table.un, table.plusieurs, table.aucun));
  // A read that fails, at the load, at the copy of what follows the records or now, leaves the
  // file known in part: boutique refuses every save of such a file, for good.
  const int echec =
      sauvegardeReessayable(chargement.reste) ? releve.erreur : chargement.reste.refus();
  if (echec != 0) {
    rapport.dire(fichier, Gravite::note, note + ", puis la lecture échoue.");
    std::string message;
    composer(message, "boutique ne peut pas le lire en entier (", std::strerror(echec),
             ") : une session n'en montre que ce qui précède, et ne l'enregistre jamais.");
    rapport.dire(fichier, Gravite::erreur, message);
    return;
  }
  if (charge.debutReste >= 0) {
    const Place debut = releve.places[releve.places.size() - 2];
    composer(note, ", puis s'arrête à la ligne ", enDecimal(debut.ligne), ".");
  } else {
    note += ", tout le fichier.";
  }
  rapport.dire(fichier, Gravite::note, note);
  if (releve.debut == "\xEF\xBB\xBF") {
    avertir(rapport, fichier, Place{},
            "une marque d'ordre des octets (EF BB BF) au début, que boutique saute à la lecture "
            "et ne réécrit pas.");
  }
  avertirEnregistrements(releve, charge.nombre);
  if (releve.premierCrLf) {
    avertir(rapport, fichier, *releve.premierCrLf,
            "des fins de ligne Windows (CR LF) : boutique les lit, mais réécrit le fichier avec "
            "des fins de ligne Unix (LF) à son prochain enregistrement.");
  }
  if (charge.debutReste >= 0) {
    direArret(rapport, fichier, table, chargement, releve, releve.places.back(),
              releve.places[releve.places.size() - 2]);
  }
  verifierEnregistrement(rapport, fichier, systeme, Gravite::erreur, "boutique");
}

void verifierCatalogue(Rapport& rapport, const Stockage& stockage) {
  Catalogue c;
  verifierTable(
      rapport, stockage.chemins.articles, kArticles, stockage.systeme,
      [&](std::span<off_t> debuts, ResteDuFichier& reste) {
        return chargerArticles(c.tRef, c.tPoids, c.tVol, c.tPrix, kCapacite, stockage, &reste,
                               debuts);
      },
      [&](const Releve& releve, int nombre) {
        avertirArticles(rapport, stockage.chemins.articles, c.tRef, c.tPoids, c.tVol, c.tPrix,
                        nombre, releve);
      });
}

void verifierClients(Rapport& rapport, const Stockage& stockage) {
  TableClients t;
  verifierTable(
      rapport, stockage.chemins.clients, kClients, stockage.systeme,
      [&](std::span<off_t> debuts, ResteDuFichier& reste) {
        return chargerClients(t.tNumClient, t.tCagnotte, t.tSus, kCapacite, stockage, &reste,
                              debuts);
      },
      [&](const Releve& releve, int nombre) {
        avertirClients(rapport, stockage.chemins.clients, t.tNumClient, t.tCagnotte, t.tSus, nombre,
                       releve);
      });
}

// The permissions of `mode` as chmod writes them ("644").
std::string droits(mode_t mode) {
  std::array<char, 8> texte{};
  auto* const fin = std::to_chars(texte.data(), texte.data() + texte.size(), mode & 0777, 8).ptr;
  return {texte.data(), fin};
}

// Why no login can accept the password file that lireMotDePasseStocke read as `lu`, with `mot`;
// empty when a login can.
std::string defautDuMotDePasse(MotDePasseStocke lu, const std::string& mot,
                               const LecteurChamps& champs) {
  if (lu != MotDePasseStocke::lisible && champs.erreurLecture() != 0) {
    return std::string("sa lecture échoue (") + std::strerror(champs.erreurLecture()) + ")";
  }
  switch (lu) {
    case MotDePasseStocke::sansMot:
      return "il ne contient aucun mot";
    case MotDePasseStocke::motTropLong:
      return "son mot a plus de " + std::to_string(kLongueurMaxMotDePasse) +
             " octets, plus qu'aucun mot de passe";
    case MotDePasseStocke::sansDecalage:
      return "pas de décalage (un nombre entier) après le mot";
    case MotDePasseStocke::lisible:
      break;
  }
  return mot.find('\0') != std::string::npos
             ? "son mot contient un octet nul, qu'aucune saisie ne reproduit"
             : "";
}

// The warnings of a password file a login can accept.
void avertirMotDePasse(Rapport& rapport, std::string_view fichier, const std::string& mot,
                       int decalage) {
  std::string chiffre = mot;
  chiffrementCesar(chiffre, decalage);
  if (chiffre == mot) {
    // The login enciphers what is typed to compare it with the word: a shift that changes
    // nothing, or a word without letters, stores the password as it is typed.
    std::string message;
    composer(message, "le décalage ", decalage,
             " ne change rien au mot : le fichier montre le mot de passe tel qu'il se tape ; "
             "changez-le (11 : Modifier le mot de passe), avec des lettres et un décalage de 1 à "
             "25.");
    rapport.dire(fichier, Gravite::avertissement, message);
  }
}

// The password file, read as the login reads it.
void verifierMotDePasse(Rapport& rapport, const std::string& fichier,
                        const SystemeFichiers& systeme) {
  const Nature nature = examiner(fichier, systeme);
  if (direSiPasUnFichier(rapport, fichier, nature, systeme, kMotDePassePasUnFichier)) {
    return;
  }
  LecteurChamps champs(fichier.c_str(), systeme);
  if (!champs.ouvert()) {
    const int raison = champs.erreurOuverture();
    std::string message = presenter(nature);
    if (raison == ENOENT) {
      message += "absent";
    } else {
      composer(message, "illisible (", std::strerror(raison), ")");
    }
    message += " : toute connexion du responsable est refusée (« Problème ouverture fichier ! »).";
    rapport.dire(fichier, Gravite::erreur, message);
    return;
  }
  std::string mot;
  int decalage = 0;
  const MotDePasseStocke lu = lireMotDePasseStocke(champs, mot, decalage);
  const std::string defaut = defautDuMotDePasse(lu, mot, champs);
  if (!defaut.empty()) {
    // A folder reads as an empty file: said as what it is.
    std::string message = typeDe(nature) == S_IFREG ? "" : decrire(nature) + " ; ";
    composer(message, defaut, " : toute connexion du responsable est refusée.");
    rapport.dire(fichier, Gravite::erreur, message);
  } else {
    rapport.dire(fichier, Gravite::note,
                 decrire(nature) + " ; la connexion peut accepter le mot de passe qu'il cache.");
    avertirMotDePasse(rapport, fichier, mot, decalage);
  }
  if (lu == MotDePasseStocke::lisible && decalage < 0) {
    std::string message;
    composer(message, "le décalage ", decalage,
             " est négatif : boutique n'en écrit jamais, mais la connexion l'accepte.");
    rapport.dire(fichier, Gravite::avertissement, message);
  }
  if (typeDe(nature) == S_IFREG && (nature.mode & 044) != 0) {
    std::string message;
    composer(message, "d'autres que son propriétaire peuvent le lire (droits ", droits(nature.mode),
             "), et retrouver le mot de passe : chmod 600 ", fichier, ".");
    rapport.dire(fichier, Gravite::avertissement, message);
  }
  verifierEnregistrement(rapport, fichier, systeme, Gravite::avertissement,
                         "un changement de mot de passe");
}

// The data folder itself: there, a folder, one that can be locked. False when nothing more can
// be checked. A folder that cannot be reached (a loop of links, no right to pass) is no absent
// one: each file then says what boutique meets.
bool verifierDossierDonnees(Rapport& rapport, const std::string& fichier,
                            const SystemeFichiers& systeme) {
  const Nature nature = examiner(fichier, systeme);
  const bool absent = !nature.cibleExiste && nature.raison == ENOENT;
  if (absent || (nature.cibleExiste && !S_ISDIR(nature.mode))) {
    rapport.dire(fichier, Gravite::erreur,
                 std::string(absent ? "absent" : decrire(nature) + ", pas un dossier") +
                     " : boutique ne trouve aucun fichier de la boutique ; lancez-le dans le "
                     "dossier de la boutique, ou créez-en une avec boutique-init.");
    return false;
  }
  if (systeme.acceder(fichier.c_str(), R_OK) != 0) {
    rapport.dire(fichier, Gravite::avertissement,
                 "le dossier ne peut pas être lu : boutique ne peut pas le verrouiller, et deux "
                 "sessions pourraient s'y ouvrir à la fois.");
  }
  return true;
}

}  // namespace

std::string texteImprimable(std::string_view octets) {
  constexpr std::string_view kHexa = "0123456789ABCDEF";
  std::string texte;
  for (std::size_t i = 0; i < octets.size();) {
    char32_t point = 0;
    const std::size_t longueur = sequenceUtf8(octets.substr(i), point);
    if (longueur == 1 && (point == '\t' || point == '\r')) {
      texte += point == '\t' ? "\\t" : "\\r";
    } else if (longueur > 0 && !invisible(point)) {
      texte.append(octets.substr(i, longueur));
    } else {
      // Each byte of a character that does not show, or one byte of no character.
      for (const char octet : octets.substr(i, std::max<std::size_t>(longueur, 1))) {
        const auto valeur = static_cast<unsigned char>(octet);
        texte += "\\x";
        texte += kHexa[valeur >> 4U];
        texte += kHexa[valeur & 0xFU];
      }
    }
    i += std::max<std::size_t>(longueur, 1);
  }
  return texte;
}

SystemeFichiers lectureSeule(const SystemeFichiers& systeme) {
  SystemeFichiers lecture = systeme;
  constexpr int kEcrire = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
  lecture.ouvrir = [&systeme](const char* chemin, int drapeaux, mode_t mode) {
    // An unnamed file (O_TMPFILE) needs O_WRONLY or O_RDWR: it is refused with them.
    if ((drapeaux & kEcrire) != 0) {
      errno = EROFS;
      return -1;
    }
    // Reading a file must not change its times either, where the user may ask so.
    const int descripteur = systeme.ouvrir(chemin, drapeaux | O_NOATIME, mode);
    return descripteur >= 0 || errno != EPERM ? descripteur
                                              : systeme.ouvrir(chemin, drapeaux, mode);
  };
  const auto refusee = [](auto&&...) {
    errno = EROFS;
    return -1;
  };
  lecture.ecrire = [](int, const char*, std::size_t) -> ssize_t {
    errno = EROFS;
    return -1;
  };
  lecture.synchroniser = refusee;
  lecture.changerMode = refusee;
  lecture.changerProprietaire = refusee;
  lecture.renommer = refusee;
  lecture.renommerSansRemplacer = refusee;
  lecture.lier = refusee;
  lecture.supprimer = refusee;
  lecture.creerDossier = refusee;
  lecture.supprimerDossier = refusee;
  lecture.verrouiller = refusee;
  return lecture;
}

int verifierBoutique(int argc, const char* const* argv, const SystemeFichiers& systeme) {
  LigneDeCommande ligne;
  if (const std::optional<int> statut =
          lireLigneDeCommande(argc, argv, "boutique-verif", kAide, ligne)) {
    return *statut;
  }
  const SystemeFichiers lecture = lectureSeule(systeme);
  const Stockage stockage{lecture, cheminsDonnees(ligne.dossier)};
  Rapport rapport;
  if (verifierDossierDonnees(rapport, stockage.chemins.dossier, lecture)) {
    verifierCatalogue(rapport, stockage);
    verifierClients(rapport, stockage);
    verifierMotDePasse(rapport, stockage.chemins.motDePasse, lecture);
  }
  rapport.conclure();
  return rapport.erreurs() == 0 ? kStatutEnOrdre : kStatutProblemes;
}
