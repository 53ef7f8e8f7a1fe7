// The material file reader, defining the items of one material file.
#include "lib/load/readers/bmfread.h"
#include "readers/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::read_input(data, size, {gex::Build::soar, gex::Build::soarb}, ".bmf", [](const char* path) {
        char name[] = "fuzz";
        gex_MATERIAL_FILE file{gex_material_file_type_file, name, 1, 0};
        gex_bmfRead(path, &file);
        // The items name the record: they go before it does.
        gex::load::reset_material_cache();
    });
    return 0;
}
