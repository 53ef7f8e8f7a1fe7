#pragma once
// The board a viewer build finds behind its link adapter: the twin-model
// board in the build's image dialect and action list, so that it decodes what
// the build sends and answers read-pixel requests with each view's background.
#include <memory>

#include "board/default_board.h"
#include "board/twin_board.h"
#include "lib/core/build_profile.h"

namespace soar {

inline board::ImageDialect dialect_for(gex::Build b) {
    using gex::Build;
    switch (b) {
        case Build::soar: return board::ImageDialect::soar;
        case Build::soarb:
        case Build::soarc: return board::ImageDialect::soarb;
        case Build::soard:
        case Build::soare:
        case Build::soarf:
        case Build::soarh: return board::ImageDialect::soard;
        default: return board::ImageDialect::soarg;
    }
}

inline board::ActionList action_list_for(gex::Build b) {
    return gex::is_older(b) ? board::ActionList::older : board::ActionList::current;
}

inline board::EmulatedBoard::Factory twin_factory(gex::Build b) {
    return [b](board::LinkAdapter& adapter, board::ActionList list) {
        return std::make_unique<board::TwinBoard>(adapter, list, dialect_for(b));
    };
}

}  // namespace soar
