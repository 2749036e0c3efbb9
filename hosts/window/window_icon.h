// The desktop icon (desktop/icons/q7-48.png) as RGBA bytes, row by row from the top: made at
// build time, so that the window and the desktop's launcher show the same picture.
#pragma once

extern const int WINDOW_ICON_WIDTH;
extern const int WINDOW_ICON_HEIGHT;
extern const unsigned char WINDOW_ICON_RGBA[];
