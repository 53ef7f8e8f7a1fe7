#pragma once
// The board requests of the 2D display lists (the remote layer sends them).
#include "display_2d.h"

void ghost_gex_new_2d(gex2d_DISPLAY* list);
void ghost_gex_delete_2d(gex2d_DISPLAY* list);
void ghost_gex_flush_2d(gex2d_DISPLAY* chunk, int first);
