// The 1994 library's geometry file reader, in each edition and reading of
// the mesh connectivity.
#include "lib94/api/objects.h"
#include "lib94/reader/q2f_read.h"
#include "lib94/library94_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::read_input94(data, size, ".q2f", [](const char* path, std::uint8_t choice) {
        // The edition comes from the same byte by remainder, so the byte is divided by 3 before it
        // picks a reading. With three editions, bytes 0 to 8 reach each pairing once: 5 gives the
        // third edition and direct.
        constexpr gex94::ConnectivityReading readings[] = {gex94::ConnectivityReading::collected,
                                                           gex94::ConnectivityReading::direct,
                                                           gex94::ConnectivityReading::older_layout};
        gex94::select_connectivity_reading(readings[choice / 3 % 3]);
        gex94::gex_q2fRead(gex94::gex_NewObject(), path);
        // The selection outlives this call, so it is put back before the next input.
        gex94::select_connectivity_reading(gex94::ConnectivityReading::collected);
    });
    return 0;
}
