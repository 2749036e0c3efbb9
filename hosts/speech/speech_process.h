// The speech process: the one place the speech service's client library runs.
//
// The library ends the process it runs in when a service breaks off in the middle of a reply,
// and it may block for ever on a service that never answers. So it runs in a process of its
// own, forked before the game has a terminal or a thread, and the game talks to it over a
// socket of packets, one command a packet; whatever becomes of the service, the game goes on
// and gives its terminal back.
//
// The game's commands (a letter, a blank, the text):
//   M TEXT   a message, said whole, in order      P TEXT   progress, only the newest matters
//   K        a key was pressed: stop what is being said; waiting progress is old news
//   N TEXT   say this now, before anything waiting (asked for by the player)
//   E TEXT   the game has ended: say what waits, for a few seconds at most, then TEXT, and go
// The process's answers: R (the service answered), F WHY (it could not be reached), L WHY (it
// stopped answering).
#pragma once

// How long what still waits at the end may take to say before the farewell comes anyway.
constexpr int SPEECH_END_DRAIN_MS = 4000;

// Runs the speech process on the socket `fd`, asking the service for a voice of `language`
// ("ja", "en"); never returns.
[[noreturn]] void run_speech_process(int fd, const char* language);
