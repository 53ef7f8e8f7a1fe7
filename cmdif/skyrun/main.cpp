#include "board/renderer/default_renderer_board.h"
#include "cmdif/skyrun/skyrun.h"

int main(int argc, char** argv) {
    // No renderer board exists any more: the emulated one answers at whatever
    // base port the link opens.
    board::renderer::install_default_renderer_board();
    return platform::run_console_program(argc, argv, skyrun::run);
}
