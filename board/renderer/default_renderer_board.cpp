#include "board/renderer/default_renderer_board.h"

#include <vector>

#include "platform/device_provider.h"

namespace board::renderer {
namespace {

// Never destroyed: programs end with exit() from anywhere, and the port bus
// must not outlive the claims of boards torn down after it.
std::vector<std::unique_ptr<RendererStation>>& attached() {
    static auto* stations = new std::vector<std::unique_ptr<RendererStation>>;
    return *stations;
}

}  // namespace

RendererStation::RendererStation(platform::Port base)
    : adapter_(std::make_unique<LinkAdapter>(base)), board_(std::make_unique<RendererBoard>(*adapter_)) {}

RendererStation::~RendererStation() {
    board_.reset();
    adapter_.reset();
}

void install_default_renderer_board() {
    platform::set_device_provider(
        [](platform::Port base) { attached().push_back(std::make_unique<RendererStation>(base)); });
}

RendererBoard* default_renderer_board(platform::Port base) {
    for (auto it = attached().rbegin(); it != attached().rend(); ++it)
        if ((*it)->adapter().base() == base) return &(*it)->board();
    return nullptr;
}

void remove_default_renderer_boards() {
    platform::set_device_provider({});
    attached().clear();
}

}  // namespace board::renderer
