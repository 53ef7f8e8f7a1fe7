// The texture-map reader, in soar and in the older form of soard.
#include "lib/load/readers/tqmread.h"
#include "readers/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::read_input(data, size, {gex::Build::soar, gex::Build::soard}, ".tqm",
                        [](const char* path) { gex_tqmRead(path); });
    return 0;
}
