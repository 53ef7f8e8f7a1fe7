/*
 * Runs a 1994 viewer from its build name to an endless frame loop. run_drift finds the build and
 * selects the matching library behaviour, main checks the arguments and the gexarg variable and
 * settles picture size and clip planes, and nain starts the library, loads the scene and draws.
 * The steps pass their results on through members, so the order matters: the view needs the size
 * and clip planes, and the scene loader needs the zone and the view.
 */
#include "apps94/drift/drift.h"

#include <cstdio>

#include "apps94/drift/startup94.h"
#include "lib94/api/scene_structure.h"
#include "lib94/files/file_paths.h"
#include "lib94/matrix/matrix.h"
#include "lib94/names/name_table.h"
#include "lib94/nodes/edition.h"
#include "lib94/reader/q2f_read.h"
#include "lib94/state/library_queries.h"
#include "platform/exit.h"

namespace drift {

using namespace gex94;

namespace {

// Shared by the usage message and the fatal start-up errors.
constexpr int fatal_status = 666;

[[noreturn]] void fatal(const char* message) {
    std::printf("%s", message);
    platform::program_exit(fatal_status);
}

// A file path of one directory and one extension.
gex_FILEPATH* file_path(const char* directory, const char* extension) {
    gex_FILEPATH* fp = gex_NewFilePath();
    gex_PATHITEM* pi = gex_NewPathItem();
    gex_EXTNITEM* ei = gex_NewExtnItem();
    gex_SetPathItemPath(pi, directory);
    gex_SetExtnItemExtn(ei, extension);
    gex_AddPathItemToFilePath(fp, pi);
    gex_AddExtnItemToFilePath(fp, ei);
    return fp;
}

}  // namespace

DriftViewer::DriftViewer(platform::ProgramContext& context, const DriftBuild& build)
    : context_(context), build_(build), camera_(build) {}

void DriftViewer::main() {
    // Without any arguments the build's name stands in. It is printed with %s, so the name's
    // characters must end in a null.
    progname_ = context_.argc() > 0 ? context_.argv()[0] : build_.name.data();
    if (context_.argc() < 2) {
        std::printf(build_.long_usage ? "usage %s: <scenefile>  [camera_spline_file]\n" : "usage %s: <scenefile>\n",
                    progname_);
        platform::program_exit(fatal_status);
    }
    gex_arg_ = context_.getenv("gexarg");
    if (!gex_arg_) fatal("failed to getenv gexarg\n");
    if (!screen_resolution(gex_arg_, &x_size_, &y_size_)) fatal("failed to understand video format\n");
    near_clip_ = 6.0f;
    far_clip_ = 12000.0f;
    // The scan gets pointers to the planes, so the defaults have to be stored first; they stand
    // wherever it writes nothing.
    if (build_.clip_prescan) prescan_clip(context_.argv()[1], &near_clip_, &far_clip_);
    nain();
}

gex_ZONE* DriftViewer::initialize_all(const char* string, int stereo, float fog_start) {
    gex_Init(string);
    // Both search paths are set before nain goes on to load the scene.
    gex_SetGeometryFilePath(file_path("..\\geometry", "q2f"));
    gex_SetTextureFilePath(file_path("..\\texture", "rzm"));
    return initialize_eyes(stereo, fog_start);
}

gex_ZONE* DriftViewer::initialize_eyes(int stereo, float fog_start) {
    // nain passes half the far distance, so with 12000 the fog runs from 6000 to 12000. The other
    // case keeps the end 256 past a start that lies beyond the far plane.
    const float fog_end = fog_start <= far_clip_ ? far_clip_ : fog_start + 256.0f;
    std::printf("initialize eyes\n");
    gex_ZONE* zone = gex_NewZone();
    std::printf("create 1st view\n");
    eye_ = gex_NewView();
    // Not fatal here: the caller gets a null zone and nain carries on, with the camera steps
    // leaving a null view alone.
    if (!eye_) {
        std::printf("NULL eye\n");
        return nullptr;
    }
    gex_SetZoneEnable(zone, 1);
    gex_AddZoneToScene(zone);
    gex_SetViewClipplanes(eye_, near_clip_, far_clip_);
    gex_SetViewBackGround(eye_, 0.4f, 0.6f, 0.9f);
    gex_SetViewFog(eye_, 0, 0.5f, 0.5f, 0.6f, fog_start, fog_end);
    gex_SetViewProjn(eye_, static_cast<float>(x_size_), static_cast<float>(y_size_), -1, -1, 1, 1,
                     build_.projection_scale);
    gex_AddViewToScene(eye_);
    // These programs never ask for the second view.
    (void)stereo;
    rye_ = nullptr;
    return zone;
}

void DriftViewer::scroll_textures() {
    // Builds without the full table use only its leading entries, so the order of scroll_table
    // matters.
    const std::size_t count = build_.full_scroll_table ? scroll_table.size() : short_scroll_count;
    for (std::size_t i = 0; i < count; ++i) {
        const ScrollRates& s = scroll_table[i];
        auto* texture = static_cast<gex_TEXTURE*>(gex_LookupTypedNode(gex94_type_texture, s.texture.data()));
        // The table may name textures that the loaded scene lacks. The lookup is by name, so this
        // has to run after the scene load.
        if (!texture) continue;
        texture->u0 = texture->v0 = 0;
        texture->rate_v = s.first;  // the first rate lives in the later word
        texture->rate_u = s.second;
        if (texture->flush) texture->flush(texture);
    }
}

void DriftViewer::camera_step() {
    switch (build_.camera) {
    case CameraKind::keys_or_spline:
        // A second argument after the scene file selects playback for the whole run; otherwise the
        // keys steer.
        if (context_.argc() > 2)
            camera_.camera_move(eye_, context_.argv()[2], build_.spline_step);
        else
            camera_.camera_move_kbd(eye_, "dontneed.one", 1.0f, 0.0057f);
        break;
    case CameraKind::look_at_spline: camera_.camera_move(eye_, raceview_spline, look_at_target, build_.spline_step); break;
    case CameraKind::keys_only: camera_.camera_move_kbd(eye_, "dontneed.one", 1.0f, 0.0057f); break;
    }
}

void DriftViewer::nain() {
    zone_ = initialize_all(gex_arg_, 0, far_clip_ * 0.5f);
    load_cheesy_scene(context_.argv()[1], build_, SceneTargets{zone_, eye_, rye_, &camera_}, scene_);
    scroll_textures();
    // The loop has no exit of its own; the program ends from within a call, as when Escape reaches
    // program_exit in the camera step. The camera is posed before the draw so that the picture
    // shows this frame's pose, while whatever execute changes can appear only in the next one.
    for (;;) {
        context_.frame_begins();
        camera_step();
        gex_DrawScene(1);
        execute(scene_.head);
    }
}

void DriftViewer::eyeStuff(gex_VIEW* view) {
    if (!view) return;
    // Starting from the identity makes the pose independent of what the matrix held before.
    gex_IdMatrix(view->matrix);
    gex_Translate(view->matrix, 1.275f, 0, 0);
    gex_Rotate(view->matrix, 180.0f, 1);
    gex_Translate(view->matrix, 0, 0, -48.0f);
    if (view->flush) view->flush(view);
}

void select_library_for(const DriftBuild& build) {
    select_edition(build.edition);
    select_connectivity_reading(connectivity_reading_of(build.name));
}

int run_drift(platform::ProgramContext& context, std::string_view build_name) {
    const DriftBuild* build = drift_build(build_name);
    if (!build) {
        // The name is printed with an explicit length because a string_view need not end in a
        // null.
        std::fprintf(stderr, "no viewer build named %.*s\n", static_cast<int>(build_name.size()), build_name.data());
        return 1;
    }
    // Selected before the viewer exists, so the library start and the scene load both run under
    // this build's choices.
    select_library_for(*build);
    // No return value follows, since main ends either in program_exit or in nain's endless loop.
    DriftViewer(context, *build).main();
}

}  // namespace drift
