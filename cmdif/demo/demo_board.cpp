#include "cmdif/demo/demo_board.h"

#include "cmdif/cmdif.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace demo {

using namespace cmdif;

Display read_display(const platform::Environment& env, std::uint32_t default_word, float far_distance) {
    Display display;
    display.left_word = env2hex(env, "LEFTMAGIC", default_word);
    display.right_word = env2hex(env, "RIGHTMAGIC", default_word);
    display.near_distance = 12.8f;
    display.far_distance = far_distance;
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
        return {0, eyes.view1, nullptr};
    }
    return eyes;
}

Eyes initialize_all(const Display& display, int channel_a, int channel_b) {
    std::printf("initialize all\n");
    initialize_qob(display, channel_a, channel_b);
    return initialize_eyes(display, channel_a, channel_b);
}

void eyeStuff(QOBview* view, int eye) {
    if (view == nullptr) return;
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
            if (std::fread(bytes, 1, sizeof bytes, file.get()) == 0) break;
            std::array<std::uint32_t, block_texels> block{};
            for (std::size_t i = 0; i < block_texels; ++i)
                block[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                           static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
            QOBfxtexels(block.data(), block_texels);
            texels += static_cast<int>(block_texels);
        }
    }
    std::printf("%d texels read\n", texels);
    return QOBloadObject(makeWumName(env, "flame.w2m").c_str(), texture_names);
}

float _atan2deg(float y, float x) {
    if (x * x < 0.0001f) return y > 0 ? 90.0f : -90.0f;
    return std::atan2(y, x) / degrees_to_radians;
}

void look_at(QOBview* view, const float eye[3], const float target[3], float roll) {
    if (view == nullptr) return;
    const float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float heading = -_atan2deg(d[2], d[0]);
    float turn[16];
    matIdentity(turn);
    matRotate(turn, -heading, 1, 1);
    float turned[3];
    for (int c = 0; c < 3; ++c) turned[c] = d[0] * turn[c] + d[1] * turn[4 + c] + d[2] * turn[8 + c];
    const float elevation = _atan2deg(turned[1], turned[0]);
    float* m = view->matrix;
    matIdentity(m);
    matRotate(m, roll, 2, 1);
    matRotate(m, elevation, 0, 1);
    matRotate(m, heading - 90.0f, 1, 1);
    matTranslate(m, eye[0], eye[1], eye[2], 1);
}

void affine_inverse(float* out, const float* m) {
    // Inverse of the upper 3 x 3 by cofactors; the translation row follows.
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const float A = e * i - f * h, B = f * g - d * i, C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    const float r = det != 0.0f ? 1.0f / det : 0.0f;
    float inv[16] = {A * r, (c * h - b * i) * r, (b * f - c * e) * r, 0,
                     B * r, (a * i - c * g) * r, (c * d - a * f) * r, 0,
                     C * r, (b * g - a * h) * r, (a * e - b * d) * r, 0,
                     0,     0,                   0,                   1};
    for (int col = 0; col < 3; ++col)
        inv[12 + col] = -(m[12] * inv[col] + m[13] * inv[4 + col] + m[14] * inv[8 + col]);
    std::memcpy(out, inv, sizeof inv);
}

void print_matrix(const float* m, const char* title) {
    float inverse[16];
    affine_inverse(inverse, m);
    float p[16];
    matMultiply(p, m, inverse);
    float sum = 0;
    for (float v : p) sum += v * v;
    if (sum >= 3.99f && sum <= 4.01f) return;
    auto rows = [](const float* r) {
        for (int i = 0; i < 4; ++i)
            std::printf(" [ %3.3f, %3.3f, %3.3f, %3.3f ]\n", r[4 * i], r[4 * i + 1], r[4 * i + 2], r[4 * i + 3]);
    };
    std::printf("MATRIX %s >>>>>\n", title);
    rows(m);
    std::printf("concat with inverse %s >>>>>\n", title);
    rows(p);
}

bool frame_limit_reached(platform::ProgramContext& context) {
    const platform::FrameLimit& limit = context.frame_limit();
    return limit.limit() && limit.frames_begun() >= *limit.limit();
}

}  // namespace demo
