/*
 * Moves a viewer's camera one frame at a time, flown by hand or along a spline path, and picks
 * points in the scene to start effects there. Both modes keep their state in viewer().camera and
 * finish by rebuilding the matrix of one DCS: the flight adds up rates that keys and mouse change,
 * the playback evaluates cubics at a cursor. The flight also records poses and effects, which
 * dump_friggy_output writes out; read_fraggy loads the effects for the playback to fire again.
 * Recording and replay share the event buffer and its cursor.
 */
#include "camera.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "apps/soar/camera_keys.h"
#include "apps/soar/frame_dump.h"
#include "apps/soar/screen_door.h"
#include "apps/soar/viewer_state.h"
#include "lib/core/gex_qtv.h"
#include "lib/core/library_queries.h"
#include "lib/core/matrix.h"
#include "lib/core/node_registry.h"
#include "lib/core/properties.h"
#include "lib/link/gex_host.h"
#include "lib/link/ghost_requests.h"
#include "platform/c_file.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace soar {

namespace {

CameraState& cam() { return viewer().camera; }
CameraKeys keys() { return camera_keys(gex::current_build()); }

std::uint32_t id_of(const gex_node* node) { return node ? node->host_id : 0; }

void set_translation(gex_MATRIX m, float x, float y, float z) {
    identity(m);
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
}

void stop_turning(CameraState& c) { c.pitch_velocity = c.yaw_velocity = c.roll_velocity = 0; }

void stop_all(CameraState& c) {
    c.x_velocity = c.y_velocity = c.z_velocity = 0;
    stop_turning(c);
}

// Key 1 of soar: the yaw to the nearest multiple of 90 (a remainder of
// exactly one half stays).
float round_to_quarter(float yaw) {
    // For yaw 140, q is 1.56 and k starts at 1; the rest of 0.56 takes it to 2, giving 180. By the
    // same steps -140 ends at -180, and 135 gives 90.
    const float q = yaw / 90.0f;
    float k = std::trunc(q);
    if (std::fabs(q - k) > 0.5f) k += q < 0 ? -1.0f : 1.0f;
    return 90.0f * k;
}

void toggle_random_table() {
    CameraState& c = cam();
    c.random_state = !c.random_state;
    gex_RandomTable(c.random_state ? screen_door_table(gex::current_build()).data() : nullptr);
}

// The keys both steps share: r, the dumps and the render toggles. False
// when the key is none of them (or the build lacks it).
bool render_key(int key, gex_VIEW* view, const CameraKeys& k, bool playback) {
    const bool dumps = playback ? k.playback_dumps : k.dumps;
    const bool toggles = !playback || k.playback_render_keys;
    switch (key) {
    case 'r': toggle_random_table(); return true;
    case 'f':
    case 'F':
        if (!dumps) return false;
        dump_frame_buffer(view, viewer().x_size, viewer().y_size, key == 'F');
        return true;
    case 'w':
        if (!toggles || !k.wireframe) return false;
        toggle_wireframe();
        return true;
    case platform::key::ctrl_v:
        if (!toggles || !k.halcyon) return false;
        toggle_halcyon();
        return true;
    case 'k':
        if (!toggles || !k.free_memory) return false;
        std::printf("Free memory %d\n", gex_FreeMemory());
        return true;
    default: return false;
    }
}

// The DCS to move, fatal when the view has none.
gex_DCS* moved_dcs(gex_VIEW* view) {
    gex_DCS* head = camera_dcs(view);
    if (!head) {
        std::printf("camera view 0x%x has no DCS to move\n", id_of(view));
        platform::program_exit(666);
    }
    return head;
}

// Step 5 of the interactive frame; gives the pick key a button asks for, or 0.
int read_mouse(CameraState& c) {
    std::int32_t x = 0, y = 0, buttons = 0;
    if (!mouseState(&x, &y, &buttons)) return 0;
    // Whole steps of 8 mouse units.
    c.yaw_velocity = static_cast<float>(c.yaw_velocity - ((x >> 3) - (c.mouse_x >> 3)) / 12.0);
    // Both readings are shifted before they are subtracted, so slow movement is not lost: y going
    // from 15 to 16 counts as one step (2 - 1) and adds 1/6 to the rate, while 8 to 15 adds
    // nothing. The mouse changes the turning rate, not the angle, so the turn goes on after the
    // mouse stops.
    c.pitch_velocity = static_cast<float>(c.pitch_velocity + ((y >> 3) - (c.mouse_y >> 3)) / 6.0);
    int pick = 0;
    // Only a change of the button state picks, so a held button fires once. The left button's bit
    // wins when both are down.
    if (buttons != c.mouse_buttons && buttons != 0) pick = (buttons & 1) ? '@' : '#';
    c.mouse_x = x;
    c.mouse_y = y;
    c.mouse_buttons = buttons;
    return pick;
}

void reset_recording(CameraState& c) {
    // A count of 0 makes the next record_pose store a pose at once. The buffers keep their old
    // contents; the indexes alone say what is valid.
    c.friggy_count = 0;
    c.friggy_ix = 0;
    c.frag_count = 0;
    c.frag = 0;
    c.fraggy_ix = 0;
    c.spline_time = 0;
    c.fraggy_full_noticed = false;
}

// One key of the interactive step. Gives the pick key it asks for, or 0.
int interactive_key(int key, gex_VIEW* view, float& t_ev) {
    CameraState& c = cam();
    const CameraKeys k = keys();
    // An arrow key arrives as a 0 byte and then a scan code, read in separate frames. This test
    // comes first so that the scan code is not taken for a letter: H, P, M and K are up, down,
    // right and left.
    if (c.extended_key) {
        c.extended_key = false;
        switch (key) {
        case 'H': c.y_velocity += c.dspeed; break;
        case 'P': c.y_velocity -= c.dspeed; break;
        case 'M': c.x_velocity += c.dspeed; break;
        case 'K': c.x_velocity -= c.dspeed; break;
        default: break;
        }
        return 0;
    }
    if (render_key(key, view, k, false)) return 0;
    switch (key) {
    case platform::key::extended: c.extended_key = true; break;
    // Each press adds to a rate that lasts until another key undoes it: two presses of 5 at dspeed
    // 0.3 move the camera 0.6 units a frame.
    case '5': c.z_velocity += c.dspeed; break;
    case '0': c.z_velocity -= c.dspeed; break;
    case '4': c.yaw_velocity += c.dspin; break;
    case '6': c.yaw_velocity -= c.dspin; break;
    case '2': c.pitch_velocity += c.dspin; break;
    case '8': c.pitch_velocity -= c.dspin; break;
    case '7': c.roll_velocity += c.dspin; break;
    case '9': c.roll_velocity -= c.dspin; break;
    case ' ': stop_all(c); break;
    case '*': stop_turning(c); break;
    case '-': c.pitch = c.yaw = c.roll = 0; break;
    case '1':
        if (k.level == LevelKeys::round_yaw) {
            c.pitch = c.roll = 0;
            c.yaw = round_to_quarter(c.yaw);
            stop_turning(c);
        } else if (k.level == LevelKeys::set_angles) {
            c.pitch = c.yaw = c.roll = 0;
            stop_turning(c);
        }
        break;
    case '3':
        if (k.level == LevelKeys::round_yaw) {
            // Adding and subtracting by turns keeps yaw from growing: 30, 210, 30.
            c.yaw += c.turned_round ? -180.0f : 180.0f;
            c.turned_round = !c.turned_round;
        } else if (k.level == LevelKeys::set_angles) {
            c.pitch = 0;
            c.yaw = 180.0f;
            c.roll = 0;
            stop_turning(c);
        }
        break;
    case platform::key::enter: full_reset_kbd(); break;
    case 's': set_start_position_kbd(c.px, c.py, c.pz, c.pitch, c.yaw, c.roll); break;
    case 'p':
        std::printf("current position:\n");
        report_position_kbd(c.px, c.py, c.pz, c.pitch, c.yaw, c.roll);
        break;
    case '!':
        std::printf("dump friggy output\n");
        dump_friggy_output();
        break;
    case '|':
        std::printf("RESET friggy output\n");
        reset_recording(c);
        t_ev = 0;
        break;
    case '?':
        std::printf("sect time %d dcs 0x%x inst 0x%x\n", __sect_time, id_of(viewer().sect_dcs),
                    id_of(viewer().sect_inst));
        break;
    case platform::key::escape: platform::program_exit(0);
    default: {
        // The pick keys (the button codes are the mouse's alone).
        const std::int32_t code = effect_code(key);
        // A typed @ or # gives 258 or 772 and is dropped here. The key itself goes back, not its
        // code, as bang maps it again.
        if (code >= 1 && code <= 9) return key;
        break;
    }
    }
    return 0;
}

// Step 4: one pose every 100 frames, the first in the first frame.
void record_pose(CameraState& c) {
    if (c.friggy_count == 0) {
        // Past the last kept pose, poses land in a slot that is never written out.
        const std::size_t slot = std::min<std::size_t>(static_cast<std::size_t>(c.friggy_ix), friggy_capacity - 1);
        c.friggy[slot] = {c.px, c.py, c.pz, c.roll, c.pitch, c.yaw};
        c.spline_time = 0;
        // The index stops at 255, so dump_friggy_output writes at most the poses in slots 0 to
        // 254.
        if (c.friggy_ix < static_cast<std::int32_t>(friggy_capacity) - 1) ++c.friggy_ix;
    }
    if (++c.friggy_count == 100) c.friggy_count = 0;
}

// Step 8: the rates move the angles and the speeds, along the camera's own
// axes, the position.
void fly(CameraState& c, gex_DCS* head) {
    // z is negated because the camera looks along its own negative z axis: a positive z speed
    // flies forward. The last 0 marks a direction, which a translation would not shift.
    const float v[4] = {c.x_velocity, c.y_velocity, -c.z_velocity, 0.0f};
    c.roll += c.roll_velocity;
    c.pitch += c.pitch_velocity;
    c.yaw += c.yaw_velocity;
    float (*m)[4] = head->matrix;
    // The matrix is rebuilt from the angles in each frame: roll, then pitch, then yaw. It holds
    // rotation alone while the speeds go through it; the new position is put in only afterwards.
    identity(m);
    gex_Rotate(m, c.roll, 2);
    gex_Rotate(m, c.pitch, 0);
    gex_Rotate(m, c.yaw, 1);
    float moved[4];
    _xformpoint(moved, v, m);
    c.px += moved[0];
    c.py += moved[1];
    c.pz += moved[2];
    gex_Translate(m, c.px, c.py, c.pz);
    gex_FlushDCS(head);
}

// Step 4 of the playback: the event at the cursor fires on the interval it
// was recorded in.
void replay_event(CameraState& c) {
    if (c.fraggy.empty() || c.fraggy_ix <= 0 || !c.path) return;
    // -1 cannot match replay_pass, which starts at 0 and only rises, so no event is held back
    // before it has fired once.
    if (c.fired_on_pass.size() != c.fraggy.size()) c.fired_on_pass.assign(c.fraggy.size(), -1);
    fraggy_location& ev = c.fraggy[c.frag];
    const std::int32_t knots = static_cast<std::int32_t>(c.path->size());
    // On a ring of 5 knots, 7 becomes 2 and -1 becomes 4. The result is written back into the
    // event.
    if (ev.knot >= knots) ev.knot %= knots;
    if (ev.knot < 0) ev.knot = knots - 1;
    // The knot two places past the cursor names the current interval. Only the event under frag is
    // tested, so events fire in file order, at most one a frame, and a later one waits for those
    // before it.
    if (ev.knot != c.camerahead->next->next->knot_id || !(ev.t < c.camera_t)) return;
    // After the last event the replay starts over at the first; that one
    // waits for the next pass if it fired on this one already.
    std::int64_t& fired_on = c.fired_on_pass[c.frag];
    if (fired_on == c.replay_pass) return;
    fired_on = c.replay_pass;
    set_translation(c.id_matrix, ev.x, ev.y, ev.z);
    KERBLAMM(ev.code, nullptr, c.id_matrix);
    ++c.frag;
    ++c.frag_count;
    if (c.frag_count >= c.fraggy_ix) {
        c.frag = 0;
        c.frag_count = 0;
    }
}

}  // namespace

gex_DCS* camera_dcs(gex_VIEW* view) {
    // The parent may be null too; moved_dcs turns each of these cases into a fatal exit.
    if (!view || !view->dcs) return nullptr;
    return keys().own_view_dcs ? view->dcs : view->dcs->parent;
}

std::int32_t effect_code(int key) {
    switch (key) {
    case 'z': return 1;
    case 'x': return 2;
    case 'c': return 3;
    case 'v': return 4;
    case 'b': return 5;
    case 'n': return 6;
    case 'm': return 7;
    case ',': return 8;
    case '.': return 9;
    case '@': return left_button_code;
    case '#': return other_button_code;
    default: return 0;
    }
}

void camera_move_kbd(gex_VIEW* view, const char*, const char*, float) {
    CameraState& c = cam();
    if (!c.kbd_inited) {
        c.friggy.assign(friggy_capacity, {});
        c.fraggy.assign(fraggy_capacity, {});
        c.frag = 0;
        c.frag_count = 0;
        c.spline_time = 0;
        full_reset_kbd();
        // Takes the mouse's present place as the base; otherwise the first read_mouse would turn
        // its distance from 0 into a jump of the turning rates.
        mouseState(&c.mouse_x, &c.mouse_y, &c.mouse_buttons);
        c.kbd_inited = true;
    }
    gex_DCS* head = moved_dcs(view);

    // Taken before record_pose, which sets the clock to 0 on a pose frame: an event in that frame
    // still belongs to the interval that ends, at 99 x 0.0099 - 0.0001 = 0.98. The small offset
    // puts an event at the start of an interval at -0.0001, so that the replay's ev.t < camera_t
    // holds at camera_t 0.
    float t_ev = static_cast<float>(c.spline_time - 0.0001);
    const std::int32_t knot_ev = c.friggy_ix + 1;
    c.spline_time = static_cast<float>(c.spline_time + 0.0099);
    record_pose(c);

    // One pick a frame: a pick key wins over a button pressed in the same frame.
    int pick = read_mouse(c);
    if (platform::key_ready()) {
        if (const int key_pick = interactive_key(platform::read_key(), view, t_ev)) pick = key_pick;
    }
    if (pick) {
        // scenesect leaves the hit point in id_matrix and bang reads it from there, so nothing may
        // overwrite it in between. The pick is made before fly applies this frame's movement.
        if (gex_DCS* hit = scenesect(c.id_matrix, view)) bang(hit, pick, c.id_matrix, knot_ev, t_ev);
    }
    fly(c, head);
}

void camera_move(gex_VIEW* view, const char* spline_file, const char* event_file, float dt) {
    CameraState& c = cam();
    const CameraKeys k = keys();
    if (platform::key_ready()) {
        const int key = platform::read_key();
        if (key == platform::key::escape && k.playback_escape) platform::program_exit(0);
        render_key(key, view, k, true);
    }
    if (!c.camera_inited) {
        c.path = init_splines(spline_file);
        // Without a ring there is no path to fly.
        if (!c.path) platform::program_exit(666);
        c.camerahead = c.path->first();
        c.camera_t = 0;
        if (event_file) read_fraggy(event_file);
        c.camera_inited = true;
    }
    gex_DCS* head = moved_dcs(view);
    // Runs before the cursor moves, so events are tested against the same knot and t as the pose
    // set below.
    replay_event(c);

    const cntl_point* knot = c.camerahead;
    const float x = eval(knot->x_pos_cubic, c.camera_t), y = eval(knot->y_pos_cubic, c.camera_t),
                z = eval(knot->z_pos_cubic, c.camera_t);
    const float ax = eval(knot->x_rot_cubic, c.camera_t), ay = eval(knot->y_rot_cubic, c.camera_t),
                az = eval(knot->z_rot_cubic, c.camera_t);
    const float t_before = c.camera_t;
    c.camerahead = walk_spline(c.camerahead, &c.camera_t, dt);
    // A step that crosses a knot begins a new pass (on a ring of one knot,
    // the knot stays and t goes round).
    if (c.camerahead != knot || std::fabs(dt) >= 1.0f || (dt > 0 ? c.camera_t < t_before : c.camera_t > t_before))
        ++c.replay_pass;

    float (*m)[4] = head->matrix;
    identity(m);
    gex_Rotate(m, az, 2);
    gex_Rotate(m, ax, 0);
    gex_Rotate(m, ay, 1);
    gex_Translate(m, x, y, z);
    gex_FlushDCS(head);
}

void report_position_kbd(float x, float y, float z, float pitch, float yaw, float roll) {
    std::printf("       x         y         z       pitch      yaw       roll\n");
    std::printf("  %8.2f  %8.2f  %8.2f  %8.2f  %8.2f  %8.2f\n", x, y, z, pitch, yaw, roll);
}

void set_start_position_kbd(float x, float y, float z, float pitch, float yaw, float roll) {
    CameraState& c = cam();
    c.start_x = x, c.start_y = y, c.start_z = z;
    c.start_pitch = pitch, c.start_yaw = yaw, c.start_roll = roll;
    std::printf("\nStarting position set to:\n");
    report_position_kbd(x, y, z, pitch, yaw, roll);
}

void full_reset_kbd() {
    CameraState& c = cam();
    c.px = c.start_x, c.py = c.start_y, c.pz = c.start_z;
    c.pitch = c.start_pitch, c.yaw = c.start_yaw, c.roll = c.start_roll;
    // Without this the old rates would carry the camera off the start position in the same frame,
    // since fly runs after the key is handled.
    stop_all(c);
}

void set_keyrate_kbd(float spin, float speed) {
    cam().dspin = spin;
    cam().dspeed = speed;
}

gex_DCS* scenesect(gex_MATRIX matrix, gex_VIEW* view) {
    ViewerState& v = viewer();
    float hit[3] = {};
    if (keys().pixel_request) {
        // gex_SectPixel takes whole pixel numbers: the centre's (0.5, 0.5)
        // arrives as (0, 0).
        std::int32_t r[3] = {};
        const std::int32_t inst = gex_SectPixel(view, static_cast<std::int32_t>(0.5f), static_cast<std::int32_t>(0.5f),
                                                -1, &hit[0], &hit[1], &hit[2], &r[0], &r[1], &r[2]);
        using gex::node_from_id;
        v.sect_inst = static_cast<gex_INSTANCE*>(node_from_id(static_cast<std::uint32_t>(inst), gex_type_instance));
        v.sect_dcs = static_cast<gex_DCS*>(node_from_id(static_cast<std::uint32_t>(r[0]), gex_type_dcs));
        v.sect_gg = static_cast<gex_GEOGROUP*>(node_from_id(static_cast<std::uint32_t>(r[1]), gex_type_geogroup));
        v.sect_geom = static_cast<gex_GEOMETRY*>(node_from_id(static_cast<std::uint32_t>(r[2]), gex_type_geometry));
        std::printf("sect dcs is 0x%x\n", id_of(v.sect_dcs));
    } else {
        v.sect_inst = gex_RapidSectPixel(0.5f, 0.5f, 100000.0f, -1, &hit[0], &hit[1], &hit[2], &v.sect_dcs,
                                         &v.sect_gg, &v.sect_geom);
    }
    // A miss leaves the caller's matrix as it was, though v.sect_inst has already been
    // overwritten.
    if (!v.sect_inst) return nullptr;
    set_translation(matrix, hit[0], hit[1], hit[2]);
    return v.sect_dcs;
}

void bang(gex_DCS* dcs, int key, gex_MATRIX matrix, std::int32_t knot, float t) {
    const std::int32_t code = effect_code(key);
    if (code == 9) {
        // Shown 200 units along the hit DCS's x axis, moving with it.
        set_translation(matrix, 200.0f, 0.0f, 0.0f);
        KERBLAMM(code, dcs, matrix);
    } else {
        KERBLAMM(code, nullptr, matrix);
    }
    fraggy_thing(matrix, knot, t, code);
}

void KERBLAMM(std::int32_t code, gex_DCS* dcs, gex_MATRIX matrix) {
    const gex_EXPLOSION_EFFECT_INFO info{matrix[3][0], matrix[3][1], matrix[3][2], code, nullptr};
    gex_Effect(0, dcs, &info);
}

void fraggy_thing(gex_MATRIX matrix, std::int32_t knot, float t, std::int32_t code) {
    CameraState& c = cam();
    if (c.fraggy.empty()) return;
    // The flag keeps the notice to one print until reset_recording clears it.
    if (c.frag >= c.fraggy.size()) {
        if (!c.fraggy_full_noticed)
            std::printf("event recording full: %zu events kept, later ones are dropped\n", c.fraggy.size());
        c.fraggy_full_noticed = true;
        return;
    }
    c.fraggy[c.frag] = {knot, t, code, matrix[3][0], matrix[3][1], matrix[3][2]};
    ++c.frag;
    ++c.fraggy_ix;
}

void read_fraggy(const char* file) {
    CameraState& c = cam();
    platform::CFile f = platform::open_file(file, "r");
    c.fraggy.assign(fraggy_capacity, {});
    if (!f) {
        std::printf("couldnt open fraggy file\n");
        platform::program_exit(666);
    }
    int count = 0;
    if (std::fscanf(f.get(), "%d", &count) != 1) count = 0;
    // Only what the buffer holds and the file really has.
    int read = 0;
    for (; read < count && read < static_cast<int>(fraggy_capacity); ++read) {
        fraggy_location& e = c.fraggy[static_cast<std::size_t>(read)];
        // The fields come in the order dump_friggy_output writes them. A line without all six
        // values ends the load: a count of 10 over 7 good lines gives 7 events.
        if (std::fscanf(f.get(), "%d %f %d %f %f %f\n", &e.knot, &e.t, &e.code, &e.x, &e.y, &e.z) != 6) break;
    }
    c.fraggy_ix = read;
    c.frag = 0;
    c.frag_count = 0;
    std::printf("read %d events from fraggy file\n", c.fraggy_ix);
}

void dump_friggy_output() {
    CameraState& c = cam();
    if (!c.friggy.empty()) {
        // A file that cannot be opened is skipped without a message, and the other is still tried.
        // An earlier run's file is overwritten.
        if (platform::CFile f = platform::open_file("lastrun.spl", "w")) {
            std::fprintf(f.get(), "%d\n", c.friggy_ix);
            for (std::int32_t i = 0; i < c.friggy_ix; ++i) {
                const friggy_location& p = c.friggy[static_cast<std::size_t>(i)];
                // The angles go out as pitch, yaw, roll, though the struct holds roll first.
                std::fprintf(f.get(), "%f %f %f  %f %f %f\n", p.x, p.y, p.z, p.pitch, p.yaw, p.roll);
            }
        }
    }
    if (!c.fraggy.empty()) {
        if (platform::CFile f = platform::open_file("lastrun.sfx", "w")) {
            std::fprintf(f.get(), "%d\n", c.fraggy_ix);
            for (std::int32_t i = 0; i < c.fraggy_ix; ++i) {
                const fraggy_location& e = c.fraggy[static_cast<std::size_t>(i)];
                std::fprintf(f.get(), "%d %f %d   %f %f %f\n", e.knot, e.t, e.code, e.x, e.y, e.z);
            }
        }
    }
}

void toggle_wireframe() {
    CameraState& c = cam();
    c.wire = !c.wire;
    std::printf(c.wire ? "wireframe ON\n" : "wireframe OFF\n");
    gex_SetRenderProperty(1, c.wire ? 1 : 2, 0);
}

void toggle_halcyon() {
    CameraState& c = cam();
    c.halcyon = !c.halcyon;
    std::printf(c.halcyon ? "halcyon ON\n" : "halcyon OFF\n");
    // Sent as an effect whose code is the switch, -1 for on and -2 for off; both lie outside the
    // codes effect_code gives.
    const gex_EXPLOSION_EFFECT_INFO info{0.0f, 0.0f, 0.0f, c.halcyon ? -1 : -2, nullptr};
    gex_Effect(0, nullptr, &info);
}

int mouseInit() {
    platform::MouseRegisters regs{.ax = platform::mouse_reset};
    platform::int33(regs);
    return regs.ax == platform::mouse_present ? 1 : 0;
}

int mouseState(std::int32_t* x, std::int32_t* y, std::int32_t* buttons) {
    CameraState& c = cam();
    // Tries the reset on each call until a mouse answers, then not again. On failure the outputs
    // are not written.
    if (c.mouse_missing) {
        if (!mouseInit()) return 0;
        c.mouse_missing = false;
    }
    platform::MouseRegisters regs{.ax = platform::mouse_get_state};
    platform::int33(regs);
    *buttons = regs.bx;
    *x = regs.cx;
    *y = regs.dx;
    return 1;
}

float _atan2deg(float y, float x) {
    // An x within 0.01 of 0 counts as vertical, so y 5 over x 0.005 gives exactly 90. There a y of
    // 0 or less gives -90, even for (0, 0).
    if (x * x < 0.0001f) return y > 0 ? 90.0f : -90.0f;
    return static_cast<float>(std::atan2(y, x) * 180.0 / std::numbers::pi);
}

void _xformpoint(float out[4], const float v[4], gex_MATRIX m) {
    // The sums go to a temporary so that out may be the same array as v.
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
    for (int j = 0; j < 4; ++j) out[j] = r[j];
}

void look_at(gex_VIEW* view, const float eye[3], const float target[3], float roll) {
    const float d[4] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2], 0.0f};
    // h is the target's heading around y. Turning the offset back by h brings it into the x-y
    // plane, where the elevation e can be read off as a plain angle.
    const float h = -_atan2deg(d[2], d[0]);
    gex_MATRIX r;
    identity(r);
    gex_Rotate(r, -h, 1);
    float turned[4];
    _xformpoint(turned, d, r);
    const float e = _atan2deg(turned[1], turned[0]);
    gex_DCS* head = moved_dcs(view);
    float (*m)[4] = head->matrix;
    identity(m);
    gex_Rotate(m, roll, 2);
    gex_Rotate(m, e, 0);
    // A heading of 0 points along x but the camera looks along -z, hence the 90. For a target at
    // (0, 0, -10) from the eye, _atan2deg gives -90, h is 90 and the yaw 0.
    gex_Rotate(m, h - 90.0f, 1);
    gex_Translate(m, eye[0], eye[1], eye[2]);
    gex_FlushDCS(head);
}

int groundsect(gex_MATRIX matrix, gex_VIEW* view) {
    const float (*m)[4] = moved_dcs(view)->matrix;
    // Row 2 is the camera's backward axis, so a positive y there means it looks down; row 3 is the
    // eye, which must be above the ground. The bound also keeps the divisor below away from 0.
    if (!(m[2][1] >= 0.001f) || !(m[3][1] >= 0.001f)) return 0;
    // Goes from the eye along the line of sight until y is 0. From height 10 with a backward axis
    // of (0, 0.5, 0.87) the factor is 10 / 0.5 = 20, so the point lies 17.4 units ahead in -z.
    matrix[3][0] = m[3][0] - m[3][1] * m[2][0] / m[2][1];
    matrix[3][1] = 0.0f;
    matrix[3][2] = m[3][2] - m[3][1] * m[2][2] / m[2][1];
    return 1;
}

}  // namespace soar
