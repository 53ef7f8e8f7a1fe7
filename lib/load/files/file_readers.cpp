/*
 * Walks the current build's object and texmap tables in order and registers the reader of each
 * extension; a failed registration clears the result but does not stop the rest.
 */
#include "file_readers.h"

int gex_RegisterFileReaders(const gex_reader_functions& functions) {
    gex::Build build = gex::current_build();
    if (gex::is_d_to_k(build)) return 0;
    const gex_build_readers& readers = gex_readers_of(build);
    int ok = 1;
    for (const gex_reader_binding& b : readers.object)
        ok &= gex_SetExtnObjectLoadFunc(b.extension, functions[static_cast<std::size_t>(b.reader)]);
    for (const gex_reader_binding& b : readers.texmap)
        ok &= gex_SetExtnTexmapLoadFunc(b.extension, functions[static_cast<std::size_t>(b.reader)]);
    return ok;
}
