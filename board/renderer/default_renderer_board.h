#pragma once
// The renderer board that programs of the command interface find behind
// their link adapter: installing it makes the platform attach an adapter with
// a renderer board whenever the link opens a base port that nothing claims.
#include <memory>

#include "board/link_adapter.h"
#include "board/renderer/renderer_board.h"

namespace board::renderer {

// An adapter at a base port with a renderer board behind it.
class RendererStation {
public:
    explicit RendererStation(platform::Port base = 0x150);
    ~RendererStation();

    LinkAdapter& adapter() { return *adapter_; }
    RendererBoard& board() { return *board_; }

private:
    std::unique_ptr<LinkAdapter> adapter_;
    std::unique_ptr<RendererBoard> board_;
};

void install_default_renderer_board();
// The board the provider attached at `base`, or null.
RendererBoard* default_renderer_board(platform::Port base = 0x150);
// Removes the provider and the boards it attached.
void remove_default_renderer_boards();

}  // namespace board::renderer
