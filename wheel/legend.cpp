// Stands in until the legend is written.
#include "wheel/legend.h"

void draw_legend() {}
