#pragma once
// The emulated board's dialect for an edition of the 1994 library.
#include "board/earlier/earlier_board.h"
#include "lib94/nodes/edition.h"

namespace test_support {

inline board::Edition94 board_edition(gex94::Edition e) {
    switch (e) {
    case gex94::Edition::L: return board::Edition94::L;
    case gex94::Edition::D: return board::Edition94::D;
    case gex94::Edition::N: return board::Edition94::N;
    }
    return board::Edition94::D;
}

}  // namespace test_support
