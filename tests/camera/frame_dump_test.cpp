// Frame dumps through the emulated board: the file's bytes, the averaging
// of the anti-aliased passes, the window they move, and the ways a dump ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "apps/soar/frame_dump.h"
#include "camera_rig.h"

namespace {

using camera_test::CameraRig;
using camera_test::read_file;
using gex::Build;

// Plain char may be signed, and a byte such as 230 would then compare as a negative number. at()
// throws when the file is shorter than expected.
std::uint8_t byte_at(const std::string& s, std::size_t i) { return static_cast<std::uint8_t>(s.at(i)); }

// Red tells the column, green the line and blue is constant, so a swapped channel or line shows.
// Red wraps past column 25, since 10 x 26 no longer fits a byte.
board::PixelColour place_colour(const board::PixelQuery& q) {
    return {static_cast<std::uint8_t>(10 * q.x), static_cast<std::uint8_t>(20 * q.y), 5};
}

TEST(FrameDump, PlainDumpWritesTheHeaderAndTheLinesBottomUpInFileOrder) {
    CameraRig rig(Build::soar, 4, 3);
    rig.board().set_picture(place_colour);
    const std::string out = rig.frame("f");
    EXPECT_EQ(out,
              "dump frame buffer, antialias=0\n"
              "read pixels, line 0\n"
              "captured pass 0 of 1\n"
              "dumping image to file dump0.tga\n");
    const std::string file = read_file("dump0.tga");
    ASSERT_EQ(file.size(), 18u + 4 * 3 * 3);
    // The length is given because the header is full of zero bytes, at which a plain C string
    // would end. Type 2 is uncompressed true colour; width 4 and height 3 follow low byte first,
    // then 24 bits a pixel.
    const std::string header("\0\0\2\0\0\0\0\0\0\0\0\0\4\0\3\0\x18\0", 18);
    EXPECT_EQ(file.substr(0, 18), header);
    // Line 2 first; each pixel blue, green, red.
    for (int i = 0; i < 3; ++i)
        for (int x = 0; x < 4; ++x) {
            const std::size_t at = 18 + (static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(x)) * 3;
            EXPECT_EQ(byte_at(file, at), 5);
            EXPECT_EQ(byte_at(file, at + 1), 20 * (2 - i));
            EXPECT_EQ(byte_at(file, at + 2), 10 * x);
        }
    rig.frame("f");
    EXPECT_TRUE(std::filesystem::exists("dump1.tga"));
}

TEST(FrameDump, WithoutAPictureTheDumpShowsTheViewsBackground) {
    CameraRig rig(Build::soarh, 2, 1);
    rig.frame("f");
    const std::string file = read_file("dump0.tga");
    ASSERT_EQ(file.size(), 18u + 2 * 3);
    // Background (0.4, 0.6, 0.9) as blue, green, red bytes.
    EXPECT_EQ(byte_at(file, 18), 230);
    EXPECT_EQ(byte_at(file, 19), 153);
    EXPECT_EQ(byte_at(file, 20), 102);
}

TEST(FrameDump, VgaDumpHasEveryLineAndStartsWithTheLastOne) {
    CameraRig rig(Build::soar, 640, 480);
    // Lines go up to 479, so they are halved to fit a byte. Columns are simply cut to their low
    // eight bits.
    rig.board().set_picture([](const board::PixelQuery& q) {
        return board::PixelColour{static_cast<std::uint8_t>(q.x), static_cast<std::uint8_t>(q.y >> 1), 0};
    });
    const std::string out = CameraRig::printing([&] { soar::dump_frame_buffer(rig.eye, 640, 480, 0); });
    EXPECT_NE(out.find("read pixels, line 464\n"), std::string::npos);
    const std::string file = read_file("dump0.tga");
    ASSERT_EQ(file.size(), 18u + 640 * 480 * 3);
    // Width and height are two bytes each, low byte first: 640 is 0x80 and then 2.
    EXPECT_EQ(byte_at(file, 12) | byte_at(file, 13) << 8, 640);
    EXPECT_EQ(byte_at(file, 14) | byte_at(file, 15) << 8, 480);
    EXPECT_EQ(byte_at(file, 18 + 1), 479 >> 1);
    // Red of the last pixel in the first row, 639 & 0xFF = 127. A row of the wrong length would
    // put another column here.
    EXPECT_EQ(byte_at(file, 18 + 3 * 639 + 2), 639 & 0xFF);
    EXPECT_EQ(byte_at(file, file.size() - 2), 0);  // the last pixel is line 0
}

TEST(FrameDump, AntialiasedDumpAveragesFivePassesAndRestoresTheWindow) {
    CameraRig rig(Build::soar, 3, 2);
    std::set<std::pair<float, float>> windows;
    rig.board().set_picture([&](const board::PixelQuery& q) {
        // The picture function is asked once a pixel, but the set keeps each window once, so its
        // size counts the different windows used.
        windows.insert({q.x0, q.y1});
        // Red 255 in every pass, green 0, blue 100 in one pass only.
        const bool first = q.x0 == -1.0f;
        return board::PixelColour{255, 0, static_cast<std::uint8_t>(first ? 100 : 0)};
    });
    const std::string out = rig.frame("F");
    EXPECT_NE(out.find("dump frame buffer, antialias=1\n"), std::string::npos);
    EXPECT_NE(out.find("captured pass 4 of 5\n"), std::string::npos);
    const std::string file = read_file("dump0.tga");
    ASSERT_EQ(file.size(), 18u + 3 * 2 * 3);
    // The sum of five passes is multiplied by 51 / 256, just under a fifth: blue is 5100 >> 8 =
    // 19, not 20, and full red cannot go above 254.
    EXPECT_EQ(byte_at(file, 18), 100 * 51 >> 8);  // blue
    EXPECT_EQ(byte_at(file, 19), 0);
    EXPECT_EQ(byte_at(file, 20), 254);  // 1275 x 51 >> 8
    // Each pass saw its own window; afterwards the view has its own again.
    EXPECT_EQ(windows.size(), 5u);
    EXPECT_TRUE(windows.count({-1.0f + 0.0012f, 0.75f + 0.0014649f}));
    float x0, y0, x1, y1, zeye;
    gex_GetViewProjection(rig.eye, &x0, &y0, &x1, &y1, &zeye);
    EXPECT_EQ(x0, -1.0f);
    EXPECT_EQ(y1, 0.75f);
    // The window has to be restored twice, in the host's view and in the board's copy. Either one
    // left shifted would move the frames drawn after the dump.
    EXPECT_EQ(rig.board().float_field(rig.eye->remote, "x0"), -1.0f);
    EXPECT_EQ(rig.board().float_field(rig.eye->remote, "zeye"), 1.3f);

    // A still scene gives the same picture twice.
    rig.frame("F");
    // Sums left over from the first dump would make this one brighter.
    EXPECT_EQ(read_file("dump1.tga"), file);
}

TEST(FrameDump, EscapeAbandonsTheDumpAndOtherKeysAreUsedUp) {
    CameraRig rig(Build::soar, 4, 40);
    // The frame reads the f; the 5 and Escape stay in the keyboard until the dump itself looks for
    // keys.
    rig.keys().type("f5\033");
    const std::string out = rig.frame();
    EXPECT_EQ(out.find("dumping image"), std::string::npos);
    EXPECT_NE(out.find("read pixels, line 0\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("dump0.tga"));
    EXPECT_EQ(rig.camera().z_velocity, 0.0f);  // the 5 went to the dump
    // Escape must be used up too: left pending, the next frame would read it as the key that ends
    // the program.
    EXPECT_EQ(rig.keys().pending(), 0u);
    EXPECT_EQ(rig.board().float_field(rig.eye->remote, "x0"), -1.0f);
    // The abandoned dump took no number.
    rig.frame("f");
    EXPECT_TRUE(std::filesystem::exists("dump0.tga"));
}

TEST(FrameDump, AFileThatCannotBeCreatedIsReportedAndNotCounted) {
    CameraRig rig(Build::soar, 2, 2);
    // A directory of that name makes creating the file fail.
    std::filesystem::create_directory("dump0.tga");
    const std::string out = rig.frame("f");
    EXPECT_NE(out.find("Failed to create dump file dump0.tga\n"), std::string::npos);
    EXPECT_EQ(soar::viewer().dump.dumped_frames, 0);
    rig.frame("5");  // the run goes on
    EXPECT_FLOAT_EQ(rig.camera().z_velocity, 0.3f);
}

TEST(FrameDump, ALargerDumpGrowsTheBuffersAndRefusesSizesTheFileCannotHold) {
    CameraRig rig(Build::soar, 2, 2);
    rig.board().set_picture(place_colour);
    // This small dump comes first so that the buffers already exist and the next one has to
    // enlarge them.
    CameraRig::printing([&] { soar::dump_frame_buffer(rig.eye, 2, 2, 0); });
    CameraRig::printing([&] { soar::dump_frame_buffer(rig.eye, 1100, 3, 0); });  // wider than 1024 pixels
    const std::string file = read_file("dump1.tga");
    ASSERT_EQ(file.size(), 18u + 1100 * 3 * 3);
    // Column 25 is the last whose red, 250, does not wrap.
    EXPECT_EQ(byte_at(file, 18 + 3 * 25 + 2), 250);
    // The header keeps the width in 16 bits, so 65535 is the most it can hold.
    EXPECT_EQ(CameraRig::printing([&] { soar::dump_frame_buffer(rig.eye, 70000, 1, 0); }),
              "Cannot dump a frame of 70000 x 1 pixels\n");
    // The refused size took no number: only the two written files count.
    EXPECT_EQ(soar::viewer().dump.dumped_frames, 2);
}

}  // namespace
