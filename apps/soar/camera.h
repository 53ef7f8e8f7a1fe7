#pragma once
// The camera steps of the viewer, one per frame before drawing: the
// interactive flight with keys and mouse (with picking, effects and the
// recording of path and events), and the playback along a spline file with
// the replay of an event file. Both move the head DCS of the eye rig (soarj
// and soark: the eye view's own DCS), read at most one key a frame and end
// the program on Escape with status 0.
#include <cstdint>

#include "lib/core/gex_math_types.h"
#include "lib/core/nodes.h"

namespace soar {

// Effect codes of the pick keys and the mouse buttons.
constexpr std::int32_t left_button_code = 258;
constexpr std::int32_t other_button_code = 772;
// The code of a key (z x c v b n m , . @ #), 0 for any other.
std::int32_t effect_code(int key);

// One interactive frame; the two names and the rate are not read.
void camera_move_kbd(gex_VIEW* view, const char* spline_name, const char* sfx_name, float rate);
// One playback frame along `spline_file`, replaying `event_file` when given.
void camera_move(gex_VIEW* view, const char* spline_file, const char* event_file, float dt);

void set_start_position_kbd(float x, float y, float z, float pitch, float yaw, float roll);
void report_position_kbd(float x, float y, float z, float pitch, float yaw, float roll);
void full_reset_kbd();
void set_keyrate_kbd(float spin, float speed);

// Picks through the screen centre: the hit DCS (and the identity with the
// hit point as translation in `matrix`), or null.
gex_DCS* scenesect(gex_MATRIX matrix, gex_VIEW* view);
// Starts and records the effect of a pick key.
void bang(gex_DCS* dcs, int key, gex_MATRIX matrix, std::int32_t knot, float t);
// Starts effect `code` at the matrix's translation, relative to `dcs` if any.
void KERBLAMM(std::int32_t code, gex_DCS* dcs, gex_MATRIX matrix);
// Appends an event to the recording.
void fraggy_thing(gex_MATRIX matrix, std::int32_t knot, float t, std::int32_t code);
// Loads an event file for replay.
void read_fraggy(const char* file);
// Writes "lastrun.spl" and "lastrun.sfx".
void dump_friggy_output();

void toggle_wireframe();
void toggle_halcyon();

// Interrupt 33h: reset (1 when a mouse answers) and position with buttons.
int mouseInit();
int mouseState(std::int32_t* x, std::int32_t* y, std::int32_t* buttons);

// Points the camera from `eye` at `target` with `roll`.
void look_at(gex_VIEW* view, const float eye[3], const float target[3], float roll);
// Where the line of sight meets the ground y = 0: 1 and the point as the
// matrix's translation, or 0.
int groundsect(gex_MATRIX matrix, gex_VIEW* view);

float _atan2deg(float y, float x);
// out = v x m, four components.
void _xformpoint(float out[4], const float v[4], gex_MATRIX m);

// The DCS a camera step moves: the eye view's parent DCS, or (soarj,
// soark) the view's own.
gex_DCS* camera_dcs(gex_VIEW* view);

}  // namespace soar
