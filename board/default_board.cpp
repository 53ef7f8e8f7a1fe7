/*
 * Attaches emulated boards on demand. install_default_board gives the platform a provider, which
 * builds an EmulatedBoard for the base port it is called with and keeps it in the list behind
 * attached(). default_board searches that list, and remove_default_boards withdraws the provider
 * before it destroys the boards.
 */
#include "board/default_board.h"

#include <vector>

#include "platform/device_provider.h"

namespace board {
namespace {

// Never destroyed: programs end with exit() from anywhere, and the port bus
// must not outlive the claims of boards torn down after it.
std::vector<std::unique_ptr<EmulatedBoard>>& attached() {
    static auto* boards = new std::vector<std::unique_ptr<EmulatedBoard>>;
    return *boards;
}

}  // namespace

EmulatedBoard::EmulatedBoard(platform::Port base, ActionList list)
    : adapter_(std::make_unique<LinkAdapter>(base)), board_(std::make_unique<HyperloomBoard>(*adapter_, list)) {}

EmulatedBoard::EmulatedBoard(platform::Port base, ActionList list, const Factory& make)
    : adapter_(std::make_unique<LinkAdapter>(base)), board_(make(*adapter_, list)) {}

EmulatedBoard::~EmulatedBoard() {
    // The board was built on the adapter, so it goes first.
    board_.reset();
    adapter_.reset();
}

void install_default_board(ActionList list, EmulatedBoard::Factory make) {
    platform::set_device_provider([list, make](platform::Port base) {
        attached().push_back(make ? std::make_unique<EmulatedBoard>(base, list, make)
                                  : std::make_unique<EmulatedBoard>(base, list));
    });
}

HyperloomBoard* default_board(platform::Port base) {
    // Searches from the newest, so the latest board wins if a base occurs twice.
    for (auto it = attached().rbegin(); it != attached().rend(); ++it)
        if ((*it)->adapter().base() == base) return &(*it)->board();
    return nullptr;
}

void remove_default_boards() {
    platform::set_device_provider({});
    attached().clear();
}

}  // namespace board
