#pragma once
// The whole command interface: link, packets, boot, messages, commands,
// textures and matrices.
#include "cmdif/boot.h"
#include "cmdif/commands.h"
#include "cmdif/matrix.h"
#include "cmdif/messages.h"
#include "cmdif/packets.h"
#include "cmdif/port_io.h"
#include "cmdif/records.h"
#include "cmdif/textures.h"

namespace cmdif {

// Puts every layer back to its state at program start (tests run many
// programs' worth of sessions in one process).
void reset_command_interface();

}  // namespace cmdif
