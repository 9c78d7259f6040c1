// A descriptor read as a stream of bytes, in blocks: standard input, or a data file.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <span>

#include "app/core_logic/console/flux_octets.hpp"

// A FluxOctets refilled by read(2) into its owner's buffer; a descriptor not ready is waited on
// with poll, non-blocking ones included, and an interrupted read is retried. The end, or a read
// error, is final: an end typed at a terminal (Ctrl-D) is not waited past.
class FluxDescripteur final : public FluxOctets {
 public:
  // How a block is read: read(2), or what stands for it.
  using Lecture = std::function<ssize_t(int descripteur, char* octets, std::size_t taille)>;

  // `avantAttente`, when given, runs before each read that would have to wait for input.
  // REQUIRES: `tampon` outlives the stream and holds at least two bytes.
  explicit FluxDescripteur(int descripteur, std::span<char> tampon,
                           void (*avantAttente)() = nullptr, Lecture lecture = ::read);
  ~FluxDescripteur() = default;

  // The offset in the descriptor's data of the next byte not taken.
  off_t position() const {
    return octetsLus_ - static_cast<off_t>(enTampon());
  }

  // errno of the read that failed and so ended the stream, or 0 when none did.
  int erreurLecture() const {
    return erreurLecture_;
  }

  // Gives a seekable descriptor back the bytes read ahead and not taken, as the C library does at
  // exit, so that the next reader of a shared file starts where this one stopped.
  void rendreAvance();

 protected:
  int remplir() override;
  bool prolonger() override;

 private:
  // Reads the next block behind the first `gardes` bytes, kept pending; false at the end.
  bool lireApres(std::size_t gardes);

  int descripteur_;
  std::span<char> tampon_;
  void (*avantAttente_)();
  Lecture lecture_;
  off_t octetsLus_ = 0;
  bool finAtteinte_ = false;
  int erreurLecture_ = 0;
};
