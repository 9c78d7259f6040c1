// The terminal's echo turned off for a password, and put back on every way out.
#include "app/core_logic/console/saisie_masquee.hpp"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

namespace {

// Static because the signal handlers can reach nothing else; only async-signal-safe calls use it.
struct EtatTerminal {
  termios avant{};
  termios masque{};
  volatile std::sig_atomic_t enCours = 0;
  int action = TCSANOW;  // how the entry masks and puts back: TCSAFLUSH drops type-ahead
  bool retourLigneSurSignal = false;  // a signal that ends the program writes a newline first
  std::array<struct sigaction, NSIG> anciennes{};  // by signal number, those replaced only
  std::array<bool, NSIG> remplacee{};
};

EtatTerminal terminal;

void remettre(int action = TCSANOW) {
  ::tcsetattr(STDIN_FILENO, action, &terminal.avant);
}

// Whether `signal` ends the program by default, the terminal to be put back first. Not SIGKILL,
// which nothing catches, nor the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL): after one nothing is
// safe, and their handlers belong to debuggers and sanitizers.
bool finitLeProgramme(int signal) {
  switch (signal) {
    case SIGINT:
    case SIGTERM:
    case SIGHUP:
    case SIGQUIT:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGVTALRM:
    case SIGPROF:
    case SIGPIPE:
    case SIGXCPU:
    case SIGXFSZ:
    case SIGIO:
    case SIGPWR:
    case SIGSYS:
    case SIGTRAP:
    case SIGABRT:
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
      return true;
    default:
      return signal >= SIGRTMIN && signal <= SIGRTMAX;
  }
}

// A signal that ends the program: the terminal put back, the signal's old disposition restored
// and the signal raised again, to be taken once this handler returns (it is blocked till then).
void terminerApresRemise(int signal) {
  const int raison = errno;
  terminal.enCours = 0;
  remettre();
  if (terminal.retourLigneSurSignal) {
    const ssize_t ecrits = ::write(STDOUT_FILENO, "\n", 1);
    static_cast<void>(ecrits);
  }
  ::sigaction(signal, &terminal.anciennes[static_cast<std::size_t>(signal)], nullptr);
  terminal.remplacee[static_cast<std::size_t>(signal)] = false;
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

// SIGTSTP: the terminal goes back to the shell, then the program stops as by default. Once it is
// continued, or the system discards the stop (an orphaned process group), the echo goes off again.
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

// SIGCONT, after a stop not through SIGTSTP (SIGSTOP, SIGTTIN) or a return to the foreground.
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
      return finitLeProgramme(signal) ? terminerApresRemise : nullptr;
  }
}

// Replaces the disposition of every signal the masking handles, but those the program ignores.
// While one handler runs, the others wait: the terminal is put back once.
void remplacerDispositions() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (gestionnaireDe(signal) != nullptr) {
      sigaddset(&action.sa_mask, signal);
    }
  }
  action.sa_flags = SA_RESTART;
  for (int signal = 1; signal < NSIG; ++signal) {
    const auto numero = static_cast<std::size_t>(signal);
    action.sa_handler = gestionnaireDe(signal);
    if (action.sa_handler == nullptr ||
        ::sigaction(signal, nullptr, &terminal.anciennes[numero]) != 0 ||
        terminal.anciennes[numero].sa_handler == SIG_IGN) {
      continue;
    }
    terminal.remplacee[numero] = ::sigaction(signal, &action, nullptr) == 0;
  }
}

void retablirDispositions() {
  for (int signal = 1; signal < NSIG; ++signal) {
    const auto numero = static_cast<std::size_t>(signal);
    if (terminal.remplacee[numero]) {
      ::sigaction(signal, &terminal.anciennes[numero], nullptr);
      terminal.remplacee[numero] = false;
    }
  }
}

}  // namespace

SaisieMasquee::SaisieMasquee(RetourLigne retourLigne) {
  // A terminal whose echo is already off is left alone: nothing it shows would change. Inside
  // another masking, the terminal as it is now is the masked one: the outer one keeps it.
  termios avant{};
  if (terminal.enCours != 0 || ::isatty(STDIN_FILENO) == 0 ||
      ::tcgetattr(STDIN_FILENO, &avant) != 0 || (avant.c_lflag & ECHO) == 0) {
    return;
  }
  const bool parLeTerminal = retourLigne == RetourLigne::montreParLeTerminal;
  terminal.avant = avant;
  terminal.masque = avant;
  terminal.masque.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (parLeTerminal) {
    terminal.masque.c_lflag |= ECHONL;
  }
  terminal.action = parLeTerminal ? TCSANOW : TCSAFLUSH;
  terminal.retourLigneSurSignal = !parLeTerminal;
  remplacerDispositions();
  terminal.enCours = 1;
  actif_ = true;
  ::tcsetattr(STDIN_FILENO, terminal.action, &terminal.masque);
}

SaisieMasquee::~SaisieMasquee() {
  if (!actif_) {
    return;
  }
  retablirTerminal();
  retablirDispositions();
}

void retablirTerminal() {
  // Marked first, so that a SIGCONT in between does not turn the echo off again.
  if (terminal.enCours != 0) {
    terminal.enCours = 0;
    remettre(terminal.action);
  }
}
