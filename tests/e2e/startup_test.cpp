// The library's start-up against the board that the platform finds behind
// the link: the boot, the scene root, the readers bound per build, the
// render properties, and the refusal of a second start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/default_board.h"
#include "lib/core/properties.h"
#include "lib/load/startup/gex_init.h"
#include "lib/load/startup/gex_readers.h"
#include "lib/load/older/gexfile.h"
#include "support/twin_session.h"

namespace {

// Written by the fake readers and read by reader_of, which sets it back to -1 before each call.
int last_reader = -1;

// Every N makes a separate function with its own address, so calling a bound pointer tells which
// reader it is. The null result means that no node is made.
template <int N>
gex_node* fake_reader(const char*) {
    last_reader = N;
    return nullptr;
}

// The position in this list has to equal the gex_reader_id value, since the tests compare the N
// that a call records with that enum.
gex_library_readers fake_readers() {
    return {{fake_reader<0>, fake_reader<1>, fake_reader<2>, fake_reader<3>, fake_reader<4>, fake_reader<5>,
             fake_reader<6>, fake_reader<7>},
            nullptr,
            nullptr};
}

// Which reader a bound function is (-1: none bound).
int reader_of(gex_LOAD_FUNCTION f) {
    if (!f) return -1;
    last_reader = -1;
    f("anything");
    return last_reader;
}

// Takes ownership of a malloc'd string: the text is copied before it is freed. A null pointer
// becomes "<null>", so a comparison fails with a readable value instead of crashing.
std::string taken(char* text) {
    std::string s = text ? text : "<null>";
    std::free(text);
    return s;
}

// Runs each test once per build on a fresh board. The build and clock members are set up before
// SetUp and last until after TearDown, so both run under the chosen build.
class Startup : public ::testing::TestWithParam<gex::Build> {
protected:
    void SetUp() override {
        clean();
        board::install_default_board(test_support::action_list_for(GetParam()), test_support::twin_factory(GetParam()));
    }
    void TearDown() override {
        // The list is a copy, so freeing nodes cannot disturb the loop. It goes from the back, and
        // the board's violations are checked afterwards so that faults caused by the freeing count
        // too.
        std::vector<gex_node*> left = gex::registered_nodes();
        for (auto it = left.rbegin(); it != left.rend(); ++it) free_node(*it);
        if (board::HyperloomBoard* b = board()) {
            EXPECT_EQ(b->violations(), std::vector<std::string>{});
        }
        // The device is let go while the boards are still installed.
        QTV_device.reset();
        board::remove_default_boards();
        clean();
    }
    // Runs before and after each test. The library accepts one start only, so without this reset a
    // later test would have its first start refused.
    static void clean() {
        test_support::reset_library_state();
        gex::load::reset_init();
        gex::load::reset_file_paths();
        gex::older::reset_file_paths();
    }
    int init(std::vector<std::string> words) {
        // The strings are kept in a member because argv_ points into their buffers. They must not
        // change until the next init, which rebuilds both.
        words_ = std::move(words);
        argv_.clear();
        for (std::string& w : words_) argv_.push_back(w.data());
        return gex::load::init_library(static_cast<int>(argv_.size()), argv_.data(), fake_readers());
    }
    // The start-up with its messages (the missing boot files) kept off the log.
    int quiet_init(std::vector<std::string> words) {
        ::testing::internal::CaptureStdout();
        const int result = init(std::move(words));
        // Only standard output is caught here; the test of the entry trace captures standard error
        // itself.
        printed_ = ::testing::internal::GetCapturedStdout();
        return result;
    }
    board::HyperloomBoard* board() { return board::default_board(0x150); }

    gex::ScopedBuild build_{GetParam()};
    platform::SteppingClock clock_;
    // Must be declared after clock_, which it refers to; members are destroyed in reverse, so it
    // goes first.
    platform::ScopedClock scoped_clock_{clock_};
    std::vector<std::string> words_;
    std::vector<char*> argv_;
    std::string printed_;
};

// The two extension lists are compared as whole strings, so the order of the extensions matters;
// some holds a sample of single bindings.
struct Bindings {
    const char* objects;
    const char* texmaps;
    std::vector<std::pair<const char*, gex_reader_id>> some;
};

Bindings expected_bindings(gex::Build b) {
    using id = gex_reader_id;
    // The same extension can mean different readers: .bsl goes to the glm reader in soarb and
    // soarc but to the bsl reader in soar.
    if (gex::is_d_to_k(b)) return {".q2f", ".tqm .glm .rzm .bil", {{".q2f", id::q2f}, {".rzm", id::glm}, {".bil", id::bil}}};
    if (gex::is_bc(b)) return {".bgf", ".bsl .rzm .tqm .tga .rgb", {{".bgf", id::bgf}, {".bsl", id::glm}, {".rgb", id::sgi}}};
    return {".bgf", ".bsl .tqm .tga .rgb", {{".bgf", id::bgf}, {".bsl", id::bsl}, {".tga", id::tga}}};
}

TEST_P(Startup, BootsTheBoardAndBindsTheBuildsReaders) {
    // Two properties are made non-zero beforehand, so the loop at the end proves that the start
    // clears them.
    render_properties[3][0] = 5;
    render_properties[15][1] = 6;
    ASSERT_EQ(quiet_init({"soar", "x"}), 1);
    EXPECT_EQ(gex_inited, 1);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->records_of(0).size(), 1u);  // the start-up text

    const gex::Build b = GetParam();
    const Bindings want = expected_bindings(b);
    const bool older = gex::is_d_to_k(b);
    EXPECT_EQ(taken(older ? gex::older::gex_GetGeometryFileExts() : gex_GetObjectFileExtns()), want.objects);
    EXPECT_EQ(taken(older ? gex::older::gex_GetTextureFileExts() : gex_GetTexmapFileExtns()), want.texmaps);
    for (const auto& [ext, reader] : want.some) {
        SCOPED_TRACE(ext);
        // The object table is asked first and the texture table second, so .rzm, which is no
        // object extension, falls through to its texture reader.
        gex_LOAD_FUNCTION f = older ? (gex::older::gex_GetExtnGeoLoadFunc(ext) ? gex::older::gex_GetExtnGeoLoadFunc(ext)
                                                                            : gex::older::gex_GetExtnTexLoadFunc(ext))
                                    : (gex_GetExtnObjectLoadFunc(ext) ? gex_GetExtnObjectLoadFunc(ext)
                                                                      : gex_GetExtnTexmapLoadFunc(ext));
        EXPECT_EQ(reader_of(f), static_cast<int>(reader));
    }
    // The other layer's tables stay empty.
    if (older) {
        EXPECT_EQ(gex_GetExtnObjectLoadFunc(".bgf"), nullptr);
        EXPECT_EQ(gex_GetExtnObjectLoadFunc(".q2f"), nullptr);
    } else {
        EXPECT_EQ(gex::older::gex_GetExtnGeoLoadFunc(".q2f"), nullptr);
    }

    for (int i = 0; i < 16; ++i) {
        // Starting from -1 tells a property that reads as 0 from a call that wrote nothing.
        std::int32_t value = -1;
        EXPECT_EQ(gex_GetRenderProperty(i, &value), 0) << i;
        EXPECT_EQ(value, 0) << i;
    }
}

TEST_P(Startup, ASecondStartSendsNothingAndKeepsTheTables) {
    ASSERT_EQ(quiet_init({"soar"}), 1);
    // Reader 9 is outside the bound range of 0 to 7. If the second start bound the tables again,
    // the lookup would find the build's own reader instead of 9.
    const bool older = gex::is_d_to_k(GetParam());
    if (older)
        gex::older::gex_SetExtnGeoLoadFunc(".q2f", fake_reader<9>);
    else
        gex_SetExtnObjectLoadFunc(".bgf", fake_reader<9>);
    const std::size_t records = board()->records().size();

    // Even the builds that list their words print nothing for a refused start.
    EXPECT_EQ(quiet_init({"soar", "/tranny", "elsewhere"}), 0);
    EXPECT_EQ(printed_, "");
    EXPECT_EQ(board()->records().size(), records);
    EXPECT_EQ(reader_of(older ? gex::older::gex_GetExtnGeoLoadFunc(".q2f") : gex_GetExtnObjectLoadFunc(".bgf")), 9);
    EXPECT_EQ(gex_inited, 1);
}

TEST_P(Startup, OnlySoarTracesTheEntryOfEveryStart) {
    gex_WarningLevel = 4;
    ::testing::internal::CaptureStderr();
    quiet_init({"soar"});
    quiet_init({"soar"});
    const std::string traced = ::testing::internal::GetCapturedStderr();
    gex_WarningLevel = 0;
    const std::string entry = "gEX Warning (DEBUG) : gex_Init\n\n";
    std::size_t count = 0;
    for (std::size_t at = traced.find(entry); at != std::string::npos; at = traced.find(entry, at + 1)) ++count;
    // Two starts give two traces although the second is refused, so the trace comes before the
    // refusal.
    EXPECT_EQ(count, gex::is_older(GetParam()) ? 0u : 2u) << traced;
}

TEST_P(Startup, OnlySoarbAndSoarcListTheirWords) {
    ASSERT_EQ(quiet_init({"soar", "x~y"}), 1);
    const std::string listing = "gex_Init 2 args which are\n  soar\n  x~y\n";
    // The listing is compared as a prefix because other boot messages may follow it.
    if (gex::is_bc(GetParam()))
        EXPECT_EQ(printed_.substr(0, listing.size()), listing);
    else
        EXPECT_EQ(printed_.find("gex_Init"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, Startup, ::testing::ValuesIn(gex::all_builds),
                         [](const auto& info) { return std::string(gex::build_name(info.param)); });

}  // namespace

namespace {

TEST(Shutdown, ExitAndConfigOnlyTrace) {
    gex::ScopedBuild soar(gex::Build::soar);
    gex_WarningLevel = 4;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The call returns, so the test process goes on to gex_Config.
    gex_Exit(3);
    gex_Config();
    std::string out = ::testing::internal::GetCapturedStdout();
    // The two streams are joined, so the test does not depend on which one carries a trace.
    out += ::testing::internal::GetCapturedStderr();
    gex_WarningLevel = 0;
    EXPECT_NE(out.find("gex_Exit code 3"), std::string::npos) << out;
    EXPECT_NE(out.find("gex_Config"), std::string::npos) << out;
}

}  // namespace

namespace {

// The library's own start-up binds the real readers.
TEST_P(Startup, GexInitBindsTheLibrarysOwnReaders) {
    // The arguments are filled by hand because init() would pass the fake readers.
    words_ = {"soar"};
    argv_ = {words_[0].data()};
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(gex_Init(1, argv_.data()), 1);
    ::testing::internal::GetCapturedStdout();
    if (gex::is_d_to_k(GetParam())) {
        // Addresses are compared here; calling a real reader would make it look for a file.
        EXPECT_EQ(gex::older::gex_GetExtnGeoLoadFunc(".q2f"), &gex_q2fRead);
        EXPECT_EQ(gex::older::gex_GetExtnTexLoadFunc(".tqm"), &gex_tqmRead);
        EXPECT_EQ(gex::older::gex_GetExtnTexLoadFunc(".bil"), &gex_bilRead);
    } else {
        EXPECT_EQ(gex_GetExtnObjectLoadFunc(".bgf"), &gex_bgfRead);
        EXPECT_EQ(gex_GetExtnTexmapLoadFunc(".tga"), &gex_tgaRead);
        EXPECT_EQ(gex_GetExtnTexmapLoadFunc(".rgb"), &gex_sgiRead);
    }
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(gex_Init(1, argv_.data()), 0);  // a second start is refused
    ::testing::internal::GetCapturedStdout();
}

}  // namespace
