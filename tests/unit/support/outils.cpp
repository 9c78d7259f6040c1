// What the unit tests share (see outils.hpp).
#include "support/outils.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/core_logic/console/console.hpp"

// Builds what the tests run on: a uniquely named folder, a console input fed from a string,
// captures of the console's output, and whole-file helpers. EntreeTapee installs its stream and
// end handler when constructed and puts the former ones back when destroyed, so nested uses must
// end in reverse order.
DossierTemporaire::DossierTemporaire(const std::string& prefixe) {
  std::string modele = (std::filesystem::temp_directory_path() / (prefixe + "-XXXXXX")).string();
  // mkdtemp writes the unique name over the X's in place. On failure `dossier_` stays empty, so
  // cree() is false and the destructor removes nothing.
  if (::mkdtemp(modele.data()) == nullptr) {
    return;
  }
  dossier_ = modele;
  std::filesystem::create_directory(dossier_ / "donnee");
}

DossierTemporaire::~DossierTemporaire() {
  if (cree()) {
    std::filesystem::remove_all(dossier_);
  }
}

void FluxTexte::remplacer(const std::string& texte) {
  texte_ = texte;
  // The read pointers point into `texte_`, so they are set after the assignment, which may move
  // its buffer.
  courant_ = texte_.data();
  fin_ = texte_.data() + texte_.size();
}

std::string FluxTexte::reste() {
  std::string reste(courant_, fin_);
  courant_ = fin_;
  return reste;
}

namespace {

[[noreturn]] void saisieEpuisee() {
  throw SaisieEpuisee{};
}

}  // namespace

EntreeTapee::EntreeTapee()
    : ancien_(definirEntree(&flux_)), ancienneFin_(definirFinEntree(saisieEpuisee)) {}

EntreeTapee::~EntreeTapee() {
  definirFinEntree(ancienneFin_);
  definirEntree(ancien_);
}

void capturerSortie() {
  // Flushed first, or text buffered earlier would end up in the capture.
  viderSortie();
  ::testing::internal::CaptureStdout();
}

std::string sortieCapturee() {
  // Flushed again, or the last buffered text would be missing from the capture.
  viderSortie();
  return ::testing::internal::GetCapturedStdout();
}

std::string formatMontant(double valeur) {
  char texte[kTailleMaxMontant];
  // ecrireMontant returns the end of what it wrote, so the difference is the length.
  return {texte, static_cast<std::size_t>(ecrireMontant(texte, valeur) - texte)};
}

std::string repete(const std::string& texte, int fois) {
  std::string tout;
  for (int i = 0; i < fois; ++i) {
    tout += texte;
  }
  return tout;
}

void deposerFichier(const std::filesystem::path& chemin, const std::string& contenu) {
  // The unnamed stream is destroyed at the end of the statement, so the file is closed before the
  // function returns.
  std::ofstream(chemin, std::ios::binary) << contenu;
}

std::string contenuFichier(const std::filesystem::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> contenuDossier(const std::filesystem::path& dossier) {
  std::map<std::string, std::string> fichiers;
  for (const std::filesystem::directory_entry& entree :
       std::filesystem::directory_iterator(dossier)) {
    fichiers[entree.path().filename().string()] = contenuFichier(entree.path());
  }
  return fichiers;
}

std::set<std::string> nomsDansDossier(const std::filesystem::path& dossier) {
  std::set<std::string> noms;
  for (const std::filesystem::directory_entry& entree :
       std::filesystem::directory_iterator(dossier)) {
    noms.insert(entree.path().filename().string());
  }
  return noms;
}
