/*
 * Shows five aircraft flying in formation around a circle over hills, under a sky, with a camera
 * that follows the lead. run checks the arguments and boots the renderer, then build_scene creates
 * the objects and lights and repeats run_frames until the frame limit. Each frame moves the
 * aircraft first, the lead before the others, then the camera, then renders. That order matters
 * because the lead's step updates the circle position used by the other aircraft and the centre
 * and matrix used by the camera, all kept in Flight.
 */
#include "cmdif/skyrun/skyrun.h"

#include "cmdif/cmdif.h"
#include "cmdif/demo/demo_board.h"
#include "cmdif/demo/demo_records.h"
#include "cmdif/demo/view_matrices.h"
#include "cmdif/demo/demo_spline.h"
#include "platform/exit.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace skyrun {
namespace {

using namespace cmdif;

constexpr int aircraft_count = 5;
constexpr float circle_radius = 26000.0f;
// One full circle takes about 2769 frames (360 / 0.13).
constexpr float circle_rate = 0.13f;  // degrees per frame
constexpr float two_pi = 6.2831853f;

struct AircraftSlot {
    // Points into the ring held by Flight::planes, which must therefore live as long as the slots
    // are in use.
    cntl_point* knot = nullptr;
    float t = 0;
    float formation[16];
};

// What the flight keeps from frame to frame.
struct Flight {
    explicit Flight(platform::ProgramContext& c) : context(c) {}
    platform::ProgramContext& context;
    demo::Records records;
    float s = 0.1f;
    std::unique_ptr<SplineRing> planes;
    std::array<AircraftSlot, aircraft_count> slots{};
    bool slots_built = false;
    float phase = 0;  // degrees
    float circle_x = 0, circle_z = 0;
    // Where the camera looks: the lead's place on the circle without its spline motion, so the
    // view does not shake with the lead's own movements.
    float centre[3] = {0, 0, 0};
    demo::SplinePath camera;
    bool camera_started = false;
};

// Without a readable spline file a path stays at its origin pose: the
// aircraft still circle in formation and the camera still follows the lead.
demo::Pose pose_of(cntl_point* knot, float t) { return knot != nullptr ? demo::evaluate(*knot, t) : demo::Pose{}; }

// Runs once, from the first fly_planes call. That call is for aircraft 0, so t0 is 0.007 for all
// slots and the t0 of later calls is ignored. All slots start at the same knot, but slots 1 to 4
// begin at t = 0.007, 0.014, 0.021 and 0.028.
void build_slots(Flight& flight, float t0) {
    flight.planes = demo::read_spline_file("planes.spl");
    cntl_point* first = flight.planes ? flight.planes->first() : nullptr;
    for (int slot = 0; slot < aircraft_count; ++slot) {
        AircraftSlot& a = flight.slots[slot];
        a.knot = first;
        matIdentity(a.formation);
        if (slot == 0) {
            a.t = t0;
            continue;
        }
        a.t = static_cast<float>(slot) * t0;
        // Quarter turns put the four wingmen around the lead: slot 1 at z = 11.7, slot 2 at x =
        // -10.3, slot 3 at z = -11.7 and slot 4 at x = 10.3, apart from rounding.
        const float w = static_cast<float>(slot) * two_pi * 0.25f;
        matTranslate(a.formation, 10.3f * std::cos(w), 0, 11.7f * std::sin(w), 1);
    }
    flight.slots_built = true;
}

// The formation's circle around the origin, applied after the aircraft's own
// placement.
void circle_after(const Flight& flight, float* m) {
    matRotate(m, 180.0f - flight.phase, 1, 1);
    matTranslate(m, flight.circle_x, 0, flight.circle_z, 1);
    matScale(m, 6, 6, 6, 1);
}

// Places aircraft k for this frame. It must run for k = 0 first, since that call moves the circle
// for the whole formation.
void fly_planes(Flight& flight, QOBinstance* instance, int k, float dt, float t0) {
    if (!flight.slots_built) build_slots(flight, t0);
    AircraftSlot& slot = flight.slots[k];
    // The pose is taken before the walk, so the first frame shows the slot's starting t;
    // walk_spline then updates t in place and returns the knot to continue from.
    const demo::Pose p = pose_of(slot.knot, slot.t);
    if (slot.knot != nullptr) slot.knot = walk_spline(slot.knot, &slot.t, dt);

    float m[16];
    matIdentity(m);
    matScale(m, flight.s, flight.s, flight.s, 1);
    matTranslate(m, p.x, p.y, p.z, 1);
    matRotate(m, p.az, 2, 1);
    matRotate(m, p.ax, 0, 1);
    matRotate(m, p.ay, 1, 1);
    matConcat(m, m, slot.formation, 1);
    if (k == 0) {
        const float radians = flight.phase * (3.14159265f / 180.0f);
        flight.circle_x = circle_radius * std::cos(radians);
        flight.circle_z = circle_radius * std::sin(radians);
        // Phase advances before circle_after reads it, so the heading is one step ahead of the
        // position: the first frame has the circle at x = 26000, z = 0 and a turn of 180 - 0.13 =
        // 179.87 degrees. Every aircraft in the frame uses the same pair.
        flight.phase += circle_rate;
    }
    circle_after(flight, m);
    if (k == 0) {
        // Repeats the lead's placement with the spline pose left out; elements 12 to 14 of the
        // result hold its translation.
        float c[16];
        matIdentity(c);
        matScale(c, flight.s, flight.s, flight.s, 1);
        matConcat(c, c, flight.slots[0].formation, 1);
        circle_after(flight, c);
        std::memcpy(flight.centre, c + 12, sizeof flight.centre);
    }
    // A missing instance is skipped only here, so the circle and the splines keep moving even when
    // the lead could not be created.
    if (instance != nullptr) std::memcpy(instance->matrix, m, sizeof m);
}

void fly_camera(Flight& flight, QOBview* view, const QOBinstance* lead, float dt) {
    demo::SplinePath& path = flight.camera;
    if (!flight.camera_started) {
        path.ring = demo::read_spline_file("camera.spl");
        path.knot = path.ring ? path.ring->first() : nullptr;
        path.t = 0;
        // Set even when the file could not be read, so the read is tried once and not on every
        // frame.
        flight.camera_started = true;
    }
    const demo::Pose p = pose_of(path.knot, path.t);
    if (path.knot != nullptr) path.knot = walk_spline(path.knot, &path.t, dt);
    if (view == nullptr) return;
    float eye[3] = {p.x, p.y, p.z};
    // The spline gives an offset from the lead, whose matrix fly_planes has already updated for
    // this frame. Without a lead the offset is used as the eye position itself.
    if (lead != nullptr)
        for (int i = 0; i < 3; ++i) eye[i] += lead->matrix[12 + i];
    std::memcpy(view->matrix + 12, eye, sizeof eye);
    demo::look_at(view, eye, flight.centre, p.az);
    QOBwriteViewMatrix(view);
}

// One pass of the frame loop; false once the frame limit is reached.
bool run_frames(Flight& flight, const std::array<QOBinstance*, aircraft_count>& aircraft, const demo::Eyes& eyes,
                int first, int end) {
    if (eyes.view2 != nullptr) {
        demo::eyeStuff(eyes.view1, 0);
        demo::eyeStuff(eyes.view2, 1);
    } else {
        demo::eyeStuff(eyes.view1, -1);
    }
    for (int frame = first; frame < end; ++frame) {
        if (demo::frame_limit_reached(flight.context)) return false;
        flight.context.frame_begins();
        for (int k = 0; k < aircraft_count; ++k) {
            // The step along the spline grows with k, from 0.034 for the lead to about 0.044 for
            // aircraft 4, so their movements drift apart over time.
            fly_planes(flight, aircraft[k], k, 0.034f + k / 392.0f, 0.007f + k / 283.0f);
            if (aircraft[k] != nullptr) QOBwriteMatrix(aircraft[k]);
        }
        fly_camera(flight, eyes.view1, aircraft[0], 0.02f);
        QOBrenderScene();
    }
    return true;
}

// Fills in the host record only; the caller still has to send it with QOBwriteInstance. Returns
// null when no instance could be created, and callers skip that object.
QOBinstance* show(Flight& flight, std::int32_t object) {
    QOBinstance* instance = flight.records.keep(QOBcreateInstance());
    if (instance == nullptr) return nullptr;
    instance->on = 1;
    instance->object = object;
    return instance;
}

QOBlight* make_light(Flight& flight, std::int32_t type, float r, float g, float b, float x, float y, float z) {
    QOBlight* light = flight.records.keep(QOBcreateLight());
    if (light == nullptr) return nullptr;
    QOBinitLight(light, type, r, g, b, x, y, z);
    QOBwriteLight(light);
    return light;
}

int build_scene(Flight& flight, const demo::Display& display) {
    const platform::Environment& env = flight.context.env();
    const TexturePathFunction texture_names = [&env](const char* name) {
        return demo::makeTexName(env, name, demo::TextureExtension::append_rzm);
    };
    auto load = [&](const char* name) { return QOBloadObject(demo::makeWumName(env, name).c_str(), texture_names); };

    flight.s = 0.1f;
    const demo::Eyes eyes = demo::initialize_all(display, 0, -1);
    flight.records.keep(eyes.view1);
    flight.records.keep(eyes.view2);
    const float s = flight.s = demo::scan_scale(flight.context.argv()[1], 0.1f);
    QOBfog(1, 15000.0f, 26244.0f, 0.4f, 0.5f, 0.6f);
    demo::load_flames(env, texture_names("allovem.rzm"), texture_names);

    std::printf("Making hills\n");
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            char name[16];
            // Both digits are even, from terr00 to terr88; i = 1 and j = 3 give terr26.q2f. All 25
            // tiles get the same transform below, so any spread between them comes from the models
            // themselves.
            std::snprintf(name, sizeof name, "terr%1d%1d.q2f", 2 * i, 2 * j);
            QOBinstance* tile = show(flight, load(name));
            if (tile == nullptr) continue;
            QOBwriteInstance(tile);
            matScale(tile->matrix, 10 * s, 0.41f * s, 10 * s, 1);
            matTranslate(tile->matrix, 10, -14 * s, 10, 1);
            QOBwriteMatrix(tile);
        }
    }
    std::printf("Made hills\n");

    std::printf("Making sky\n");
    if (QOBinstance* sky = show(flight, load("mtl_frig.w2m")); sky != nullptr) {
        matScalePair(sky->matrix, sky->inverse, 50 * s, 50 * s, 50 * s);
        matTranslatePair(sky->matrix, sky->inverse, 0, 8 * s, 0);
        QOBwriteInstance(sky);
    }

    const std::int32_t f15 = load("F15.w2m");
    const std::int32_t f16 = load("F16.w2m");
    std::array<QOBinstance*, aircraft_count> aircraft{};
    for (int k = 0; k < aircraft_count; ++k) {
        // Aircraft 0, 2 and 4 share the F15 object and 1 and 3 the F16, each model being loaded
        // once.
        aircraft[k] = show(flight, k % 2 ? f16 : f15);
        if (aircraft[k] == nullptr) continue;
        matIdentityPair(aircraft[k]->matrix, aircraft[k]->inverse);
        QOBwriteInstance(aircraft[k]);
    }

    make_light(flight, 0, 0.99f, 0.99f, 0.79f, 0, 1, 0);
    make_light(flight, 2, 0.2f, 0.3f, 0.4f, 0, 0, 0);
    QOBsetBackGND(0.2f, 0.3f, 0.6f);

    // Each pass runs up to 1000 frames and then sets up the eyes again. Flight keeps the phase and
    // spline positions, so the motion carries on across passes.
    while (run_frames(flight, aircraft, eyes, 0, 1000)) {
    }
    return 0;
}

}  // namespace

int run(platform::ProgramContext& context) {
    // At least two arguments are required, which also guarantees that argv[1] exists when
    // build_scene reads the scale from it.
    if (context.argc() < 3) {
        std::printf("usage %s: <scale> <w2mfile>\n", context.argv()[0]);
        platform::program_exit(666);
    }
    demo::store_program_name(context.argv()[0]);
    const platform::Environment& env = context.env();
    const demo::Display display = demo::read_display(env, 0x3201, 26214.4f);
    demo::boot_renderer(env, 0x150);
    Flight flight(context);
    return build_scene(flight, display);
}

}  // namespace skyrun
