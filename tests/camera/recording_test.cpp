// Path and event recording (lastrun.spl, lastrun.sfx), the event file reader
// and the playback step with its replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "camera_rig.h"
#include "support/death.h"

namespace {

using camera_test::CameraRig;
using camera_test::read_file;
using camera_test::word_float;
using gex::Build;

void write(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

// Effect codes and x positions the board received.
std::vector<std::pair<std::uint32_t, float>> effects_seen(CameraRig& rig) {
    std::vector<std::pair<std::uint32_t, float>> out;
    for (const board::Record* r : rig.effects()) out.push_back({r->word(0), word_float(r->word(2 + 12))});
    return out;
}

TEST(Recording, ThreeHundredFramesWriteThreePosesAndTheEvents) {
    CameraRig rig(Build::soar);
    soar::set_keyrate_kbd(0.3f, 0.5f);
    rig.frame("5");  // fly forward at 0.5 a frame
    rig.frames(150);
    soar::fraggy_thing(rig.camera().id_matrix, 7, 0.25f, 3);
    rig.frames(148);
    const std::string out = rig.frame("!");  // frame 300
    EXPECT_EQ(out, "dump friggy output\n");
    // Poses at frames 1, 101 and 201, each before that frame's move.
    EXPECT_EQ(read_file("lastrun.spl"),
              "3\n"
              "0.000000 0.000000 0.000000  0.000000 0.000000 0.000000\n"
              "0.000000 0.000000 -50.000000  0.000000 0.000000 0.000000\n"
              "0.000000 0.000000 -100.000000  0.000000 0.000000 0.000000\n");
    EXPECT_EQ(read_file("lastrun.sfx"), "1\n7 0.250000 3   0.000000 0.000000 0.000000\n");
    // The path reads back as a spline file.
    const auto path = init_splines("lastrun.spl");
    ASSERT_TRUE(path);
    ASSERT_EQ(path->size(), 3u);
    EXPECT_EQ((*path)[2].pos[2], -100.0f);

    // Recording goes on: a later ! writes everything so far.
    rig.frames(2);
    rig.frame("!");
    EXPECT_EQ(read_file("lastrun.spl").substr(0, 2), "4\n");

    // | starts afresh.
    rig.frame("|");
    EXPECT_EQ(rig.camera().friggy_ix, 0);
    EXPECT_EQ(rig.camera().fraggy_ix, 0);
    rig.frame("!");
    EXPECT_EQ(read_file("lastrun.spl").substr(0, 2), "1\n");
    EXPECT_EQ(read_file("lastrun.sfx"), "0\n");
}

TEST(Recording, PosesBeyondTheLastSlotAreNotWrittenOut) {
    CameraRig rig(Build::soarb);
    for (int i = 0; i < 300 * 100; ++i) soar::camera_move_kbd(rig.eye, "", "", 0.01f);
    EXPECT_EQ(rig.camera().friggy_ix, 255);
    rig.frame("!");
    int count = 0;
    std::FILE* f = std::fopen("lastrun.spl", "r");
    ASSERT_EQ(std::fscanf(f, "%d", &count), 1);
    std::fclose(f);
    EXPECT_EQ(count, 255);
}

TEST(Recording, EventRecorderStopsAtItsBufferWithOneNotice) {
    CameraRig rig(Build::soar);
    rig.frame();
    const std::string out = CameraRig::printing([&] {
        for (int i = 0; i < 520; ++i) soar::fraggy_thing(rig.camera().id_matrix, 1, 0.0f, 1);
    });
    EXPECT_EQ(rig.camera().fraggy_ix, 512);
    EXPECT_EQ(out, "event recording full: 512 events kept, later ones are dropped\n");
    rig.frame("!");
    EXPECT_EQ(read_file("lastrun.sfx").substr(0, 4), "512\n");
}

TEST(EventFile, ReadsAtMostTheBufferAndOnlyWhatIsThere) {
    CameraRig rig(Build::soar);
    struct Case {
        std::string text;
        int events;
    };
    std::string many = "600\n";
    for (int i = 0; i < 600; ++i) many += "1 0.5 2   1.0 2.0 3.0\n";
    const Case cases[] = {
        {"2\n1 0.5 2 1 2 3\n4 0.25 9   5 6 7\n", 2},
        {many, 512},
        {"9\n1 0.5 2 1 2 3\n", 1},  // the count promises more than the file holds
        {"0\n1 0.5 2 1 2 3\n", 0},
        {"-5\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        write("events.sfx", c.text);
        const std::string out = CameraRig::printing([] { soar::read_fraggy("events.sfx"); });
        EXPECT_EQ(out, "read " + std::to_string(c.events) + " events from fraggy file\n");
        EXPECT_EQ(rig.camera().fraggy_ix, c.events);
    }
    write("events.sfx", "2\n1 0.5 2 1 2 3\n4 0.25 9   5 6 7\n");
    CameraRig::printing([] { soar::read_fraggy("events.sfx"); });
    const soar::fraggy_location& e = rig.camera().fraggy[1];
    EXPECT_EQ(e.knot, 4);
    EXPECT_EQ(e.t, 0.25f);
    EXPECT_EQ(e.code, 9);
    EXPECT_EQ(e.z, 7.0f);
}

TEST(EventFileDeathTest, MissingFileIsFatal) {
    CameraRig rig(Build::soar);
    EXPECT_DIES_PRINTING(
        {
            test_support::keep_nodes_for_exit();
            soar::read_fraggy("nowhere.sfx");
        },
        "couldnt open fraggy file\n");
}

// A straight path of three knots 100 apart on x.
constexpr const char* three_knots = "3\n0 0 0  0 0 0\n100 0 0  0 0 0\n200 0 0  0 0 0\n";

TEST(Playback, FliesTheHeadAlongTheSpline) {
    CameraRig rig(Build::soar);
    write("path.spl", three_knots);
    rig.playback_frame("path.spl", nullptr);
    EXPECT_EQ(rig.board_matrix(rig.head, 12), 0.0f);  // the pose before the step
    for (int i = 0; i < 50; ++i) rig.playback_frame("path.spl", nullptr);
    EXPECT_EQ(rig.camera().camerahead->knot_id, 0);
    EXPECT_NEAR(rig.camera().camera_t, 0.51f, 1e-4);
    // Half way between knots 0 and 100, with the ring's tangents -50 and 100.
    EXPECT_NEAR(rig.board_matrix(rig.head, 12), 31.25f, 0.2f);
    for (int i = 0; i < 100; ++i) rig.playback_frame("path.spl", nullptr);
    EXPECT_EQ(rig.camera().camerahead->knot_id, 1);
    EXPECT_EQ(rig.board().violations(), std::vector<std::string>{});
}

TEST(Playback, RecordedEventsReplayAtTheirPlacesRoundAfterRound) {
    std::string recorded;
    {
        CameraRig rec(Build::soar);
        rec.frames(300);  // three poses
        // Stamped as the step would: one in the middle of the first interval,
        // one after the last pose (closing the ring).
        soar::fraggy_thing(rec.camera().id_matrix, 2, 0.5f, 1);
        rec.camera().id_matrix[3][0] = 77.0f;
        soar::fraggy_thing(rec.camera().id_matrix, 4, 0.25f, 2);
        rec.frame("!");
        recorded = read_file("lastrun.sfx");
    }
    CameraRig rig(Build::soar);
    write("path.spl", three_knots);
    write("lastrun.sfx", recorded);
    std::vector<std::pair<int, int>> fired;  // (frame, code)
    std::size_t seen = 0;
    for (int frame = 0; frame < 900; ++frame) {
        const std::string out = rig.playback_frame("path.spl", "lastrun.sfx");
        if (frame == 0) {
            EXPECT_EQ(out, "read 2 events from fraggy file\n");
        }
        const auto effects = rig.effects();
        for (; seen < effects.size(); ++seen) fired.push_back({frame, static_cast<int>(effects[seen]->word(0))});
    }
    // Knot 2 fires on the interval from knot 0 once t passes 0.5; knot 4 is
    // knot 1 of the ring and fires on the interval from the last knot.
    ASSERT_EQ(fired.size(), 6u);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(fired[2 * round].second, 1);
        EXPECT_EQ(fired[2 * round].first, 300 * round + 51);
        EXPECT_EQ(fired[2 * round + 1].second, 2);
        EXPECT_EQ(fired[2 * round + 1].first, 300 * round + 226);
    }
    EXPECT_EQ(effects_seen(rig)[1].second, 77.0f);
}

TEST(Playback, EventsOfOneFrameFireInConsecutiveFramesAndStampsWrapIntoTheRing) {
    CameraRig rig(Build::soar);
    write("path.spl", three_knots);
    // Two events of one frame; a stamp of 3N (= knot 0); a negative one (= knot N - 1).
    write("events.sfx", "4\n2 0.1 1 0 0 0\n2 0.1 2 0 0 0\n9 0.1 3 0 0 0\n-3 0.1 4 0 0 0\n");
    std::vector<std::pair<int, int>> fired;
    std::size_t seen = 0;
    for (int frame = 0; frame < 320; ++frame) {
        rig.playback_frame("path.spl", "events.sfx");
        const auto effects = rig.effects();
        for (; seen < effects.size(); ++seen) fired.push_back({frame, static_cast<int>(effects[seen]->word(0))});
    }
    // Each waits for the one before; after the last the first comes round again.
    const std::vector<std::pair<int, int>> expected = {{11, 1}, {12, 2}, {111, 3}, {311, 4}, {312, 1}, {313, 2}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(rig.camera().fraggy[2].knot, 0);
    EXPECT_EQ(rig.camera().fraggy[3].knot, 2);
}

// The frames of `frames` playback frames in which an effect started.
std::vector<int> effect_frames(CameraRig& rig, const char* path, const char* events, int frames) {
    std::vector<int> fired;
    std::size_t seen = 0;
    for (int frame = 0; frame < frames; ++frame) {
        rig.playback_frame(path, events);
        for (const std::size_t n = rig.effects().size(); seen < n; ++seen) fired.push_back(frame);
    }
    return fired;
}

// Once the last event has fired the replay starts over at the first, which
// must not fire again on the pass that it fired on: a recording of one pick
// replays that pick once a round, not in every frame of the rest of its
// interval.
TEST(Playback, EachEventFiresOnceAPassOverItsInterval) {
    struct Case {
        const char* path;
        const char* events;
        int frames;
        std::vector<int> fired;
    };
    const Case cases[] = {
        {three_knots, "1\n2 0.5 1   0 0 0\n", 900, {51, 351, 651}},
        {three_knots, "2\n2 0.5 1   0 0 0\n2 0.5 2   0 0 0\n", 900, {51, 52, 351, 352, 651, 652}},
        {"1\n5 5 5  0 0 0\n", "1\n0 0.5 1   0 0 0\n", 300, {51, 151, 251}},  // a ring of one knot
    };
    for (const Case& c : cases) {
        CameraRig rig(Build::soar);
        write("path.spl", c.path);
        write("events.sfx", c.events);
        EXPECT_EQ(effect_frames(rig, "path.spl", "events.sfx", c.frames), c.fired) << c.events;
    }
}

TEST(Playback, AnEmptyEventFileReplaysNothing) {
    CameraRig rig(Build::soar);
    write("path.spl", three_knots);
    write("events.sfx", "0\n");
    for (int frame = 0; frame < 400; ++frame) rig.playback_frame("path.spl", "events.sfx");
    EXPECT_TRUE(rig.effects().empty());
}

TEST(Playback, OlderBuildsReadOnlyTheirKeysAndSoarjHasNoExitKey) {
    CameraRig rig(Build::soarj);
    write("path.spl", three_knots);
    rig.keys().type("\033wr");
    for (int i = 0; i < 3; ++i) rig.playback_frame("path.spl", nullptr);  // Escape does not end soarj
    EXPECT_TRUE(rig.camera().random_state);
    EXPECT_FALSE(rig.camera().wire);
    EXPECT_EQ(soar::camera_dcs(rig.eye), rig.left);  // soarj moves the view's own DCS
}

TEST(PlaybackDeathTest, AnUnreadableSplineFileEndsThePlayback) {
    CameraRig rig(Build::soar);
    write("empty.spl", "0\n");
    for (const char* file : {"missing.spl", "empty.spl"}) {
        EXPECT_EXIT(
            {
                test_support::keep_nodes_for_exit();
                test_support::stdout_to_stderr();
                soar::camera_move(rig.eye, file, nullptr, 0.01f);
            },
            ::testing::ExitedWithCode(154), file == std::string("missing.spl") ? "Failed to open spline file" : "0 knots");
    }
}

TEST(PlaybackDeathTest, EscapeEndsThePlaybackOfSoar) {
    CameraRig rig(Build::soarc);
    write("path.spl", three_knots);
    rig.keys().type("\033");
    EXPECT_EXIT(
        {
            test_support::keep_nodes_for_exit();
            soar::camera_move(rig.eye, "path.spl", nullptr, 0.01f);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
