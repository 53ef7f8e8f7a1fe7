// The TGA reader.
#include "lib/load/readers/tgaread.h"
#include "readers/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The single build leaves the input whole, so a plain TGA image serves as a seed.
    fuzzing::read_input(data, size, {gex::Build::soar}, ".tga", [](const char* path) { gex_tgaRead(path); });
    return 0;
}
