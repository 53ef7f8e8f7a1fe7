#pragma once
// Runs a 1994 program inside the test binary: the example files in a fresh
// directory (the program's working directory is its drift folder), the
// emulated board of the program's edition, scripted keys, and the program's
// exits caught so that the test can look at the board's twin afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps94/drift/drift.h"
#include "apps94/gextest/gextest.h"
#include "apps94/program_board.h"
#include "board/default_board.h"
#include "board/earlier/earlier_board.h"
#include "examples/generator/drift_files.h"
#include "lib94/files/file_paths.h"
#include "lib94/link/link94.h"
#include "lib94/link/remote_ops.h"
#include "lib94/matrix/matrix.h"
#include "lib94/nodes/edition.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_image.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/program_context.h"
#include "support/temp_dir.h"

namespace test_apps94 {

struct ProgramExit {
    int code;
};

inline void throw_exit(int code) { throw ProgramExit{code}; }

struct RunResult {
    int status = -1;  // the code given to the program's exit
    std::string out;  // what it printed on the standard output
};

inline std::string example_gexarg() { return "gex~video~svga~/tranny~drift.btl"; }

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(examples::write_drift_files(DRIFT_TEXT_DIR, dir_.path()));
        previous_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(work_dir());
        previous_hook_ = platform::set_exit_hook(throw_exit);
        env_ = platform::Environment::from_list({{"gexarg", example_gexarg()}});
    }

    void TearDown() override {
        viewer_.reset();
        gextest_.reset();
        context_.reset();
        platform::set_exit_hook(previous_hook_);
        std::filesystem::current_path(previous_dir_);
        if (board() && !board()->violations().empty()) ADD_FAILURE() << board()->violations().front();
        board::remove_default_boards();
        gex94::select_edition(gex94::Edition::D);
    }

    std::filesystem::path work_dir() const { return std::filesystem::path(dir_.path()) / "drift"; }

    // The library back at program start, on a new board of the edition.
    static void fresh_library(gex94::Edition edition) {
        board::remove_default_boards();
        apps94::install_board(edition);
        gex94::reset_library_state();
        gex94::reset_link();
        gex94::reset_local_serials();
        gex94::reset_file_paths();
        gex94::reset_angle_mode();
    }

    void frame_limit(int frames) { env_.set(platform::frame_limit_variable, std::to_string(frames)); }

    template <class Body>
    RunResult run_caught(Body body) {
        RunResult r;
        ::testing::internal::CaptureStdout();
        try {
            body();
        } catch (const ProgramExit& e) {
            r.status = e.code;
        }
        std::fflush(stdout);
        r.out = console(::testing::internal::GetCapturedStdout());
        return r;
    }

    platform::ProgramContext& make_context(std::vector<std::string> args) {
        viewer_.reset();
        gextest_.reset();
        context_.reset();  // its keyboard scope ends before the next one begins
        context_ = std::make_unique<platform::ProgramContext>(std::move(args), env_, keys_, mouse_);
        return *context_;
    }

    // A viewer build with its arguments after the program name.
    RunResult run_drift(const std::string& build_name, std::vector<std::string> args) {
        const drift::DriftBuild* build = drift::drift_build(build_name);
        EXPECT_NE(build, nullptr);
        args.insert(args.begin(), build_name);
        platform::ProgramContext& context = make_context(std::move(args));
        fresh_library(build->edition);
        drift::select_library_for(*build);
        viewer_ = std::make_unique<drift::DriftViewer>(context, *build);
        return run_caught([&] { viewer_->main(); });
    }

    RunResult run_gextest() {
        platform::ProgramContext& context = make_context({"gextest"});
        fresh_library(gex94::Edition::N);
        gextest::select_library_for_gextest();
        gextest_ = std::make_unique<gextest::GexTest>(context);
        return run_caught([&] { gextest_->main(); });
    }

    board::EarlierBoard* board() const { return board::earlier_default_board(); }

    // The board's image of a node, and the host's, word for word.
    std::vector<std::uint32_t> twin_image(const gex94::gex_node* node) const {
        const board::Twin94* twin = node && board() ? board()->twin(node->remote) : nullptr;
        return twin ? twin->image : std::vector<std::uint32_t>{};
    }
    static std::vector<std::uint32_t> host_image(const gex94::gex_node* node) {
        const std::vector<std::uint8_t> bytes = gex94::node_image(*node);
        std::vector<std::uint32_t> words(bytes.size() / 4);
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                       static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
        return words;
    }
    static float as_float(std::uint32_t w) { return std::bit_cast<float>(w); }
    // The console without the link's notes on records that arrive while it
    // serves the host (one per frame, in each edition's words).
    static std::string console(std::string out) {
        for (const std::string note : {"real stuff in iserver\n", "handle_iserver_stuff found REAL DATA packet\n"})
            for (std::size_t at; (at = out.find(note)) != std::string::npos;) out.erase(at, note.size());
        return out;
    }

    test_support::temp_dir dir_;
    std::filesystem::path previous_dir_;
    platform::exit_hook previous_hook_ = nullptr;
    platform::Environment env_;
    platform::ScriptedKeyboard keys_;
    platform::AbsentMouse mouse_;
    std::unique_ptr<platform::ProgramContext> context_;
    std::unique_ptr<drift::DriftViewer> viewer_;
    std::unique_ptr<gextest::GexTest> gextest_;
};

}  // namespace test_apps94
