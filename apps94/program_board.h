#pragma once
// Every 1994 program finds the emulated board of its library's edition behind
// the link adapter.
#include "board/earlier/earlier_board.h"
#include "lib94/nodes/edition.h"

namespace apps94 {

constexpr board::Edition94 board_edition(gex94::Edition e) {
    switch (e) {
    case gex94::Edition::L: return board::Edition94::L;
    case gex94::Edition::D: return board::Edition94::D;
    case gex94::Edition::N: return board::Edition94::N;
    }
    return board::Edition94::D;
}

inline void install_board(gex94::Edition e) { board::install_earlier_default_board(board_edition(e)); }

}  // namespace apps94
