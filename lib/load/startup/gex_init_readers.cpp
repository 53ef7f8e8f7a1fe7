// gex_Init with the library's own readers. Kept apart from the rest of the
// start-up so that programs and tests that bring their own readers link
// without these.
#include "lib/load/startup/gex_init.h"
#include "lib/load/startup/gex_readers.h"

int gex_Init(int count, char** words) {
    gex_library_readers readers;
    auto bind = [&](gex_reader_id id, gex_LOAD_FUNCTION f) { readers.loaders[static_cast<std::size_t>(id)] = f; };
    bind(gex_reader_id::bgf, gex_bgfRead);
    bind(gex_reader_id::q2f, gex_q2fRead);
    bind(gex_reader_id::bsl, gex_bslRead);
    bind(gex_reader_id::tqm, gex_tqmRead);
    bind(gex_reader_id::tga, gex_tgaRead);
    bind(gex_reader_id::sgi, gex_sgiRead);
    bind(gex_reader_id::glm, gex_glmRead);
    bind(gex_reader_id::bil, gex_bilRead);
    readers.bml = gex_bmlRead;
    readers.bmf = gex_bmfRead;
    return gex::load::init_library(count, words, readers);
}
