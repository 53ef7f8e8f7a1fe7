#pragma once
// One input of a reader's fuzz target: the bytes become a file, a session on
// the emulated board is opened in one of the reader's builds, the reader
// reads the file, and the caches and nodes it made are dropped again.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "lib/load/cache/mcache.h"
#include "lib/load/cache/ocache.h"
#include "lib/load/cache/tcache.h"
#include "lib/load/files/file.h"
#include "lib/load/files/hcache.h"
#include "lib/load/older/gexcache.h"
#include "lib/load/older/gexfile.h"
#include "support/board_session.h"
#include "support/temp_dir.h"

namespace fuzzing {

// With more than one build, the first byte chooses it and is not part of the file.
template <class Read>
void read_input(const std::uint8_t* data, std::size_t size, std::initializer_list<gex::Build> builds,
                const char* extension, Read read) {
    gex::Build build = *builds.begin();
    if (builds.size() > 1) {
        if (size == 0) return;
        build = builds.begin()[data[0] % builds.size()];
        ++data;
        --size;
    }
    static const test_support::temp_dir dir;
    const std::string path =
        dir.file(std::string("input") + extension, std::string(reinterpret_cast<const char*>(data), size));
    {
        test_support::TwinSession session(build);
        read(path.c_str());
        gex::load::reset_object_cache();
        gex::load::reset_texmap_cache();
        gex::load::reset_material_cache();
        gex::load::reset_handle_cache();
        gex::load::reset_file_paths();
        gex::older::reset_caching();
        gex::older::reset_file_paths();
    }
}

}  // namespace fuzzing
