#pragma once
// The fly-through viewer run inside the test binary in one build: a copy of
// the bundled examples as its working directory, a twin-model board behind
// the link, scripted keys, and every library and viewer module put back to
// its start afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "apps/soar/loadscn.h"
#include "apps/soar/soar.h"
#include "apps/soar/viewer_state.h"
#include "board/default_board.h"
#include "board/twin_board.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/program_context.h"
#include "support/death.h"
#include "support/temp_dir.h"
#include "support/twin_session.h"
#include "support/viewer_reset.h"

namespace viewer_e2e {

// The bundled scene of each build's keyword family.
inline std::string scene_for(gex::Build b) {
    using gex::Build;
    switch (b) {
        case Build::soar: return "soar.scn";
        case Build::soarb:
        case Build::soarc: return "soarb.scn";
        case Build::soard:
        case Build::soare:
        case Build::soarf: return "soard.scn";
        case Build::soarg:
        case Build::soarh: return "soarg.scn";
        case Build::soari: return "soari.scn";
        default: return "soarj.scn";
    }
}

// soar takes the configuration from the @file; the older builds read the
// variable as it stands.
inline std::string gexarg_for(gex::Build b) {
    return b == gex::Build::soar ? "@gexarg.txt" : "/tranny~boot/hyperloom.btl~/i860~boot/hyperloom.mng~video~vga~pipes~1";
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A death-test child ends with the viewer's nodes alive, made after the
// test's statement began: they are kept reachable at the exit, before the
// node registry goes, so they are not reported as leaks.
inline void keep_nodes_at_exit() {
    (void)gex::registered_node_count();  // the registry outlives the handler
    std::atexit([] { test_support::keep_nodes_for_exit(); });
}

// Scripted keys released one a frame, as keys piped into the program are:
// a frame dump reads every key that is ready while it runs.
class PacedKeyboard : public platform::Keyboard {
public:
    void type(std::string_view keys) { script.type(keys); }
    void press(int code) { script.press(code); }
    bool key_ready() override { return released_ > 0 && script.key_ready(); }
    int read_key() override {
        if (released_ > 0) --released_;
        return script.read_key();
    }
    void frame_begins() override { released_ = 1; }

    platform::ScriptedKeyboard script;

private:
    int released_ = 0;
};

class ViewerRun {
public:
    // The examples copied into a fresh directory, which becomes the
    // working directory.
    explicit ViewerRun(gex::Build b) : build_(b), mouse_(false) {
        test_support::copy_examples(dir.path());
        cwd_ = std::make_unique<test_support::scoped_cwd>(dir.path());
        env.set("gexarg", gexarg_for(b));
        // A run that missed its Escape still ends.
        env.set("GEX_FRAME_LIMIT", "1000");
        args = {std::string(gex::build_name(b)), scene_for(b)};
    }
    ~ViewerRun() {
        program_.reset();
        test_support::reset_viewer_and_library();
    }
    ViewerRun(const ViewerRun&) = delete;
    ViewerRun& operator=(const ViewerRun&) = delete;

    // Everything before the frame loop, with what it printed on either stream.
    std::string start() {
        board::install_default_board(test_support::action_list_for(build_), test_support::twin_factory(build_));
        program_ = std::make_unique<platform::ProgramContext>(args, env, keys, mouse_);
        return printing([&] { list = soar::start_soar(build_, *program_); });
    }
    std::string frames(int n) {
        return printing([&] {
            for (int i = 0; i < n; ++i) soar::soar_frame(*program_, list);
        });
    }
    // The whole program; for death tests, since it ends through exit.
    [[noreturn]] void run() {
        board::install_default_board(test_support::action_list_for(build_), test_support::twin_factory(build_));
        program_ = std::make_unique<platform::ProgramContext>(args, env, keys, mouse_);
        soar::soar_main(build_, *program_);
    }

    board::TwinBoard& board() { return static_cast<board::TwinBoard&>(*board::default_board(0x150)); }
    void write(const std::string& name, const std::string& text) { dir.file(name, text); }

    static std::string printing(const std::function<void()>& f) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        f();
        std::string out = ::testing::internal::GetCapturedStdout();
        return out + ::testing::internal::GetCapturedStderr();
    }

    test_support::temp_dir dir;
    platform::Environment env;
    std::vector<std::string> args;
    PacedKeyboard keys;
    soar::cheesy_scene* list = nullptr;

private:
    gex::Build build_;
    platform::ScriptedMouse mouse_;
    std::unique_ptr<test_support::scoped_cwd> cwd_;
    std::unique_ptr<platform::ProgramContext> program_;
};

inline std::string build_name(const ::testing::TestParamInfo<gex::Build>& info) {
    return std::string(gex::build_name(info.param));
}

}  // namespace viewer_e2e
