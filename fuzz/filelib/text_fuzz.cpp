// The text geometry reader: scanner, grammar and model building.
#include "filelib/geometry_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::read_geometry("XQR-WUM2", data, size);
    return 0;
}
