// Reading a descriptor in blocks: poll before a wait, retry after a signal, stop at the end.
#include "app/core_logic/console/flux_descripteur.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// True when a read would return at once: data, the end of the input, or an error.
bool pret(int descripteur) {
  pollfd attente{descripteur, POLLIN, 0};
  return ::poll(&attente, 1, 0) == 1;
}

void attendre(int descripteur) {
  pollfd attente{descripteur, POLLIN, 0};
  ::poll(&attente, 1, -1);
}

}  // namespace

FluxDescripteur::FluxDescripteur(int descripteur, std::span<char> tampon, void (*avantAttente)(),
                                 Lecture lecture)
    : descripteur_(descripteur),
      tampon_(tampon),
      avantAttente_(avantAttente),
      lecture_(std::move(lecture)) {
  courant_ = tampon_.data();
  fin_ = tampon_.data();
}

int FluxDescripteur::remplir() {
  return lireApres(0) ? static_cast<unsigned char>(*courant_) : -1;
}

bool FluxDescripteur::prolonger() {
  tampon_[0] = *courant_;
  return lireApres(1);
}

bool FluxDescripteur::lireApres(std::size_t gardes) {
  courant_ = tampon_.data();
  fin_ = tampon_.data() + gardes;
  if (finAtteinte_) {
    return false;
  }
  if (avantAttente_ != nullptr && !pret(descripteur_)) {
    avantAttente_();
  }
  for (;;) {
    const ssize_t lus = lecture_(descripteur_, tampon_.data() + gardes, tampon_.size() - gardes);
    if (lus > 0) {
      octetsLus_ += lus;
      fin_ += lus;
      return true;
    }
    if (lus < 0 && errno == EINTR) {
      continue;
    }
    if (lus < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (avantAttente_ != nullptr) {
        avantAttente_();
      }
      attendre(descripteur_);
      continue;
    }
    finAtteinte_ = true;  // the end, or an error that ends the input as the end does
    erreurLecture_ = lus < 0 ? errno : 0;
    return false;
  }
}

void FluxDescripteur::rendreAvance() {
  const auto avance = static_cast<off_t>(enTampon());
  if (avance > 0 && ::lseek(descripteur_, -avance, SEEK_CUR) >= 0) {
    octetsLus_ -= avance;
    courant_ = fin_;
  }
}
