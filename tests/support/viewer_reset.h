#pragma once
// Puts the viewer, the library, its caches and the emulated boards back to
// their start, so that one process can run the viewer again; and a copy of
// the bundled examples to run it on.
#include <filesystem>
#include <string>
#include <vector>

#include "apps/soar/frame_effects.h"
#include "apps/soar/viewer_state.h"
#include "board/default_board.h"
#include "lib/core/display_2d.h"
#include "lib/core/node_registry.h"
#include "lib/load/cache/mcache.h"
#include "lib/load/cache/ocache.h"
#include "lib/load/cache/tcache.h"
#include "lib/load/files/file.h"
#include "lib/load/files/hcache.h"
#include "lib/load/older/gexcache.h"
#include "lib/load/older/gexfile.h"
#include "lib/load/startup/gex_init.h"
#include "support/twin_session.h"

namespace test_support {

// The bundled examples in a fresh directory, without what earlier runs there left.
inline void copy_examples(const std::string& to) {
    std::filesystem::copy(GEX_EXAMPLES, to, std::filesystem::copy_options::recursive);
    for (const auto& entry : std::filesystem::directory_iterator(to)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("dump") || name.starts_with("lastrun.") || name == "out.txt" || name == "soar.log")
            std::filesystem::remove(entry.path());
    }
}

inline void reset_viewer_and_library() {
    // The 2D lists of the overlay test are no nodes; they go while the link is up.
    soar::SceneEffects& fx = soar::scene_effects();
    for (gex2d_DISPLAY* list : fx.overlay) gex2d_DeleteDisplayList(list);
    gex2d_DeleteDisplayList(fx.rotate_me);
    std::vector<gex_node*> left = gex::registered_nodes();
    for (auto it = left.rbegin(); it != left.rend(); ++it) free_node(*it);
    QTV_device.reset();
    board::remove_default_boards();
    gex::load::reset_object_cache();
    gex::load::reset_material_cache();
    gex::load::reset_texmap_cache();
    gex::load::reset_handle_cache();
    gex::older::reset_caching();
    gex::load::reset_init();
    gex::load::reset_file_paths();
    gex::older::reset_file_paths();
    test_support::reset_library_state();
    soar::reset_viewer_state();
    soar::reset_scene_effects();
}

}  // namespace test_support
