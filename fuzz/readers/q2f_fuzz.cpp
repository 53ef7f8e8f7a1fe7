// The combined reader of soard to soark.
#include "lib/load/readers/gexq2frd.h"
#include "readers/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::read_input(data, size, {gex::Build::soard}, ".q2f", [](const char* path) { gex_q2fRead(path); });
    return 0;
}
