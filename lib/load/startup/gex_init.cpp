/*
 * Starts the library once and binds its file readers. init_library brings up the host link, then
 * the scene, then the readers, and last clears the render properties. The gex_inited flag turns
 * repeated calls into a return of 0 until reset_init clears it.
 */
#include "lib/load/startup/gex_init.h"

#include <cstdio>

#include "lib/core/build_profile.h"
#include "lib/core/library_globals.h"
#include "lib/core/node_init.h"
#include "lib/core/properties.h"
#include "lib/core/warn.h"
#include "lib/link/boot.h"
#include "lib/load/older/gexfile.h"

std::int32_t gex_inited = 0;

namespace gex::load {

void register_readers(const gex_library_readers& readers) {
    const gex::Build build = gex::current_build();
    // These builds bind loaders one extension at a time, with `b.reader` as the index into the
    // loaders; the others pass the whole loader table.
    if (gex::is_d_to_k(build)) {
        const gex_build_readers& table = gex_readers_of(build);
        for (const gex_reader_binding& b : table.object)
            gex::older::gex_SetExtnGeoLoadFunc(b.extension, readers.loaders[static_cast<std::size_t>(b.reader)]);
        for (const gex_reader_binding& b : table.texmap)
            gex::older::gex_SetExtnTexLoadFunc(b.extension, readers.loaders[static_cast<std::size_t>(b.reader)]);
    } else {
        gex_RegisterFileReaders(readers.loaders);
    }
    gex_SetMaterialFileReaders(readers.bml, readers.bmf);
}

int init_library(int count, char** words, const gex_library_readers& readers) {
    gex_trace("gex_Init\n");
    if (gex_inited) return 0;
    // Set before the work, so a call made during start-up also returns 0.
    gex_inited = 1;
    if (gex::is_bc(gex::current_build())) {
        std::printf("gex_Init %d args which are\n", count);
        for (int i = 0; i < count && words; ++i) std::printf("  %s\n", words[i] ? words[i] : "(null)");
    }
    ghost_gex_init(count, words);
    gex_init_scene(&the_scene);
    register_readers(readers);
    gex_ClearRenderProperties();
    return 1;
}

// Undoes none of the start-up: the next init_library runs its steps again.
void reset_init() { gex_inited = 0; }

}  // namespace gex::load

void gex_Exit(int code) { gex_trace("gex_Exit code %d\n", code); }

void gex_Config() { gex_trace("gex_Config\n"); }
