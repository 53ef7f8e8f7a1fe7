#pragma once
// Runs a demonstration inside the test binary against the renderer board,
// with its boot files, spline files and texels in a temporary directory that
// is also the working directory, and a frame limit.
#include <functional>
#include <string>
#include <vector>

#include "cmdif_programs/program_fixture.h"
#include "support/death.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/program_context.h"

namespace cmdif_programs_test {

inline constexpr char planes_spl[] = "3\n0 0 0  0 0 0\n100 10 0  0 90 0\n0 20 100  10 180 5\n";
inline constexpr char camera_spl[] = "2\n0 50 -200  0 0 0\n50 60 -150  0 0 10\n";

class DemoRun : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        dir_.file("planes.spl", planes_spl);
        dir_.file("camera.spl", camera_spl);
        dir_.file("allovem.rzm", std::string(0x4000, '\x22'));
        dir_.file("tank.rzm", std::string(0x4000, '\x33'));
    }

    // Runs the program body for `frames` frames; returns its status and
    // keeps what it printed.
    int run(const std::function<int(platform::ProgramContext&)>& body, std::vector<std::string> args, int frames,
            std::initializer_list<std::pair<std::string, std::string>> extra_env = {}) {
        platform::Environment env = platform::Environment::from_list(extra_env);
        env.set("GEX_FRAME_LIMIT", std::to_string(frames));
        env.set("KORAXBIN", dir_.path() + "/");
        test_support::scoped_cwd cwd(dir_.path());
        platform::AbsentMouse mouse;
        platform::ProgramContext context(std::move(args), std::move(env), keyboard_, mouse);
        testing::internal::CaptureStdout();
        const int status = body(context);
        out_ = testing::internal::GetCapturedStdout();
        return status;
    }

    int count(const std::string& text) const {
        int n = 0;
        for (auto at = out_.find(text); at != std::string::npos; at = out_.find(text, at + 1)) ++n;
        return n;
    }

    platform::ScriptedKeyboard keyboard_;
    std::string out_;
};

}  // namespace cmdif_programs_test
