#include "hosts/window/window_desktop.h"

#include <SDL_syswm.h>

#include <cstring>

#include "hosts/window/window_icon.h"
#include "platform/printable.h"

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(Q7_NO_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

bool asked_for(const char* driver) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && SDL_strcasecmp(asked, driver) == 0;
}

// An X server with no window manager: nobody answers a request for full screen.
bool bare_x_server(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(Q7_NO_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* value = nullptr;
    const int read = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &items, &left, &value);
    const bool found = read == Success && type == XA_WINDOW && items == 1;
    if (value) XFree(value);
    return !found;
#else
    (void)window;
    return false;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(Q7_NO_X11)
XErrorHandler error_handler_before = nullptr;

// SDL wakes its own wait by a message sent to the window over a second connection; the window
// may be gone by the time the X server reads it (a key that closes the window at once), and
// Xlib's own handler would end the program for that, in the middle of its end.
int on_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    return error_handler_before ? error_handler_before(display, error) : 0;
}
#endif

} // namespace

void survive_gone_windows() {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(Q7_NO_X11)
    static const bool installed = [] {
        error_handler_before = XSetErrorHandler(on_x_error);
        return true;
    }();
    (void)installed;
#endif
}

bool video_driver_shows(std::string& error) {
    const char* driver = SDL_GetCurrentVideoDriver();
    // The drivers that put a picture on a screen; the two that draw nowhere are for tests, and
    // taken only when named.
    for (const char* shows : {"x11", "wayland", "KMSDRM", "RPI", "vivante", "directfb"})
        if (driver && SDL_strcasecmp(driver, shows) == 0) return true;
    for (const char* test_only : {"offscreen", "dummy"})
        if (driver && SDL_strcasecmp(driver, test_only) == 0 && asked_for(test_only)) return true;
    error = "cannot open a window: ";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked && driver && SDL_strcasecmp(asked, driver) == 0) {
        error += "the video driver " + printable(driver) + " shows no window";
        return false;
    }
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = SDL_getenv(variable);
        if (!value || !*value) continue;
        named += (named.empty() ? "" : ", ") + std::string(variable) + "=" + printable(value);
    }
    error += named.empty() ? "no display (DISPLAY and WAYLAND_DISPLAY are not set)"
                           : "the display cannot be reached (" + named + ")";
    return false;
}

bool display_answers(std::string& error) {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(Q7_NO_X11)
    const char* name = SDL_getenv("DISPLAY");
    if (!name || !*name) return true;
    if (Display* display = XOpenDisplay(name)) {
        XCloseDisplay(display);
        return true;
    }
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) return true;
    error = "cannot open a window: the display cannot be reached (DISPLAY=" + printable(name) + ")";
    return false;
#else
    (void)error;
    return true;
#endif
}

void set_game_icon(SDL_Window* window) {
    // The bytes are only read: SDL copies them into the window's property.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(WINDOW_ICON_RGBA), WINDOW_ICON_WIDTH, WINDOW_ICON_HEIGHT, 32,
        WINDOW_ICON_WIDTH * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return; // a window without its icon is still the game
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void toggle_full_screen(SDL_Window* window, FullScreen& state) {
    if (state.own) {
        state.own = false;
        SDL_SetWindowSize(window, state.before.w, state.before.h);
        SDL_SetWindowPosition(window, state.before.x, state.before.y);
        return;
    }
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (full || !bare_x_server(window)) {
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_Rect display{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) return;
    SDL_GetWindowPosition(window, &state.before.x, &state.before.y);
    SDL_GetWindowSize(window, &state.before.w, &state.before.h);
    state.own = true;
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
}
