#pragma once
// tankrun's keypad camera: rates and speed changed by the number keys, at
// most one key a frame, then the view turned and moved along its own axis.
#include "cmdif/records.h"
#include "platform/keyboard.h"

namespace tankrun {

struct KeypadCamera {
    float roll = 0, pitch = 0, yaw = 0;
    float roll_rate = 0, pitch_rate = 0, yaw_rate = 0;
    float speed = 0;
    float position[3] = {0, 0, 0};

    // One key's effect; keys outside the keypad's table change nothing.
    void press(int key);
    // Reads at most one waiting key, moves, and sends the view's matrix
    // (nothing is sent for a view that could not be made).
    void frame(platform::Keyboard& keyboard, cmdif::QOBview* view);
};

}  // namespace tankrun
