// The texture-slice reader.
#include "lib/load/readers/bslread.h"
#include "readers/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // With one build listed, read_input strips no byte: the whole input is the file.
    fuzzing::read_input(data, size, {gex::Build::soar}, ".bsl", [](const char* path) { gex_bslRead(path); });
    return 0;
}
