// What the window asks of the desktop beyond drawing: a video driver that shows something, the
// game's icon, and full screen where no window manager is there to make it.
#pragma once

#include <SDL.h>

#include <string>

// SDL falls back to video drivers that draw nowhere (offscreen, dummy) where there is no
// display, and SDL_VIDEODRIVER may name another (evdev): a game nobody sees, for ever. Only
// the drivers that show a picture are taken, and the two for tests when SDL_VIDEODRIVER names
// them. False, with the message (the driver, or the display that cannot be reached), otherwise.
bool video_driver_shows(std::string& error);

// Whether the X display DISPLAY names takes a connection, asked before anything is held: a
// display that takes the connection and never answers waits here, where an end signal still
// ends the program, and not in SDL's start with the signals held. True where there is nothing
// to ask (no DISPLAY, no X11 here) or a Wayland display may still be there; false with the
// message otherwise.
bool display_answers(std::string& error);

// A request to a window that is already gone (SDL's own, racing the window's close) is no
// reason to end the program: its error is passed over. Before SDL's video starts, so that
// SDL's handler hands other errors on to Xlib's as before.
void survive_gone_windows();

// The icon the desktop's launcher shows, for the task list and the window's title bar.
void set_game_icon(SDL_Window* window);

// The window as it was before it went full screen by the game's own hand.
struct FullScreen {
    bool own = false; // full screen made by the game: no window manager would
    SDL_Rect before{0, 0, 0, 0};
};

// F11: full screen, or back. A window manager makes full screen; where there is none (a bare X
// server) SDL believes the window full screen while it keeps its size, so the game sizes it to
// the display itself.
void toggle_full_screen(SDL_Window* window, FullScreen& state);
