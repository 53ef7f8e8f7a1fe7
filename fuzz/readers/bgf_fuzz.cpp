// The geometry file reader, in soar and in soarb.
#include "lib/load/readers/bgfread.h"
#include "readers/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::read_input(data, size, {gex::Build::soar, gex::Build::soarb}, ".bgf",
                        [](const char* path) { gex_bgfRead(path); });
    return 0;
}
