/*
 * Brings the board up for a demonstration: the display settings choose the screen size, the boot
 * files start the board, the interface is initialised, and then a scene with one or two views is
 * created. The settings travel in a Display record that the later steps read. Views are placed
 * separately, once they exist, and written to the board again after each placement. The flame
 * loader sends its texels before converting the object.
 */
#include "cmdif/demo/demo_board.h"

#include "cmdif/cmdif.h"
#include "filelib/zef_messages.h"
#include "lib/link/endian.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace demo {

using namespace cmdif;

void store_program_name(const char* name) {
    // Static, because progName keeps pointing into this string after the call returns; a later
    // call replaces the text and sets the pointer afresh.
    static std::string stored;
    stored = name != nullptr ? name : "";
    progName = stored.c_str();
}

Display read_display(const platform::Environment& env, std::uint32_t default_word, float far_distance) {
    Display display;
    display.left_word = env2hex(env, "LEFTMAGIC", default_word);
    display.right_word = env2hex(env, "RIGHTMAGIC", default_word);
    display.near_distance = 12.8f;
    display.far_distance = far_distance;
    // The left word alone decides the size, which then serves both eyes.
    display.size = set_screen_size(display.left_word);
    return display;
}

void boot_renderer(const platform::Environment& env, std::uint32_t default_base) {
    const std::uint32_t base = env2hex(env, "TRANSPUTER", default_base);
    const std::string transputer = makegexName(env, "rbmon2.btl");
    const std::string i860 = makegexName(env, "qobrb5.mng");
    start_board(transputer.c_str(), nullptr, i860.c_str(), base, 1, -1);
}

void initialize_qob(const Display& display, int channel_a, int channel_b) {
    std::printf("initialize qob\n");
    const int w = display.size.width;
    const int h = display.size.height;
    const auto left = static_cast<std::int32_t>(display.left_word);
    const auto right = static_cast<std::int32_t>(display.right_word);
    // With one channel for both eyes, pipe 0 takes the left display word and pipe 1 the right.
    // With different channels, including a channel_b of -1, each of the four pipes is given both
    // channels and both words.
    if (channel_a == channel_b) {
        QOBinit(0, w, h, channel_a, -1, -1, left, -1, -1, 0);
        QOBinit(0, w, h, channel_b, -1, -1, right, -1, -1, 1);
        return;
    }
    for (int pipe = 0; pipe < 4; ++pipe) QOBinit(0, w, h, channel_a, channel_b, -1, left, right, -1, pipe);
}

namespace {
QOBview* make_view(const Display& display, int channel) {
    QOBview* view = QOBcreateView();
    if (view == nullptr) return nullptr;
    const auto w = static_cast<float>(display.size.width);
    const auto h = static_cast<float>(display.size.height);
    QOBsetViewParams(view, 1.4f, display.near_distance, display.far_distance, w, h, w / h, channel);
    QOBwriteView(view);
    return view;
}
}  // namespace

Eyes initialize_eyes(const Display& display, int channel_a, int channel_b) {
    std::printf("initialize eyes\n");
    Eyes eyes;
    eyes.scene = QOBcreateScene();
    // The new scene is selected before the views are made.
    QOBsetScene(eyes.scene);
    std::printf("create 1st view\n");
    eyes.view1 = make_view(display, channel_a);
    if (eyes.view1 == nullptr) {
        std::printf("NULL eye\n");
        return {};
    }
    if (channel_b == -1) return eyes;
    std::printf("create 2nd view\n");
    eyes.view2 = make_view(display, channel_b);
    if (eyes.view2 == nullptr) {
        std::printf("NULL rye\n");
        // Scene 0 marks the failure, while the first view is still handed back; a successful
        // single view also has a null view2 but keeps its scene id.
        return {0, eyes.view1, nullptr};
    }
    return eyes;
}

Eyes initialize_all(const Display& display, int channel_a, int channel_b) {
    std::printf("initialize all\n");
    // The interface has to be initialised before the scene and view commands that follow.
    initialize_qob(display, channel_a, channel_b);
    return initialize_eyes(display, channel_a, channel_b);
}

void eyeStuff(QOBview* view, int eye) {
    if (view == nullptr) return;
    // Starting from identity keeps repeated calls from adding up. Each step changes the matrix and
    // its inverse together, so the two stay matched. Eye 0 is shifted by 1.275 with an offset of
    // -0.2147, eye 1 by the same amounts with opposite signs, and -1 gets neither.
    matIdentityPair(view->matrix, view->inverse);
    if (eye != -1) matTranslatePair(view->matrix, view->inverse, eye == 0 ? 1.275f : -1.275f, 0, 0);
    matRotatePair(view->matrix, view->inverse, 180.0f, 1);
    matTranslatePair(view->matrix, view->inverse, 0, 0, -102.0f);
    view->eye_offset = eye == -1 ? 0.0f : (eye == 1 ? 0.2147f : -0.2147f);
    QOBwriteView(view);
}

std::int32_t load_flames(const platform::Environment& env, const std::string& texture_path,
                         const cmdif::TexturePathFunction& texture_names) {
    constexpr std::size_t block_texels = 32;
    int texels = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(texture_path.c_str(), "rb"), std::fclose);
    if (file) {
        std::printf("load flames\n");
        std::uint8_t bytes[block_texels * 4];
        for (;;) {
            // A short last block goes out with zero texels behind the file's.
            std::memset(bytes, 0, sizeof bytes);
            // A file of 200 bytes fills one block of 128 and leaves 72 for a second; the third
            // read returns 0 and ends the loop. The count then says 64 texels, padding included,
            // though the file holds 50.
            if (std::fread(bytes, 1, sizeof bytes, file.get()) == 0) break;
            std::array<std::uint32_t, block_texels> block{};
            get_struct32(bytes, block.data(), sizeof bytes);
            QOBfxtexels(block.data(), block_texels);
            texels += static_cast<int>(block_texels);
        }
    }
    std::printf("%d texels read\n", texels);
    // Runs even when the texel file could not be opened; the message above then reports 0 texels.
    return QOBloadObject(makeWumName(env, "flame.w2m").c_str(), texture_names);
}

bool frame_limit_reached(platform::ProgramContext& context) {
    // Without a limit this is false; with a limit of 10 it turns true once ten frames have begun.
    const platform::FrameLimit& limit = context.frame_limit();
    return limit.limit() && limit.frames_begun() >= *limit.limit();
}

}  // namespace demo
