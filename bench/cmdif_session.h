#pragma once
// A renderer board at 0x150 as if booted, and the command interface running
// on it, for the benchmarks of the command interface.
#include <memory>

#include "board/renderer/default_renderer_board.h"
#include "cmdif/cmdif.h"

namespace bench_support {

class CmdifSession {
public:
    CmdifSession() {
        cmdif::reset_command_interface();
        station_.board().start_running();
        station_.board().set_keep_messages(false);
        cmdif::message_buffer = std::make_unique<std::uint8_t[]>(cmdif::message_buffer_size);
        cmdif::boot_buffer = std::make_unique<std::uint8_t[]>(cmdif::boot_buffer_size);
        cmdif::initPorts(0x150);
        cmdif::link_alive = 1;
    }
    ~CmdifSession() { cmdif::reset_command_interface(); }
    CmdifSession(const CmdifSession&) = delete;
    CmdifSession& operator=(const CmdifSession&) = delete;

private:
    board::renderer::RendererStation station_{0x150};
};

}  // namespace bench_support
