// Stands in until the ring is written.
#include "wheel/ring.h"

#include "platform/console.h"

const CellPosition RING_CELLS[37] = {};
void draw_ring() {
    clear_window();
}
void draw_cell(int) {}
void draw_ball(int) {}
void show_cell_label(int) {}
