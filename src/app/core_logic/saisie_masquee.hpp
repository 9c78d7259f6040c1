// A password typed on a terminal is not shown: while it is read, the terminal on standard input
// echoes nothing but the newline, and it is put back exactly as it was as soon as the word is
// read, when the program ends, and before a signal ends or stops the program.
#pragma once

#include <termios.h>

#include <array>
#include <csignal>

// For its lifetime, the terminal on standard input, when it is one, does not echo what is typed
// but the newline (ECHONL), so that the screen still moves to the next line. SIGINT, SIGTERM,
// SIGHUP and SIGQUIT put the terminal back, then take their default action; SIGTSTP puts it back
// before the program stops, and SIGCONT turns the echo off again while the read still waits.
// Nothing changes, and no signal is touched, when standard input is no terminal. Only one may
// live at a time.
class SaisieMasquee {
 public:
  SaisieMasquee();
  ~SaisieMasquee();
  SaisieMasquee(const SaisieMasquee&) = delete;
  SaisieMasquee& operator=(const SaisieMasquee&) = delete;

 private:
  static constexpr std::array<int, 6> kSignaux = {SIGINT,  SIGTERM, SIGHUP,
                                                  SIGQUIT, SIGTSTP, SIGCONT};
  std::array<struct sigaction, kSignaux.size()> anciennes_{};
  bool actif_ = false;
};

// Puts the terminal back as it was before a SaisieMasquee changed it, if one still has it
// changed: the program ends from inside a read at the end of input.
void retablirTerminal();
