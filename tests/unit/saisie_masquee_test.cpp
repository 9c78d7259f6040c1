// The hidden entry, on a pseudo-terminal of the test's own put in place of standard input.
#include "app/core_logic/console/saisie_masquee.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// For its lifetime, standard input is the slave side of a new pseudo-terminal, whose echo is on.
class TerminalEnEntree {
 public:
  TerminalEnEntree() : maitre_(::posix_openpt(O_RDWR | O_NOCTTY)), sauvee_(::dup(STDIN_FILENO)) {
    if (maitre_ < 0 || ::grantpt(maitre_) != 0 || ::unlockpt(maitre_) != 0) {
      return;
    }
    esclave_ = ::open(::ptsname(maitre_), O_RDWR | O_NOCTTY);
    if (esclave_ >= 0) {
      ::dup2(esclave_, STDIN_FILENO);
    }
  }
  ~TerminalEnEntree() {
    ::dup2(sauvee_, STDIN_FILENO);
    for (const int descripteur : {sauvee_, esclave_, maitre_}) {
      if (descripteur >= 0) {
        ::close(descripteur);
      }
    }
  }
  TerminalEnEntree(const TerminalEnEntree&) = delete;
  TerminalEnEntree& operator=(const TerminalEnEntree&) = delete;

  bool ouvert() const {
    return esclave_ >= 0;
  }

  bool echo() const {
    return (modes() & ECHO) != 0;
  }

  // The local modes (ECHO, ECHONL, ECHOK...) as the terminal has them now; 0 when unreadable.
  tcflag_t modes() const {
    termios etat{};
    return ::tcgetattr(esclave_, &etat) == 0 ? etat.c_lflag : 0;
  }

  // Sets the local modes as another program sharing the terminal could.
  void changerModes(tcflag_t modes) const {
    termios etat{};
    if (::tcgetattr(esclave_, &etat) == 0) {
      etat.c_lflag = modes;
      ::tcsetattr(esclave_, TCSANOW, &etat);
    }
  }

 private:
  int maitre_;
  int sauvee_;
  int esclave_ = -1;
};

void gestionnaireDuProgramme(int /*signal*/) {}

// The handler of `signal` now.
void (*dispositionDe(int signal))(int) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

// What the program's own handler saw: how many times it ran, and whether the terminal echoed
// then.
volatile std::sig_atomic_t signauxRecus = 0;
volatile std::sig_atomic_t echoAuSignal = 0;

void gestionnaireQuiNote(int /*signal*/) {
  termios etat{};
  echoAuSignal = ::tcgetattr(STDIN_FILENO, &etat) == 0 && (etat.c_lflag & ECHO) != 0 ? 1 : 0;
  signauxRecus = signauxRecus + 1;
}

// Sends `signal` to this process, which takes it before the call returns (raise, which the
// static analysis takes for a call that never returns).
void recevoir(int signal) {
  ::kill(::getpid(), signal);
}

// Ends a child process: status 0, or 1 with `probleme` on standard error, which the death test
// shows.
[[noreturn]] void conclureEnfant(const char* probleme) {
  if (probleme == nullptr) {
    std::_Exit(0);
  }
  std::fputs(probleme, stderr);
  std::_Exit(1);
}

TEST(SaisieMasquee, OnlyTheOutermostMaskingSavesAndPutsBackTheTerminal) {
  const TerminalEnEntree terminal;
  ASSERT_TRUE(terminal.ouvert());
  ASSERT_TRUE(terminal.echo());
  {
    const SaisieMasquee exterieure(RetourLigne::montreParLeTerminal);
    EXPECT_FALSE(terminal.echo());
    {
      // Inside another, the terminal it finds is the masked one: it must save nothing of it.
      const SaisieMasquee interieure(RetourLigne::montreParLeTerminal);
      EXPECT_FALSE(terminal.echo());
    }
    EXPECT_FALSE(terminal.echo());
  }
  EXPECT_TRUE(terminal.echo());
}

// While the entry waits, every signal that ends the program is caught, but one the program
// ignores; afterwards each has back the disposition it had, whatever it was.
TEST(SaisieMasquee, EachSignalHasBackItsDispositionAfterTheEntry) {
  const TerminalEnEntree terminal;
  ASSERT_TRUE(terminal.ouvert());
  std::signal(SIGUSR1, gestionnaireDuProgramme);
  std::signal(SIGUSR2, SIG_IGN);
  std::signal(SIGALRM, SIG_DFL);
  {
    const SaisieMasquee masque(RetourLigne::ecritParLeProgramme);
    EXPECT_NE(dispositionDe(SIGUSR1), gestionnaireDuProgramme);
    EXPECT_EQ(dispositionDe(SIGUSR2), SIG_IGN);
    EXPECT_NE(dispositionDe(SIGALRM), SIG_DFL);
    EXPECT_NE(dispositionDe(SIGRTMIN), SIG_DFL);
    EXPECT_EQ(dispositionDe(SIGCHLD), SIG_DFL);  // its default action ends nothing
  }
  EXPECT_EQ(dispositionDe(SIGUSR1), gestionnaireDuProgramme);
  EXPECT_EQ(dispositionDe(SIGUSR2), SIG_IGN);
  EXPECT_EQ(dispositionDe(SIGALRM), SIG_DFL);
  EXPECT_EQ(dispositionDe(SIGRTMIN), SIG_DFL);
  std::signal(SIGUSR1, SIG_DFL);
  std::signal(SIGUSR2, SIG_DFL);
}

// One entry after another, as boutique-init asks for the password and then its confirmation:
// once the first has put the terminal back, the second is no entry inside it and hides too.
TEST(SaisieMasquee, EveryEntryAfterAnotherHidesWhatIsTyped) {
  const TerminalEnEntree terminal;
  ASSERT_TRUE(terminal.ouvert());
  for (const char* saisie : {"the first", "the second", "the third"}) {
    {
      const SaisieMasquee masque(RetourLigne::ecritParLeProgramme);
      EXPECT_FALSE(terminal.echo()) << saisie;
    }
    EXPECT_TRUE(terminal.echo()) << saisie;
  }
}

// The terminal echoes again inside an entry when the program went on in the background (it may
// not change its terminal then) or another program turned the echo on. An entry begun then,
// inside the first, must neither take that terminal for the one to put back nor replace the
// first one's dispositions: the first puts back the terminal it found and the signals it took.
TEST(SaisieMasquee, AnEntryInsideAnotherLeavesTheTerminalAndTheSignalsToIt) {
  const TerminalEnEntree terminal;
  ASSERT_TRUE(terminal.ouvert());
  const tcflag_t avant = terminal.modes();
  const tcflag_t remis = (avant | ECHO) & ~static_cast<tcflag_t>(ECHOK);
  ASSERT_NE(remis, avant);
  std::signal(SIGUSR1, gestionnaireDuProgramme);
  {
    const SaisieMasquee exterieure(RetourLigne::montreParLeTerminal);
    ASSERT_FALSE(terminal.echo());
    terminal.changerModes(remis);
    {
      const SaisieMasquee interieure(RetourLigne::montreParLeTerminal);
      EXPECT_EQ(terminal.modes(), remis) << "the inner entry changed the terminal";
    }
    EXPECT_EQ(terminal.modes(), remis) << "the inner entry put a terminal back";
  }
  EXPECT_EQ(terminal.modes(), avant);
  EXPECT_EQ(dispositionDe(SIGUSR1), gestionnaireDuProgramme);
  std::signal(SIGUSR1, SIG_DFL);
}

// While one handler of the masking runs, every other signal it handles waits until it returns:
// a SIGCONT or a second signal cannot cut in between the terminal put back and the signal taken,
// and the terminal is put back once.
TEST(SaisieMasquee, WhileOneOfItsHandlersRunsEveryOtherSignalItHandlesWaits) {
  const TerminalEnEntree terminal;
  ASSERT_TRUE(terminal.ouvert());
  const int geres[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,  SIGPIPE, SIGALRM,
                       SIGUSR1, SIGTSTP, SIGCONT, SIGRTMIN, SIGRTMAX};
  struct sigaction avant[std::size(geres)] = {};
  struct sigaction parDefaut {};
  parDefaut.sa_handler = SIG_DFL;
  for (std::size_t i = 0; i < std::size(geres); ++i) {
    ::sigaction(geres[i], &parDefaut, &avant[i]);  // the masking leaves an ignored one alone
  }
  {
    const SaisieMasquee masque(RetourLigne::ecritParLeProgramme);
    for (const int signal : geres) {
      struct sigaction installee {};
      ASSERT_EQ(::sigaction(signal, nullptr, &installee), 0);
      for (const int autre : geres) {
        EXPECT_EQ(sigismember(&installee.sa_mask, autre), 1)
            << "the handler of " << signal << " lets " << autre << " in";
      }
    }
  }
  for (std::size_t i = 0; i < std::size(geres); ++i) {
    ::sigaction(geres[i], &avant[i], nullptr);
  }
}

// A SIGUSR1 at the entry, in a program that handles it: the terminal is put back, then the
// program's own handler runs, as it would have without the masking. Runs in a process of its
// own, which the default action would end.
[[noreturn]] void signalDuProgramme() {
  const TerminalEnEntree terminal;
  if (!terminal.ouvert()) {
    conclureEnfant("no pseudo-terminal");
  }
  std::signal(SIGUSR1, gestionnaireQuiNote);
  {
    const SaisieMasquee masque(RetourLigne::montreParLeTerminal);
    recevoir(SIGUSR1);
  }
  if (signauxRecus != 1) {
    conclureEnfant("the program's handler did not run once");
  }
  conclureEnfant(echoAuSignal == 0 ? "the terminal was not back when the handler ran" : nullptr);
}

TEST(SaisieMasquee, ASignalTheProgramHandlesReachesItsHandlerOnceTheTerminalIsBack) {
  EXPECT_EXIT(signalDuProgramme(), ::testing::ExitedWithCode(0), "");
}

// Once a signal has put the terminal back, the entry no longer has it: a SIGCONT then leaves it
// echoing. Otherwise a SIGCONT that arrives while a signal is ending the program, and is taken
// first, would turn the echo off again just before the program ends. Runs in a process of its
// own.
[[noreturn]] void continuerApresUnSignal() {
  const TerminalEnEntree terminal;
  if (!terminal.ouvert()) {
    conclureEnfant("no pseudo-terminal");
  }
  std::signal(SIGUSR1, gestionnaireQuiNote);
  bool echoApresSigcont = false;
  {
    const SaisieMasquee masque(RetourLigne::montreParLeTerminal);
    recevoir(SIGUSR1);
    recevoir(SIGCONT);
    echoApresSigcont = terminal.echo();
  }
  if (signauxRecus != 1) {
    conclureEnfant("the program's handler did not run once");
  }
  if (!echoApresSigcont) {
    conclureEnfant("SIGCONT turned the echo off after the terminal was put back");
  }
  conclureEnfant(terminal.echo() ? nullptr : "the echo is off after the entry");
}

TEST(SaisieMasquee, ASigcontAfterASignalPutTheTerminalBackLeavesItEchoing) {
  EXPECT_EXIT(continuerApresUnSignal(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
