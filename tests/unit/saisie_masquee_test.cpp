// The hidden entry, on a pseudo-terminal of the test's own put in place of standard input.
#include "app/core_logic/console/saisie_masquee.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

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
    termios etat{};
    return ::tcgetattr(esclave_, &etat) == 0 && (etat.c_lflag & ECHO) != 0;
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

}  // namespace
