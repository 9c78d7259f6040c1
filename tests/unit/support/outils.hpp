// What the unit tests share: a fresh working directory holding a donnee/ folder, a typed input
// in place of the keyboard, and whole-file reads and writes for preparing and checking files.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/core_logic/console/console.hpp"
#include "app/core_logic/console/flux_octets.hpp"
#include "app/core_logic/fichiers/stockage.hpp"

// For its lifetime, a new folder under the system's temporary folder, named after `prefixe`,
// holding an empty donnee/: a shop of the tests' own. At its end it is removed with all it holds.
// The working directory is never changed: paths are built from the folder's.
class DossierTemporaire {
 public:
  explicit DossierTemporaire(const std::string& prefixe);
  ~DossierTemporaire();
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  // False when the folder could not be made.
  bool cree() const {
    return !dossier_.empty();
  }

  // `relatif` in the folder, as a path ("donnee/client.txt" gives its shop's client file).
  std::string sous(const std::string& relatif) const {
    return (dossier_ / relatif).string();
  }

  // The folder's shop, reached through `systeme`.
  Stockage stockage(const SystemeFichiers& systeme) const {
    return {systeme, cheminsDonnees(dossier_.string())};
  }

 private:
  std::filesystem::path dossier_;
};

// A typed text as a stream of bytes, held whole.
class FluxTexte final : public FluxOctets {
 public:
  // Replaces whatever is still unread by `texte`.
  void remplacer(const std::string& texte);

  // What is still unread; it is consumed.
  std::string reste();

 protected:
  int remplir() override {
    return -1;  // the whole text is in the buffer from the start
  }

 private:
  std::string texte_;
};

// What the end of input does in a test: the console would end the test program with status 0,
// which a test runner takes for a pass. A read past what a test typed throws this instead, and
// the test fails with it unless it catches it to check the end of input.
struct SaisieEpuisee {};

// For its lifetime, the console's reads take what was typed here (nothing at first), and a read
// past its end throws SaisieEpuisee; at its end they have back the stream and the end-of-input
// handler they had before.
class EntreeTapee {
 public:
  EntreeTapee();
  ~EntreeTapee();
  EntreeTapee(const EntreeTapee&) = delete;
  EntreeTapee& operator=(const EntreeTapee&) = delete;

  // Replaces whatever is still unread by `texte`.
  void taper(const std::string& texte) {
    flux_.remplacer(texte);
  }

  // What the reads left pending; it is consumed.
  std::string reste() {
    return flux_.reste();
  }

  // How many typed bytes are still unread.
  std::size_t enAttente() const {
    return flux_.enTampon();
  }

 private:
  FluxTexte flux_;
  FluxOctets* ancien_;
  GestionnaireFinEntree ancienneFin_;
};

// The base of the fixtures whose tests type what the reads take: each suite derives its own.
class EssaiAuClavier : public ::testing::Test {
 protected:
  void taper(const std::string& texte) {
    entree_.taper(texte);
  }

  // What the reads left pending.
  std::string reste() {
    return entree_.reste();
  }

 private:
  EntreeTapee entree_;
};

// Like gtest's CaptureStdout and GetCapturedStdout, for the console's own buffer of standard
// output: what it held before is written out first, and what it holds at the end is captured.
void capturerSortie();
std::string sortieCapturee();

// `valeur` as the program writes an amount (ecrireMontant, %.2f), as a text.
std::string formatMontant(double valeur);

// `texte`, `fois` times over: what a read that is refused that many times prints.
std::string repete(const std::string& texte, int fois);

// Makes `chemin` hold exactly `contenu`.
void deposerFichier(const std::filesystem::path& chemin, const std::string& contenu);

// The bytes of `chemin`; empty when it cannot be read.
std::string contenuFichier(const std::filesystem::path& chemin);

// Every file of `dossier`, by name, with its bytes.
std::map<std::string, std::string> contenuDossier(const std::filesystem::path& dossier);

// The names in the folder `dossier`, whatever they name.
std::set<std::string> nomsDansDossier(const std::filesystem::path& dossier);
