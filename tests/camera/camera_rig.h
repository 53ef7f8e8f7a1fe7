#pragma once
// The viewer's eye rig on an emulated board in one build, with a scripted
// keyboard and mouse, the viewer state reset and a temporary working
// directory for the files the camera writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "apps/soar/camera.h"
#include "apps/soar/viewer_state.h"
#include "board/hyperloom_actions.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "support/temp_dir.h"
#include "support/twin_session.h"

namespace camera_test {

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CameraRig {
public:
    explicit CameraRig(gex::Build build, int width = 8, int height = 4)
        : session_(build), mouse_(false), scoped_keyboard_(keyboard_), scoped_mouse_(mouse_) {
        soar::reset_viewer_state();
        soar::ViewerState& v = soar::viewer();
        v.x_size = width;
        v.y_size = height;
        head = gex_NewDCS();
        left = gex_NewDCS();
        gex_AddDCSToDCS(head, left);
        eye = gex_NewView();
        gex_SetViewDCS(eye, left);
        gex_SetViewBackGround(eye, 0.4f, 0.6f, 0.9f);
        gex_SetViewProjection(eye, -1.0f, -0.75f, 1.0f, 0.75f, 1.3f);
        gex_AddViewToScene(eye);
        gex_FLushView(eye);
        gex_FlushDCS(head);
        gex_FlushDCS(left);
        v.eye = eye;
        previous_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    ~CameraRig() {
        std::filesystem::current_path(previous_dir_);
        soar::reset_viewer_state();
    }
    CameraRig(const CameraRig&) = delete;
    CameraRig& operator=(const CameraRig&) = delete;

    board::TwinBoard& board() { return session_.board(); }
    platform::ScriptedKeyboard& keys() { return keyboard_; }
    platform::ScriptedMouse& mouse() { return mouse_; }
    soar::CameraState& camera() { return soar::viewer().camera; }

    // One pass of the viewer's loop with the interactive step; `keys` are
    // typed first. Gives what the frame printed.
    std::string frame(std::string_view keys = {}) {
        keyboard_.type(keys);
        return printing([&] {
            soar::camera_move_kbd(eye, "dontneed.one", "no_sfx_here", 0.01f);
            gex_DrawScene();
        });
    }
    std::string frames(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += frame();
        return out;
    }
    // One pass with the playback step.
    std::string playback_frame(const char* spline, const char* events) {
        return printing([&] {
            soar::camera_move(eye, spline, events, 0.01f);
            gex_DrawScene();
        });
    }

    static std::string printing(const std::function<void()>& statement) {
        ::testing::internal::CaptureStdout();
        statement();
        return ::testing::internal::GetCapturedStdout();
    }

    // Effect records (sfx) the board received.
    std::vector<const board::Record*> effects() {
        return board().records_of(board::code_of(board().action_list(), "sfx"));
    }
    // The moved DCS's matrix as the board holds it.
    float board_matrix(gex_DCS* dcs, int element) {
        return board().float_field(dcs->remote, "matrix", element).value_or(-12345.0f);
    }

    test_support::temp_dir dir;
    gex_DCS* head = nullptr;
    gex_DCS* left = nullptr;
    gex_VIEW* eye = nullptr;

private:
    test_support::TwinSession session_;
    platform::ScriptedKeyboard keyboard_;
    platform::ScriptedMouse mouse_;
    platform::ScopedKeyboard scoped_keyboard_;
    platform::ScopedMouse scoped_mouse_;
    std::filesystem::path previous_dir_;
};

inline float word_float(std::uint32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

}  // namespace camera_test
