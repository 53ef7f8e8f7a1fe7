/*
 * Starts the viewer's library and builds what it looks through: the configuration string becomes a
 * C word table, the library starts from it, and one or two views are set up over a zone. The
 * start-up profile of the current build decides which optional calls are made, whether there is an
 * eye rig and which projection window is used. Sizes, clip planes and the pipe count pass through
 * the shared viewer state, so they must be in place before initialize_eyes runs. The views go back
 * through the eye and rye pointers and the zone as the result.
 */
#include "startgex.h"

#include <cstdio>

#include "apps/soar/gex_args.h"
#include "apps/soar/startup_profile.h"
#include "apps/soar/viewer_state.h"
#include "lib/core/matrix.h"
#include "lib/core/library_queries.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/warn.h"
#include "lib/link/gex_host.h"
#include "lib/load/older/gexcache.h"
#include "lib/load/startup/gex_init.h"
#include "apps/soar/fatal.h"

namespace soar {

namespace {

// Looked up afresh on each call, so the build must be selected before anything here runs.
const StartupProfile& profile() { return startup_profile(gex::current_build()); }

unsigned id(const gex_node* node) { return node ? node->host_id : 0; }

// The projection window of the left (or only) eye and of the right eye.
struct Window {
    float x0, y0, x1, y1;
};

// The shifted windows stay 2 units wide and move 0.6 sideways: the left eye sees x from -1.6 to
// 0.4 (centre -0.6), the right eye -0.4 to 1.6 (centre 0.6). Aspect is height over width, so 832
// by 512 gives a half height of about 0.615.
Window window_of(bool stereo, bool right, float aspect) {
    switch (profile().projection) {
        case Projection::aspect: return {-1.0f, -aspect, 1.0f, aspect};
        case Projection::aspect_shifted:
            if (!stereo) return {-1.0f, -aspect, 1.0f, aspect};
            return right ? Window{-0.4f, -aspect, 1.6f, aspect} : Window{-1.6f, -aspect, 0.4f, aspect};
        case Projection::square_shifted:
            if (!stereo) return {-1.0f, -1.0f, 1.0f, 1.0f};
            return right ? Window{-0.4f, -1.0f, 1.6f, 1.0f} : Window{-1.6f, -1.0f, 0.4f, 1.0f};
        case Projection::square: return {-1.0f, -1.0f, 1.0f, 1.0f};
    }
    // Each enumerator returns inside the switch; only a value outside the enum gets here.
    return {-1.0f, -1.0f, 1.0f, 1.0f};
}

void set_fog(gex_VIEW* view, float fog_start) {
    if (!profile().ranged_fog) {
        gex_SetViewFog(view, 1, 0, 0, 0, 0, 0);
        return;
    }
    const float far_clip = viewer().far_clip;
    // Keeps the fog from ending before it starts. With the far plane at 12000, a start of 6000
    // ends at 12000, while a start of 13000 ends at 13256.
    const float fog_end = fog_start > far_clip ? fog_start + 256.0f : far_clip;
    gex_SetViewFog(view, 0, 0.5f, 0.5f, 0.6f, fog_start, fog_end);
}

// The settings both views share; the zone is shown in all views once the
// first one is on its DCS.
void set_up_view(gex_VIEW* view, gex_DCS* dcs, gex_ZONE* zone, int pipe_window, const Window& w, int pipe,
                 float fog_start) {
    const ViewerState& v = viewer();
    gex_SetViewDCS(view, dcs);
    if (zone) gex_SetZoneAllViewsOn(zone);
    gex_SetViewClipPlanes(view, v.near_clip, v.far_clip);
    gex_SetViewBackGround(view, background[0], background[1], background[2]);
    gex_SetPipeWindow(pipe_window, 0, 0, v.x_size, v.y_size);
    gex_SetViewProjection(view, w.x0, w.y0, w.x1, w.y1, eye_distance);
    gex_SetViewPipe(view, pipe);
    gex_AddViewToScene(view);
    set_fog(view, fog_start);
    gex_FLushView(view);
}

// Fills the word table with writable, null-terminated copies. Both vectors are emptied together
// because argv points into argv_copies, so pointers taken from an earlier table die here.
void keep_words(ViewerState& v, const std::vector<std::string>& words) {
    v.argv_copies.clear();
    v.argv.clear();
    for (const std::string& w : words) {
        auto copy = std::make_unique<char[]>(w.size() + 1);
        std::copy(w.begin(), w.end(), copy.get());
        copy[w.size()] = '\0';
        // The pointer stays good after the move below, which hands over the array's ownership
        // without relocating its characters.
        v.argv.push_back(copy.get());
        v.argv_copies.push_back(std::move(copy));
    }
    v.argv.push_back(nullptr);  // as a C word table ends
}

}  // namespace

gex_ZONE* initialize_all(const std::string& string, int stereo, gex_VIEW** eye, gex_VIEW** rye, float fog_start) {
    ViewerState& v = viewer();
    if (profile().warning_level_1) gex_SetWarningLevel(1);
    std::vector<std::string> words;
    const int count = explode_args(words, string, gex_arg_separator);
    keep_words(v, words);
    // Read before initialize_eyes, where a count of 2 turns stereo on even if the caller did not
    // ask for it.
    if (profile().eye_rig) v.total_pipes = get_pipes(string);
    gex_Init(count, v.argv.data());
    if (profile().init_caching) gex::older::gex_InitCaching();
    if (profile().gannet) gex_SetTextureModelGannet();
    return initialize_eyes(stereo, eye, rye, fog_start);
}

gex_ZONE* initialize_gex(const std::string* string, int stereo, gex_VIEW** eye, gex_VIEW** rye, float fog_start) {
    // The fatal call has to end the program, as the next line dereferences the string.
    if (!string) fatal("Cannot init gex, no gex_arg string\n");
    return initialize_all(*string, stereo, eye, rye, fog_start);
}

gex_ZONE* initialize_eyes(int stereo_request, gex_VIEW** eye, gex_VIEW** rye, float fog_start) {
    ViewerState& v = viewer();
    const StartupProfile& p = profile();
    const float aspect = static_cast<float>(v.y_size) / static_cast<float>(v.x_size);
    // Builds without an eye rig stay mono whatever the request or the pipe count says.
    const bool stereo = p.eye_rig && (stereo_request != 0 || v.total_pipes == 2);

    gex_DCS* head = nullptr;
    gex_DCS* left = gex_NewDCS();
    gex_DCS* right = nullptr;
    if (p.eye_rig) {
        // With a rig, the DCS made first becomes the head and the left eye gets a new one. Without
        // a rig, that first DCS carries the only view.
        head = left;
        left = gex_NewDCS();
        right = gex_NewDCS();
        // In mono both eye DCSs stay unshifted under the head. In stereo an offset of 0.2 puts the
        // eyes 0.4 apart.
        if (stereo) {
            gex_TranslateDCS(left, -p.eye_offset, 0, 0);
            gex_TranslateDCS(right, p.eye_offset, 0, 0);
        }
        gex_AddDCSToDCS(head, left);
        gex_AddDCSToDCS(head, right);
        if (p.trace_eyes)
            std::printf("initialize eyes eye root dcs 0x%x left 0x%x right 0x%x\n", id(head), id(left), id(right));
    }

    gex_ZONE* zone = gex_NewZone();
    if (p.zone_in_scene) gex_AddZoneToScene(zone);
    if (p.trace_first_view) std::printf("create 1st view\n");
    *eye = gex_NewView();
    if (!*eye) fatal("NULL eye\n");
    set_up_view(*eye, left, zone, 0, window_of(stereo, false, aspect), 0, fog_start);
    gex_FlushZone(zone);

    *rye = nullptr;
    // The second view passes no zone, because the first set_up_view call already turned it on for
    // all views. It draws in pipe window 1, on pipe 1 if there are two pipes and otherwise on pipe
    // 0 beside the first view.
    if (stereo) {
        if (p.trace_eyes) std::printf("create 2nd view\n");
        *rye = gex_NewView();
        if (!*rye) fatal("NULL rye\n");
        set_up_view(*rye, right, nullptr, 1, window_of(stereo, true, aspect), v.total_pipes == 2 ? 1 : 0, fog_start);
    }

    if (head) gex_FlushDCS(head);
    gex_FlushDCS(left);
    if (right) gex_FlushDCS(right);
    return zone;
}

// Starts from the identity, so a stereo offset held by this DCS is lost and repeated calls give
// the same pose.
void eyeStuff(gex_VIEW* view) {
    gex_DCS* dcs = gex_GetViewDCS(view);
    gex_IdMatrixDCS(dcs);
    gex_TranslateDCS(dcs, 1.275f, 0, 0);
    gex_RotateDCS(dcs, 180.0f, 1);
    gex_TranslateDCS(dcs, 0, 0, -48.0f);
    gex_FlushDCS(dcs);
}

// Scales of 10 and 0.1 cancel, as do the two opposite translations, so the eye should see the same
// picture through a deeper tree. The view must already have its DCS, which is hung below the last
// of the four.
void nested_view_test(gex_VIEW* eye) {
    std::printf("Hacking with view !!!\n");
    gex_DCS* chain[4];
    for (gex_DCS*& d : chain) d = gex_NewDCS();
    gex_ScaleDCS(chain[0], 10.0f, 10.0f, 10.0f);
    gex_ScaleDCS(chain[1], 0.1f, 0.1f, 0.1f);
    gex_TranslateDCS(chain[2], 600.0f, 12.0f, 1450.0f);
    gex_TranslateDCS(chain[3], -600.0f, -12.0f, -1450.0f);
    for (int i = 0; i < 3; ++i) gex_AddDCSToDCS(chain[i], chain[i + 1]);
    gex_AddDCSToDCS(chain[3], gex_GetViewDCS(eye));
    std::printf("Built 4 dcs nodes!!!\n");
    for (gex_DCS* d : chain) gex_FlushDCS(d);
    std::printf("Nested view 4 nodes deep!!!\n");
}

}  // namespace soar
