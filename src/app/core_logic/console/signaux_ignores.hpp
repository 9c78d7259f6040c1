// Signals set aside for the length of an operation that must not be cut short by them.
#pragma once

#include <csignal>
#include <cstddef>
#include <initializer_list>

// For its lifetime the given signals are ignored: a write that would raise one fails with its
// errno instead (EPIPE for SIGPIPE, EFBIG for SIGXFSZ). Afterwards each has back the disposition
// it had, so that a later write meets it as it would have. At most kMaxSignaux signals.
class SignauxIgnores {
 public:
  explicit SignauxIgnores(std::initializer_list<int> signaux) {
    struct sigaction ignorer {};
    ignorer.sa_handler = SIG_IGN;
    sigemptyset(&ignorer.sa_mask);
    for (const int signal : signaux) {
      if (nombre_ < kMaxSignaux && ::sigaction(signal, &ignorer, &anciennes_[nombre_]) == 0) {
        signaux_[nombre_++] = signal;
      }
    }
  }

  ~SignauxIgnores() {
    for (std::size_t i = 0; i < nombre_; ++i) {
      ::sigaction(signaux_[i], &anciennes_[i], nullptr);
    }
  }

  SignauxIgnores(const SignauxIgnores&) = delete;
  SignauxIgnores& operator=(const SignauxIgnores&) = delete;

 private:
  static constexpr std::size_t kMaxSignaux = 4;
  int signaux_[kMaxSignaux] = {};
  struct sigaction anciennes_[kMaxSignaux] = {};
  std::size_t nombre_ = 0;
};
