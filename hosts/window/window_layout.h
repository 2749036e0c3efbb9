// Where the PC's 640x400 dots go in a window of any size: the largest whole number of window
// pixels a dot that fits, centred, with black around it. With `aspect` the screen is stretched
// to the PC monitor's 4:3 (640x480 at scale 1). A window too small for scale 1 gets the
// screen shrunk to fit, its proportions kept.
#pragma once

struct ScreenPlace {
    int x, y, width, height;
};

// `strip_dots` PC dots of height more below the screen (the subtitles' strip, 0 for none) are
// placed with it, at the same scale: the screen at the top of the two, the strip under it.
ScreenPlace screen_place(int window_width, int window_height, bool aspect, int strip_dots = 0);
// Where that strip goes, under the screen of `screen_place` with the same arguments.
ScreenPlace strip_place(int window_width, int window_height, bool aspect, int strip_dots);

// The window size to open with on a desktop of this usable size: the largest whole scale that
// fits, at least 1.
void first_window_size(int desktop_width, int desktop_height, bool aspect, int& width, int& height,
                       int strip_dots = 0);
