#pragma once
// One input of a fuzz target of the 1994 library: the first byte chooses the
// edition (and a reading mode for the reader), the rest becomes a file, the
// library is started on the emulated board of its dialect, `read` reads the
// file, and every node made is let go again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/default_board.h"
#include "board/earlier/earlier_board.h"
#include "lib94/files/file_paths.h"
#include "lib94/link/link94.h"
#include "lib94/link/remote_ops.h"
#include "lib94/matrix/matrix.h"
#include "lib94/names/name_table.h"
#include "lib94/nodes/edition.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_creation.h"
#include "lib94/state/library_queries.h"
#include "platform/clock.h"
#include "support/board_edition94.h"
#include "support/temp_dir.h"

namespace fuzzing {

// `read(path, choice)` gets the path of the file and the first byte.
template <class Read>
void read_input94(const std::uint8_t* data, std::size_t size, const char* extension, Read read) {
    if (size == 0) return;
    const std::uint8_t choice = data[0];
    const gex94::Edition edition = gex94::all_editions[choice % std::size(gex94::all_editions)];
    static const test_support::temp_dir dir;
    const std::string path =
        dir.file(std::string("input") + extension, std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    // The boot's waits for the clock to tick end at once.
    platform::SteppingClock clock;
    const platform::ScopedClock scoped_clock(clock);
    gex94::select_edition(edition);
    board::install_earlier_default_board(test_support::board_edition(edition));
    gex94::reset_library_state();
    gex94::reset_link();
    gex94::reset_local_serials();
    gex94::reset_file_paths();
    gex94::reset_angle_mode();
    if (gex94::gex_Init("gex") == 1) read(path.c_str(), choice);
    gex94::gex_ok_flag = 1;
    gex94::gex_ClearNameTable();
    gex94::reset_file_paths();
    gex94::release_all_nodes();
    board::remove_default_boards();
}

}  // namespace fuzzing
