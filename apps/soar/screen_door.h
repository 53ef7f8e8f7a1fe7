#pragma once
// The screen-door tables the r key hands to the board: 4096 bytes of values
// 1 to 30. soarf, soarj and soark carry a table of their own.
#include <array>
#include <cstdint>

#include "lib/core/build_profile.h"

namespace soar {

using ScreenDoorTable = std::array<std::uint8_t, 4096>;

const ScreenDoorTable& screen_door_table(gex::Build build);

}  // namespace soar
