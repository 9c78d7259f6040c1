// The terminal's echo turned off for a password, and put back on every way out.
#include "app/core_logic/saisie_masquee.hpp"

#include <unistd.h>

#include <cerrno>

namespace {

// What the terminal was, what it is during the read, and whether a read is masked. Static
// because the signal handlers can reach nothing else; only async-signal-safe calls use it.
struct EtatTerminal {
  termios avant{};
  termios masque{};
  volatile std::sig_atomic_t enCours = 0;
  int action = TCSANOW;  // how the entry masks and puts back: TCSAFLUSH drops type-ahead
  bool retourLigneSurSignal = false;  // a signal that ends the program writes a newline first
};

EtatTerminal terminal;

void remettre(int action = TCSANOW) {
  ::tcsetattr(STDIN_FILENO, action, &terminal.avant);
}

// SIGINT, SIGTERM, SIGHUP, SIGQUIT. Installed with SA_RESETHAND: the signal, raised again, takes
// its default action once this handler returns.
void terminerApresRemise(int signal) {
  const int raison = errno;
  remettre();
  if (terminal.retourLigneSurSignal) {
    const ssize_t ecrits = ::write(STDOUT_FILENO, "\n", 1);
    static_cast<void>(ecrits);
  }
  errno = raison;
  ::raise(signal);
}

// Turns the echo off again for a read that still waits. In the background the program may not
// change its terminal (SIGTTOU would stop it again): the SIGCONT that brings it back to the
// foreground does it then. A terminal that is not the program's own has no foreground.
void remasquer() {
  const pid_t premierPlan = ::tcgetpgrp(STDIN_FILENO);
  if (terminal.enCours != 0 && (premierPlan < 0 || premierPlan == ::getpgrp())) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &terminal.masque);
  }
}

// SIGTSTP: the terminal goes back to the shell as it was, then the program stops as the default
// action would stop it. Once it is continued (or when the system discards the stop, as it does
// in an orphaned process group), the echo goes off again.
void suspendreApresRemise(int /*signal*/) {
  const int raison = errno;
  remettre();
  struct sigaction parDefaut {};
  parDefaut.sa_handler = SIG_DFL;
  sigemptyset(&parDefaut.sa_mask);
  struct sigaction celleCi {};
  ::sigaction(SIGTSTP, &parDefaut, &celleCi);
  sigset_t arret;
  sigemptyset(&arret);
  sigaddset(&arret, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &arret, nullptr);
  ::raise(SIGTSTP);  // returns once the program is continued
  // cppcheck-suppress unreachableCode
  ::sigprocmask(SIG_BLOCK, &arret, nullptr);
  ::sigaction(SIGTSTP, &celleCi, nullptr);
  remasquer();
  errno = raison;
}

// SIGCONT, after a stop that did not come through SIGTSTP (SIGSTOP, SIGTTIN) or a return to the
// foreground.
void reprendreMasquee(int /*signal*/) {
  const int raison = errno;
  remasquer();
  errno = raison;
}

void (*gestionnaireDe(int signal))(int) {
  switch (signal) {
    case SIGTSTP:
      return suspendreApresRemise;
    case SIGCONT:
      return reprendreMasquee;
    default:
      return terminerApresRemise;
  }
}

}  // namespace

SaisieMasquee::SaisieMasquee(RetourLigne retourLigne) {
  // A terminal whose echo is already off is left alone: nothing it shows would change.
  if (::isatty(STDIN_FILENO) == 0 || ::tcgetattr(STDIN_FILENO, &terminal.avant) != 0 ||
      (terminal.avant.c_lflag & ECHO) == 0) {
    return;
  }
  const bool parLeTerminal = retourLigne == RetourLigne::montreParLeTerminal;
  terminal.masque = terminal.avant;
  terminal.masque.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (parLeTerminal) {
    terminal.masque.c_lflag |= ECHONL;
  }
  terminal.action = parLeTerminal ? TCSANOW : TCSAFLUSH;
  terminal.retourLigneSurSignal = !parLeTerminal;
  for (std::size_t i = 0; i < kSignaux.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = gestionnaireDe(kSignaux[i]);
    action.sa_flags = kSignaux[i] == SIGTSTP || kSignaux[i] == SIGCONT ? SA_RESTART : SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(kSignaux[i], nullptr, &anciennes_[i]);
    // A signal the caller chose to ignore stays ignored.
    if (anciennes_[i].sa_handler != SIG_IGN) {
      ::sigaction(kSignaux[i], &action, nullptr);
    }
  }
  terminal.enCours = 1;
  actif_ = true;
  ::tcsetattr(STDIN_FILENO, terminal.action, &terminal.masque);
}

SaisieMasquee::~SaisieMasquee() {
  if (!actif_) {
    return;
  }
  retablirTerminal();
  for (std::size_t i = 0; i < kSignaux.size(); ++i) {
    ::sigaction(kSignaux[i], &anciennes_[i], nullptr);
  }
}

void retablirTerminal() {
  // Marked first, so that a SIGCONT in between does not turn the echo off again.
  if (terminal.enCours != 0) {
    terminal.enCours = 0;
    remettre(terminal.action);
  }
}
