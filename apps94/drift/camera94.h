#pragma once
// The single view's camera in the 1994 viewers: a keyboard flight with
// inertia (drift's form with adjustable steps, a start pose and Escape, or
// driftd's plainer form with no exit key), a playback along a spline file, or
// drifte's playback that looks at a fixed point. Each step writes the view's
// own matrix and flushes the view.
#include <memory>

#include "apps94/drift/drift_build.h"
#include "common/spline.h"
#include "lib94/nodes/nodes.h"

namespace drift {

// atan2 in degrees; for x squared below 0.0001: 90 for y > 0, else -90.
float _atan2deg(float y, float x);
// out = v x m (four components).
void _xformpoint(float out[4], const float v[4], const gex94::gex_MATRIX m);

// Points the view's matrix from `eye` at `target`, rolled by `roll`; no flush.
void look_at(gex94::gex_VIEW* view, const float eye[3], const float target[3], float roll);

class Camera94 {
public:
    explicit Camera94(const DriftBuild& build);

    // One keyboard frame; the three further values are not read.
    void camera_move_kbd(gex94::gex_VIEW* view, const char* unused_name, float unused_a, float unused_b);
    // One playback frame along the spline file (read on the first call). A
    // file that gives no ring holds the camera where it is.
    void camera_move(gex94::gex_VIEW* view, const char* spline_file, float dt);
    // drifte's playback: the spline gives the eye's offset from the target.
    void camera_move(gex94::gex_VIEW* view, const char* spline_file, const float target[3], float dt);

    void set_start_position_kbd(float x, float y, float z, float yaw, float pitch, float roll);
    void full_reset_kbd();

    // State the tests look at.
    const float* position() const { return pos_; }
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    float roll() const { return roll_; }
    float spin_step() const { return spin_step_; }
    float speed_step() const { return speed_step_; }
    const float* speeds() const { return speed_; }

private:
    void handle_key(int key);
    void handle_drift_key(int key);
    void handle_driftd_key(int key);
    void handle_extended(int scan);
    void stop_turning() { pitch_rate_ = yaw_rate_ = roll_rate_ = 0; }
    void stop() {
        speed_[0] = speed_[1] = speed_[2] = 0;
        stop_turning();
    }
    void fly(gex94::gex_VIEW* view);
    bool start_spline(const char* spline_file);

    const DriftBuild& build_;
    float pos_[3] = {0, 5.0f, 0};
    float yaw_ = 0, pitch_ = 0, roll_ = 0;
    float speed_[3] = {};  // x, y, z along the view's own axes
    float pitch_rate_ = 0, yaw_rate_ = 0, roll_rate_ = 0;
    float spin_step_ = 0.3f, speed_step_ = 0.3f;
    bool extended_ = false;
    // drift's start pose and first call.
    float start_[6] = {0, 5.0f, 0, 0, 0, 0};  // x, y, z, yaw, pitch, roll
    bool first_call_ = true;
    // Playback.
    bool spline_read_ = false;
    std::unique_ptr<SplineRing> ring_;
    cntl_point* knot_ = nullptr;
    float t_ = 0;
};

}  // namespace drift
