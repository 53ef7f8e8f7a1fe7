/*
 * Poses a view's camera once per frame, either from keys or along a spline, by rewriting the
 * view's matrix and flushing it. For the keyboard, a key changes speeds and turn rates, and fly
 * adds these to the stored pose on each frame, so motion goes on without further keys. For
 * playback, the current knot's cubics are evaluated at t_, and walk_spline then moves knot and t_
 * on for the next frame. The two ways keep separate state: playback neither reads nor changes the
 * keyboard pose.
 */
#include "apps94/drift/camera94.h"

#include <cmath>
#include <cstdio>

#include "apps94/drift/spline94.h"
#include "lib94/matrix/matrix.h"
#include "platform/exit.h"
#include "platform/keyboard.h"

namespace drift {

using gex94::gex_IdMatrix;
using gex94::gex_MATRIX;
using gex94::gex_Rotate;
using gex94::gex_Translate;
using gex94::gex_VIEW;

namespace {

constexpr float pi = 3.14159265358979f;

// The flush function is optional; a view without one just keeps its new matrix.
void flush_view(gex_VIEW* view) {
    if (view->flush) view->flush(view);
}

// The view's matrix: identity rotated about z, then x, then y, translated.
void pose_view(gex_VIEW* view, float about_z, float about_x, float about_y, const float at[3]) {
    gex_IdMatrix(view->matrix);
    gex_Rotate(view->matrix, about_z, 2);
    gex_Rotate(view->matrix, about_x, 0);
    gex_Rotate(view->matrix, about_y, 1);
    gex_Translate(view->matrix, at[0], at[1], at[2]);
}

}  // namespace

float _atan2deg(float y, float x) {
    // The test catches x within 0.01 of zero and drops the slope there: y = 0.001 with x = 0.005
    // gives 90, not about 11.3. Two zeros give -90.
    if (x * x < 0.0001f) return y > 0 ? 90.0f : -90.0f;
    return std::atan2(y, x) * 180.0f / pi;
}

// The sum goes through a local array so that out may be the same array as v. With v[3] = 0 the
// translation row m[3] has no effect, which suits directions.
void _xformpoint(float out[4], const float v[4], const gex_MATRIX m) {
    float r[4];
    for (int i = 0; i < 4; ++i) r[i] = v[0] * m[0][i] + v[1] * m[1][i] + v[2] * m[2][i] + v[3] * m[3][i];
    for (int i = 0; i < 4; ++i) out[i] = r[i];
}

// Finds the heading in the x-z plane, turns the direction by its negative about y to bring it over
// the x axis, and reads the elevation from what is left. The 90 taken off makes -z the unturned
// view direction: d = (0, 0, -10) gives heading 90 and a y rotation of 0.
void look_at(gex_VIEW* view, const float eye[3], const float target[3], float roll) {
    if (!view) return;
    const float d[4] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2], 0};
    const float heading = -_atan2deg(d[2], d[0]);
    gex_MATRIX turn;
    gex_IdMatrix(turn);
    gex_Rotate(turn, -heading, 1);
    float level[4];
    _xformpoint(level, d, turn);
    const float elevation = _atan2deg(level[1], level[0]);
    pose_view(view, roll, elevation, heading - 90.0f, eye);
}

Camera94::Camera94(const DriftBuild& build) : build_(build) {}

// Only stores the pose; the camera takes it up at the next full_reset_kbd, and only in builds
// without the fixed reset pose.
void Camera94::set_start_position_kbd(float x, float y, float z, float yaw, float pitch, float roll) {
    const float pose[6] = {x, y, z, yaw, pitch, roll};
    for (int i = 0; i < 6; ++i) start_[i] = pose[i];
    std::printf("\nPosition set:  x %f, y %f, z %f\n", x, y, z);
    std::printf("               yaw %f, pitch %f, roll %f\n", yaw, pitch, roll);
}

void Camera94::full_reset_kbd() {
    static constexpr float fixed_pose[6] = {0, 5.0f, 0, 0, 0, 0};
    const float* pose = build_.fixed_reset_pose ? fixed_pose : start_;
    pos_[0] = pose[0];
    pos_[1] = pose[1];
    pos_[2] = pose[2];
    yaw_ = pose[3];
    pitch_ = pose[4];
    roll_ = pose[5];
    stop();
    spin_step_ = speed_step_ = 0.2f;
    // The four dots show the step of 0.2 in units of 0.05. The '+' key adds a dot and '-' rubs one
    // out, so the row follows spin_step_.
    std::printf("rate:  ....");
}

void Camera94::handle_extended(int scan) {
    switch (scan) {
    case platform::scan::up: speed_[1] += speed_step_; break;
    case platform::scan::down: speed_[1] -= speed_step_; break;
    case platform::scan::right: speed_[0] += speed_step_; break;
    case platform::scan::left: speed_[0] -= speed_step_; break;
    default: break;
    }
}

void Camera94::handle_key(int key) {
    // An extended key arrives as a prefix and then a scan code, in two separate calls. The flag
    // carries the prefix over to the next call, or the scan code would be taken for an ordinary
    // character.
    if (extended_) {
        extended_ = false;
        handle_extended(key);
        return;
    }
    if (key == platform::key::extended) {
        extended_ = true;
        return;
    }
    switch (key) {
    // Keys change the rate, not the angle, and presses add up: two presses of '4' at a step of 0.2
    // turn the yaw by 0.4 on every frame until it is countered or stopped.
    case '4': yaw_rate_ += spin_step_; return;
    case '6': yaw_rate_ -= spin_step_; return;
    case '2': pitch_rate_ += spin_step_; return;
    case '8': pitch_rate_ -= spin_step_; return;
    case '7': roll_rate_ += spin_step_; return;
    case '9': roll_rate_ -= spin_step_; return;
    case ' ': stop(); return;
    case '*': stop_turning(); return;
    default: break;
    }
    // The forms give '-' different meanings: it levels the view in one and lowers the steps in the
    // other.
    if (build_.keys == KeyForm::drift)
        handle_drift_key(key);
    else
        handle_driftd_key(key);
}

void Camera94::handle_driftd_key(int key) {
    switch (key) {
    // Forward and back change at twice the rate of the arrow keys: 0.6 per press at the initial
    // step of 0.3.
    case '5': speed_[2] += 2 * speed_step_; break;
    case '0': speed_[2] -= 2 * speed_step_; break;
    case '-': yaw_ = pitch_ = roll_ = 0; break;
    default: break;
    }
}

void Camera94::handle_drift_key(int key) {
    switch (key) {
    case '5': speed_[2] += speed_step_; break;
    case '0': speed_[2] -= speed_step_; break;
    case '/': yaw_ = pitch_ = roll_ = 0; break;
    case '+':
        // The limit is tested before the step is added, so the value climbs from about 1.95 to 2.0
        // and then stops with a bell. Going down, it ends near 0.05, which keeps the keys from
        // losing their effect or reversing.
        if (spin_step_ < 1.99f) {
            spin_step_ += 0.05f;
            std::printf(".");
        } else {
            std::printf("\a");
        }
        if (speed_step_ < 1.99f) speed_step_ += 0.05f;
        std::fflush(stdout);
        break;
    case '-':
        if (spin_step_ > 0.06f) {
            spin_step_ -= 0.05f;
            std::printf("\b \b");
        } else {
            std::printf("\a");
        }
        if (speed_step_ > 0.06f) speed_step_ -= 0.05f;
        std::fflush(stdout);
        break;
    case 's':
        if (!build_.s_key) break;
        // The pose must be stored before the reset, which then reads it back in builds that reset
        // to start_. The reset also stops all motion and puts the steps back to 0.2.
        set_start_position_kbd(pos_[0], pos_[1], pos_[2], yaw_, pitch_, roll_);
        full_reset_kbd();
        std::fflush(stdout);
        break;
    case platform::key::enter:
        std::printf("<reset>\n");
        full_reset_kbd();
        stop();
        std::fflush(stdout);
        break;
    case platform::key::escape:
        std::printf("<exit>\n");
        platform::program_exit(0);
    default: break;
    }
}

void Camera94::fly(gex_VIEW* view) {
    // Forward speed is counted positive but the view looks along -z, hence the sign: unrotated, a
    // speed_[2] of 0.4 lowers z by 0.4 per frame.
    const float v[4] = {speed_[0], speed_[1], -speed_[2], 0};
    roll_ += roll_rate_;
    pitch_ += pitch_rate_;
    yaw_ += yaw_rate_;
    gex_IdMatrix(view->matrix);
    gex_Rotate(view->matrix, roll_, 2);
    gex_Rotate(view->matrix, pitch_, 0);
    gex_Rotate(view->matrix, yaw_, 1);
    float moved[4];
    // Done while the matrix holds only the new rotation, so the speeds follow the view's axes as
    // turned in this frame; the position goes in afterwards.
    _xformpoint(moved, v, view->matrix);
    for (int i = 0; i < 3; ++i) pos_[i] += moved[i];
    gex_Translate(view->matrix, pos_[0], pos_[1], pos_[2]);
    flush_view(view);
}

void Camera94::camera_move_kbd(gex_VIEW* view, const char*, float, float) {
    // The first frame in this form takes up the start pose and steps of 0.2. The other form begins
    // with the member defaults, including steps of 0.3.
    if (build_.keys == KeyForm::drift && first_call_) {
        first_call_ = false;
        full_reset_kbd();
        std::fflush(stdout);
    }
    // At most one key is taken per frame. Without a view the key still counts, but the pose does
    // not advance.
    if (platform::key_ready()) handle_key(platform::read_key());
    if (view) fly(view);
}

bool Camera94::start_spline(const char* spline_file) {
    if (!spline_read_) {
        // Set before the read so that a file giving no ring is not tried again on every frame.
        // Later calls ignore the file name, and knot_ points into the ring that ring_ owns.
        spline_read_ = true;
        ring_ = init_splines94(spline_file, build_.splines);
        knot_ = ring_ ? ring_->first() : nullptr;
        t_ = 0;
    }
    return knot_ != nullptr;
}

void Camera94::camera_move(gex_VIEW* view, const char* spline_file, float dt) {
    if (!start_spline(spline_file) || !view) return;
    const float at[3] = {eval(knot_->x_pos_cubic, t_), eval(knot_->y_pos_cubic, t_), eval(knot_->z_pos_cubic, t_)};
    const float about_x = eval(knot_->x_rot_cubic, t_);
    const float about_y = eval(knot_->y_rot_cubic, t_);
    const float about_z = eval(knot_->z_rot_cubic, t_);
    // Steps on only after the pose has been evaluated, so the first frame shows the first knot at
    // t = 0.
    knot_ = walk_spline(knot_, &t_, dt);
    pose_view(view, about_z, about_x, about_y, at);
    flush_view(view);
}

void Camera94::camera_move(gex_VIEW* view, const char* spline_file, const float target[3], float dt) {
    if (!start_spline(spline_file) || !view) return;
    const float offset[3] = {eval(knot_->x_pos_cubic, t_), eval(knot_->y_pos_cubic, t_),
                             eval(knot_->z_pos_cubic, t_)};
    // Only the z rotation of the spline is used, as roll; heading and elevation come from look_at.
    const float roll = eval(knot_->z_rot_cubic, t_);
    knot_ = walk_spline(knot_, &t_, dt);
    const float eye[3] = {target[0] + offset[0], target[1] + offset[1], target[2] + offset[2]};
    for (int i = 0; i < 3; ++i) view->matrix[3][i] = eye[i];
    look_at(view, eye, target, roll);
    flush_view(view);
}

}  // namespace drift
