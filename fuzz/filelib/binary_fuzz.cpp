// The binary geometry reader: tags, nested blocks and every block reader.
#include "filelib/geometry_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::read_geometry("XQR-QUF2", data, size);
    return 0;
}
