// The byte stream that every read of the program takes from: standard input, a data file, or a
// text a test types.
#pragma once

#include <cstddef>
#include <string_view>

// Bytes read with one byte of lookahead, as scanf reads, and a second where a decimal comma must
// be told from a comma after a number. A subclass owns the buffer [courant_, fin_) and refills it.
class FluxOctets {
 public:
  FluxOctets(const FluxOctets&) = delete;
  FluxOctets& operator=(const FluxOctets&) = delete;

  // The next byte (0 to 255), left in the stream; -1 at its end.
  int regarder() {
    return courant_ < fin_ ? static_cast<unsigned char>(*courant_) : remplir();
  }

  // The byte after the next one (0 to 255), both left in the stream; -1 when the stream ends
  // before it.
  int regarderApres() {
    if (regarder() < 0 || (enTampon() < 2 && !prolonger())) {
      return -1;
    }
    return static_cast<unsigned char>(courant_[1]);
  }

  // Takes the byte just looked at. REQUIRES: regarder() did not return -1.
  void prendre() {
    ++courant_;
  }

  // Takes `octets` when the stream's next bytes are exactly them and the buffer already holds
  // them all; otherwise takes nothing.
  void prendreSiPresent(std::string_view octets) {
    regarder();
    if (enTampon() >= octets.size() &&
        octets.compare(0, octets.size(), courant_, octets.size()) == 0) {
      courant_ += octets.size();
    }
  }

  // How many bytes the buffer holds that have not been taken.
  std::size_t enTampon() const {
    return static_cast<std::size_t>(fin_ - courant_);
  }

 protected:
  FluxOctets() = default;
  ~FluxOctets() = default;

  // Makes [courant_, fin_) hold the next bytes; returns the first of them, or -1 at the end.
  virtual int remplir() = 0;

  // Makes [courant_, fin_) hold two bytes at least, its one byte first; false when the stream ends
  // after it. REQUIRES: enTampon() == 1.
  virtual bool prolonger() {
    return false;
  }

  const char* courant_ = nullptr;
  const char* fin_ = nullptr;
};
