// A password typed on a terminal is not shown, and the terminal is put back on every way out.
#pragma once

// How the newline that ends a hidden entry reaches the screen.
enum class RetourLigne {
  // Echoed by the terminal (ECHONL): the shop's login and password change, which so write what
  // they would with the echo on, and drop nothing typed ahead.
  montreParLeTerminal,
  // Written by the program after the entry, and by a signal that ends it (boutique-init). What was
  // typed before the echo went off was shown, so is no password: it is dropped.
  ecritParLeProgramme,
};

// For its lifetime the terminal on standard input does not echo what is typed (the newline as
// `retourLigne` says). A signal whose default action ends the program puts the terminal back, then
// acts as it would have; SIGTSTP puts it back before the stop, SIGCONT masks again while the read
// waits. Ignored signals stay so, and every disposition comes back at the end. Nothing is touched
// when standard input is no terminal, its echo is off, or an outer masking is active.
class SaisieMasquee {
 public:
  explicit SaisieMasquee(RetourLigne retourLigne);
  ~SaisieMasquee();
  SaisieMasquee(const SaisieMasquee&) = delete;
  SaisieMasquee& operator=(const SaisieMasquee&) = delete;

 private:
  bool actif_ = false;
};

// Puts the terminal back if a SaisieMasquee still has it changed: the end of input ends the
// program from inside a read.
void retablirTerminal();
