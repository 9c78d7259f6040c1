// Fuzz target: one input is one whole program run. The input holds the three data files and the
// text typed at the keyboard, separated by NUL bytes:
//   articles.txt \0 client.txt \0 mdp.txt \0 keyboard
// (an empty part is an absent file; with fewer parts, the missing files are absent and nothing
// is typed). The run takes place in
// a fresh temporary folder; afterwards each data file must be either exactly as it started or a
// complete save (records that load whole, then what the load left of the file, kept as it stood),
// and no other file may be left in donnee/.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core_logic/client.hpp"
#include "app/core_logic/console/console.hpp"
#include "app/core_logic/console/flux_descripteur.hpp"
#include "app/core_logic/responsable.hpp"
#include "main/boutique.hpp"

namespace fs = std::filesystem;

namespace {

struct FinDeSaisie {};

// Ends the run where the program would end the process, so that the next input can be tried.
[[noreturn]] void finDeSaisie() {
  throw FinDeSaisie{};
}

// The typed text, read from the file that holds it.
class Clavier {
 public:
  explicit Clavier(const char* chemin) : descripteur_(::open(chemin, O_RDONLY)) {}
  ~Clavier() {
    ::close(descripteur_);
  }
  Clavier(const Clavier&) = delete;
  Clavier& operator=(const Clavier&) = delete;

  FluxOctets& flux() {
    return flux_;
  }

 private:
  int descripteur_;
  std::array<char, 4096> tampon_{};
  FluxDescripteur flux_{descripteur_, tampon_};
};

void echouer(const std::string& raison) {
  std::fprintf(stderr, "boutique_fuzz: %s\n", raison.c_str());
  std::abort();
}

std::vector<std::string_view> decouper(std::string_view entree) {
  std::vector<std::string_view> parties;
  while (parties.size() < 3) {
    const std::size_t fin = entree.find('\0');
    if (fin == std::string_view::npos) {
      break;
    }
    parties.push_back(entree.substr(0, fin));
    entree.remove_prefix(fin + 1);
  }
  parties.push_back(entree);
  return parties;
}

void ecrire(const fs::path& chemin, std::string_view contenu) {
  std::ofstream(chemin, std::ios::binary)
      .write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
}

std::optional<std::string> lire(const fs::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  if (!fichier) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>());
}

bool articlesComplets(const std::string& contenu, const Stockage& stockage) {
  ColonneEntiers tRef{};
  ColonneReels tPoids{};
  ColonneReels tVol{};
  ColonneReels tPrix{};
  const int nombre = chargementArticles(tRef, tPoids, tVol, tPrix, kCapacite, nullptr, stockage);
  return nombre >= 0 && texteArticles(tRef, tPoids, tVol, tPrix, nombre) == contenu;
}

bool clientsComplets(const std::string& contenu, const Stockage& stockage) {
  ColonneEntiers tNumClient{};
  ColonneReels tCagnotte{};
  ColonneEntiers tSus{};
  const int nombre = charger_clients(tNumClient, tCagnotte, tSus, kCapacite, nullptr, stockage);
  return nombre >= 0 && texteClients(tNumClient, tCagnotte, tSus, nombre) == contenu;
}

// A saved password file is one enciphered word of 1 to 20 bytes, one blank, a shift of 0 or more.
bool motDePasseComplet(const std::string& contenu, const Stockage& /*stockage*/) {
  const std::size_t blanc = contenu.find(' ');
  if (blanc == 0 || blanc == std::string::npos || blanc > 20) {
    return false;
  }
  const std::string decalage = contenu.substr(blanc + 1);
  return !decalage.empty() && decalage.find_first_not_of("0123456789") == std::string::npos &&
         decalage.size() <= 10;
}

// A saved table is the text of complete records followed by a part of the file as it started
// (what its load could not take, kept byte for byte): some split of it must show both. Each
// candidate text of records is put in place to be loaded back.
using Complet = bool (*)(const std::string& contenu, const Stockage& stockage);

bool tableSauvee(const fs::path& chemin, const std::string& final, std::string_view initial,
                 Complet complet, const Stockage& stockage) {
  for (std::size_t debut = 0; debut <= initial.size(); ++debut) {
    const std::string_view reste = initial.substr(debut);
    if (final.size() < reste.size() ||
        final.compare(final.size() - reste.size(), reste.size(), reste) != 0) {
      continue;
    }
    const std::string lignes = final.substr(0, final.size() - reste.size());
    ecrire(chemin, lignes);
    if (complet(lignes, stockage)) {
      return true;
    }
  }
  return false;
}

void verifierFichier(const fs::path& chemin, const std::optional<std::string_view>& initial,
                     Complet complet, bool resteGarde, const Stockage& stockage) {
  const std::string nom = chemin.filename().string();
  const std::optional<std::string> final = lire(chemin);
  if (!final) {
    if (initial) {
      echouer(nom + " has disappeared");
    }
    return;
  }
  if (initial && *final == *initial) {
    return;
  }
  const bool sauve = resteGarde
                         ? tableSauvee(chemin, *final, initial.value_or(""), complet, stockage)
                         : complet(*final, stockage);
  if (!sauve) {
    echouer(nom + " is neither its start nor a complete save");
  }
}

void lancer(const std::vector<std::string_view>& parties, const fs::path& racine) {
  const Stockage stockage{systemeReel(), cheminsDonnees(racine.string())};
  const fs::path chemins[] = {stockage.chemins.articles, stockage.chemins.clients,
                              stockage.chemins.motDePasse};
  std::optional<std::string_view> initiaux[3];
  fs::create_directory(stockage.chemins.dossier);
  for (std::size_t i = 0; i + 1 < parties.size(); ++i) {
    if (parties[i].empty()) {
      continue;
    }
    initiaux[i] = parties[i];
    ecrire(chemins[i], parties[i]);
  }
  const fs::path clavierTape = racine / "clavier";
  ecrire(clavierTape, parties.size() == 4 ? parties[3] : std::string_view{});

  {
    Clavier clavier(clavierTape.c_str());
    FluxOctets* const standard = definirEntree(&clavier.flux());
    const GestionnaireFinEntree finStandard = definirFinEntree(finDeSaisie);
    try {
      boutique(stockage);
    } catch (const FinDeSaisie&) {
    }
    definirFinEntree(finStandard);
    definirEntree(standard);
  }
  viderSortie();

  verifierFichier(chemins[0], initiaux[0], articlesComplets, true, stockage);
  verifierFichier(chemins[1], initiaux[1], clientsComplets, true, stockage);
  verifierFichier(chemins[2], initiaux[2], motDePasseComplet, false, stockage);
  for (const auto& entree : fs::directory_iterator(stockage.chemins.dossier)) {
    if (entree.path() != chemins[0] && entree.path() != chemins[1] && entree.path() != chemins[2]) {
      echouer("file left behind: " + entree.path().filename().string());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // What the program shows is not checked here; only crashes, hangs and the files are.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::vector<std::string_view> parties =
      decouper(std::string_view(reinterpret_cast<const char*>(donnees), taille));
  std::string modele = (fs::temp_directory_path() / "boutique-fuzz-XXXXXX").string();
  if (::mkdtemp(modele.data()) == nullptr) {
    echouer("mkdtemp failed");
  }
  lancer(parties, modele);
  fs::remove_all(modele);
  return 0;
}
