#include "board/renderer/default_renderer_board.h"
#include "cmdif/tankrun/tankrun.h"

int main(int argc, char** argv) {
    // No renderer board exists any more: the emulated one answers at whatever
    // base port the link opens.
    board::renderer::install_default_renderer_board();
    return platform::run_console_program(argc, argv, tankrun::run);
}
