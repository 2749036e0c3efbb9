// The screen as text beside the canvas, for screen readers and magnifiers that read text: a
// copy of the 25 rows, each handed to the page only when what it reads has changed, so that a
// ball move touches one or two rows of the copy and a colour change none.
#pragma once

#include <string>

#include "platform/console.h"

// One row as a reader sees it, in UTF-8: a two-byte character once, invisible (black) text as
// blanks, the blanks at its end dropped.
std::string web_row_text(const Console& screen, int row);

struct WebScreenText {
    Cell cells[SCREEN_ROWS][SCREEN_COLUMNS]; // the rows as last read
    std::string rows[SCREEN_ROWS];           // and as last handed over
    bool read_any = false;
};

// Reads the screen again and calls `send(row, text)` (row 1..25) for each row whose text is
// not what was sent last; the first call sends every row.
template <typename Send>
void web_text_update(WebScreenText& copy, const Console& screen, Send&& send) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        const Cell* now = screen.cells[row - 1];
        Cell* seen = copy.cells[row - 1];
        bool same = copy.read_any;
        for (int column = 0; same && column < SCREEN_COLUMNS; ++column)
            same = now[column] == seen[column];
        if (same) continue;
        for (int column = 0; column < SCREEN_COLUMNS; ++column) seen[column] = now[column];
        std::string text = web_row_text(screen, row);
        if (copy.read_any && text == copy.rows[row - 1]) continue;
        copy.rows[row - 1] = text;
        send(row, copy.rows[row - 1]);
    }
    copy.read_any = true;
}
