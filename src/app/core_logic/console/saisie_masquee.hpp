// A password typed on a terminal is not shown: while it is read, the terminal on standard input
// echoes nothing but the newline, and it is put back exactly as it was as soon as the word is
// read, when the program ends, and before a signal ends or stops the program.
#pragma once

// How the newline that ends a hidden entry reaches the screen.
enum class RetourLigne {
  // The terminal echoes it (ECHONL): the shop's login and password change, which write nothing
  // more than they would with the echo on, and drop nothing typed ahead.
  montreParLeTerminal,
  // The program writes it after the entry (boutique-init); a signal that ends the program writes
  // it too, so that the shell's prompt starts a line. What was typed before the echo went off has
  // been shown, so is no password: it is dropped.
  ecritParLeProgramme,
};

// For its lifetime, the terminal on standard input, when it is one, does not echo what is typed
// (but the newline, as `retourLigne` says). Every signal whose default action ends the program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, the real-time signals...) puts
// the terminal back, then is taken as the program would have taken it without the masking;
// SIGTSTP puts it back before the program stops, and SIGCONT turns the echo off again while the
// read still waits. A signal ignored when the masking starts stays ignored, and at its end every
// signal has back the disposition it had. Nothing changes, and no signal is touched, when
// standard input is no terminal, its echo is off already, or another masking is active: the
// outermost one alone saves and puts back the terminal.
class SaisieMasquee {
 public:
  explicit SaisieMasquee(RetourLigne retourLigne);
  ~SaisieMasquee();
  SaisieMasquee(const SaisieMasquee&) = delete;
  SaisieMasquee& operator=(const SaisieMasquee&) = delete;

 private:
  bool actif_ = false;
};

// Puts the terminal back as it was before a SaisieMasquee changed it, if one still has it
// changed: the program ends from inside a read at the end of input.
void retablirTerminal();
