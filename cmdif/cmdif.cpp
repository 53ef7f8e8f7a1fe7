/*
 * Resets the interface layer by layer, from port I/O to textures.
 */
#include "cmdif/cmdif.h"

namespace cmdif {

void reset_command_interface() {
    reset_port_io();
    reset_packets();
    reset_boot();
    reset_messages();
    reset_textures();
}

}  // namespace cmdif
