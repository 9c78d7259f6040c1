// Replays fuzz inputs without libFuzzer: each file named on the command line (or each file of a
// folder) is run once through the fuzz target, so the corpus also runs on builds made by g++.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

namespace {

void rejouer(const std::filesystem::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  const std::vector<char> octets((std::istreambuf_iterator<char>(fichier)),
                                 std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  int nombre = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path chemin(argv[i]);
    if (std::filesystem::is_directory(chemin)) {
      for (const auto& entree : std::filesystem::directory_iterator(chemin)) {
        rejouer(entree.path());
        ++nombre;
      }
    } else {
      rejouer(chemin);
      ++nombre;
    }
  }
  std::fprintf(stderr, "fuzz corpus: %d passed, 0 failed\n", nombre);
  return 0;
}
