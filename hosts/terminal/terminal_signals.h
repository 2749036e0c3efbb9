// The part of the terminal host that signal handlers run: giving the terminal back at any
// moment (an end, a crash, Ctrl-Z) and taking it again after a stop. Everything here that a
// handler calls is async-signal-safe, and is read from what the game's thread set up before
// the handlers went in.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <string>

inline constexpr int TTY_IN = STDIN_FILENO;
inline constexpr int TTY_OUT = STDOUT_FILENO;

// The settings found at the start, and the raw keys the game plays with; set before any
// handler is installed.
extern termios saved_termios;
extern termios raw_termios;
// The terminal is in the game's hands (raw keys, the alternate screen).
extern volatile sig_atomic_t terminal_taken;
// News from the handlers for the game's thread, which the wake pipe wakes.
extern volatile sig_atomic_t size_changed;
extern volatile sig_atomic_t continued;
extern int wake_pipe[2];
// Wakes the game's thread from its sleep: safe in a handler and from any thread.
void wake_game_thread();

// What gives the terminal back, made in the game's thread whenever it learns more of how the
// terminal was found. Not for a handler.
void set_leave(const std::string& bytes);
// What follows the game's own modes when the terminal is taken: the keypad's application mode.
// Set once, before the handlers go in.
void set_enter_extra(const std::string& bytes);

// A frame on its way to the terminal, which a signal may cut: 0 none, FRAME_PLAIN, or
// FRAME_SYNCHRONIZED when it opened synchronized output. Giving the terminal back closes what
// such a frame may have left open, and nothing else.
enum : sig_atomic_t { FRAME_NONE, FRAME_PLAIN, FRAME_SYNCHRONIZED };
extern volatile sig_atomic_t frame_open;

// Async-signal-safe, and done within a bound whatever the terminal does.
void give_terminal_back();
// Async-signal-safe. `questions` go out once the keys are raw (so that no answer is echoed)
// and before the game's modes are set (so that the answers tell the modes as they were found).
void take_terminal(const char* questions = nullptr, std::size_t length = 0);
// Whether this process may set the terminal now (it is not a job in a shell's background).
bool may_take_terminal();

// Every signal the host handles: the end signals, the crashes, the job control signals.
sigset_t terminal_handled_signals();
// The handlers of all of them, and the defaults again.
void install_terminal_handlers();
void remove_terminal_handlers();
