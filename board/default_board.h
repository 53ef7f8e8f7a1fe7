#pragma once
// The board that every program finds behind its link adapter: installing it
// makes the platform attach an emulated adapter wired to a current-library
// board whenever the link opens a base port that nothing claims.
#include <functional>
#include <memory>

#include "board/hyperloom_board.h"
#include "board/link_adapter.h"

namespace board {

// An adapter at a base port with a board behind it.
class EmulatedBoard {
public:
    explicit EmulatedBoard(platform::Port base = 0x150, ActionList list = ActionList::current);
    // A board of a derived kind (a twin model) built by `make` on the adapter.
    using Factory = std::function<std::unique_ptr<HyperloomBoard>(LinkAdapter&, ActionList)>;
    EmulatedBoard(platform::Port base, ActionList list, const Factory& make);
    ~EmulatedBoard();

    LinkAdapter& adapter() { return *adapter_; }
    HyperloomBoard& board() { return *board_; }

private:
    std::unique_ptr<LinkAdapter> adapter_;
    std::unique_ptr<HyperloomBoard> board_;
};

// Every base port opened by the link and claimed by nobody gets an
// EmulatedBoard with this action list (built by `make` when given). The boards
// live until remove_default_boards or the end of the program.
void install_default_board(ActionList list, EmulatedBoard::Factory make = {});

// The board that the provider attached at `base`, or null.
HyperloomBoard* default_board(platform::Port base = 0x150);

// Removes the provider and the boards it attached.
void remove_default_boards();

}  // namespace board
