#pragma once
// The emulated board's dialect for an edition of the 1994 library: the one
// the 1994 programs attach, so tests and fuzz targets talk to the same board.
#include "apps94/program_board.h"

namespace test_support {

using apps94::board_edition;

}  // namespace test_support
