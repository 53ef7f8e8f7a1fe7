// Host throughput of data records into the emulated board, in the framed byte
// form and the FIFO form, for small and full records.
#include <benchmark/benchmark.h>

#include <vector>

#include "board/default_board.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/linkio.h"

namespace {

void records_into_board(benchmark::State& state, int mode) {
    board::EmulatedBoard station(0x150);
    station.board().start_running();
    station.board().set_keep_records(false);
    QTV_device = protocol_init("150");
    protocol_control(QTV_device.get(), mode);
    hyl::reset_session();

    const int size = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size), 0x5A);
    for (auto _ : state) {
        // Flush records: the board takes them without an answer.
        hyperloom_transmit(3, data.data(), size, 0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    QTV_device.reset();
}

void ByteForm(benchmark::State& state) { records_into_board(state, hyl::link_framed_byte); }
void FifoForm(benchmark::State& state) { records_into_board(state, hyl::link_framed_fifo); }

BENCHMARK(ByteForm)->Arg(64)->Arg(508)->Arg(1024);
BENCHMARK(FifoForm)->Arg(64)->Arg(508)->Arg(1024);

}  // namespace
