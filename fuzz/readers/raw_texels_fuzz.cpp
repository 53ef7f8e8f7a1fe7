// The raw texel readers of the older builds.
#include "lib/load/readers/glmread.h"
#include "readers/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::read_input(data, size, {gex::Build::soarb, gex::Build::soard}, ".rzm", [](const char* path) {
        gex_glmRead(path);
        gex_bilRead(path);
    });
    return 0;
}
