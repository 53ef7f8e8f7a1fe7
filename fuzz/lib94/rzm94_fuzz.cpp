// The 1994 library's raw texel loader, in each edition.
#include "lib94/api/materials.h"
#include "lib94/reader/rzm_read.h"
#include "lib94/library94_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::read_input94(data, size, ".rzm",
                          [](const char* path, std::uint8_t) { gex94::load_rzm(gex94::gex_NewTexmap(), path); });
    return 0;
}
