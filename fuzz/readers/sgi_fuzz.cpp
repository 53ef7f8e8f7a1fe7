// The SGI reader.
#include "lib/load/readers/sgiread.h"
#include "readers/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One build needs no choosing byte, so the input's first byte already belongs to the image.
    fuzzing::read_input(data, size, {gex::Build::soar}, ".rgb", [](const char* path) { gex_sgiRead(path); });
    return 0;
}
