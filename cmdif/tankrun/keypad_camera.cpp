/*
 * Turns single key presses into lasting turn rates and a speed, then adds them up into a view
 * matrix once a frame. The press method only changes rates, or clears state, and frame applies
 * them, so motion goes on after the key is released.
 */
#include "cmdif/tankrun/keypad_camera.h"

#include "cmdif/cmdif.h"

namespace tankrun {

namespace {
constexpr float angular_step = 0.3f;
constexpr float speed_step = 0.3f;
}  // namespace

void KeypadCamera::press(int key) {
    switch (key) {
    case '2': pitch_rate += angular_step; break;
    case '8': pitch_rate -= angular_step; break;
    case '4': yaw_rate += angular_step; break;
    case '6': yaw_rate -= angular_step; break;
    case '7': roll_rate += angular_step; break;
    case '9': roll_rate -= angular_step; break;
    case '5': speed += speed_step; break;
    case '0': speed -= speed_step; break;
    case '*': roll_rate = pitch_rate = yaw_rate = 0; break;
    // Clears the angles but not the rates: with a yaw rate of 0.3, yaw is 0.3 again by the end of
    // the same frame.
    case '-': roll = pitch = yaw = 0; break;
    case ' ': speed = roll_rate = pitch_rate = yaw_rate = 0; break;
    default: break;
    }
}

void KeypadCamera::frame(platform::Keyboard& keyboard, cmdif::QOBview* view) {
    if (keyboard.key_ready()) press(keyboard.read_key());
    roll += roll_rate;
    pitch += pitch_rate;
    yaw += yaw_rate;
    float m[16];
    cmdif::matIdentity(m);
    cmdif::matRotate(m, roll, 2, 1);
    cmdif::matRotate(m, pitch, 0, 1);
    cmdif::matRotate(m, yaw, 1, 1);
    // The step (0, 0, -speed) in the view's own axes: the third row, negated.
    for (int c = 0; c < 3; ++c) position[c] += -speed * m[8 + c];
    cmdif::matTranslate(m, position[0], position[1], position[2], 1);
    // The angles and position have already advanced here, so a missing view stops only the
    // sending.
    if (view == nullptr) return;
    for (int i = 0; i < 16; ++i) view->matrix[i] = m[i];
    cmdif::QOBwriteViewMatrix(view);
}

}  // namespace tankrun
