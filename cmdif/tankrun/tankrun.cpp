/*
 * Sets up a terrain, a square of tanks and two reusable explosions on the renderer board, then
 * draws frames until the frame limit is reached. The state that changes lives in one Battle, which
 * set_up fills and run_frame advances. A frame moves the camera, waits for the board, sends the
 * fog colour and renders; after that it either starts an explosion at the next tank or ages the
 * ones that are lit. The renderer must be booted before set_up, since set_up already loads objects
 * and writes records.
 */
#include "cmdif/tankrun/tankrun.h"

#include "cmdif/cmdif.h"
#include "cmdif/demo/demo_board.h"
#include "cmdif/demo/demo_records.h"
#include "cmdif/demo/view_matrices.h"
#include "cmdif/tankrun/keypad_camera.h"
#include "cmdif/tankrun/random_table.h"
#include "platform/exit.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace tankrun {
namespace {

using namespace cmdif;

constexpr int tank_rows = 4;
constexpr int tank_count = tank_rows * tank_rows;
constexpr int slot_count = 2;
// Shorter than an explosion's life of 171 fades, so the two slots overlap; a slot comes round
// again after 200 frames, by which time fade has switched it off.
constexpr int frames_between_explosions = 100;
constexpr int explosion_end = 170;

struct Explosion {
    QOBinstance* instance = nullptr;
    QOBlight* light = nullptr;
    // Fades counted so far. Starting at 100, a slot's first explosion ends on its 71st fade; fade
    // then resets the counter to 0, so later ones end on their 171st.
    int counter = 100;
};

// Everything the frame loop moves.
struct Battle {
    explicit Battle(platform::ProgramContext& c) : context(c) {}
    platform::ProgramContext& context;
    demo::Records records;
    demo::Eyes eyes;
    std::array<QOBinstance*, tank_count> tanks{};
    std::array<Explosion, slot_count> explosions{};
    // Next tank for each slot. As the slots take turns, the explosions visit tanks 0, 5, 1, 6, 2,
    // 7 and so on, each cursor wrapping after tank 15.
    std::array<int, slot_count> cursors = {0, 5};
    int toggle = 0;
    int frame = 0;
    float t = 0;  // fog time
    KeypadCamera camera;
    RandomTable random;
};

// Rebuilds the matrix from the identity, so the sinking that fade added during the slot's previous
// explosion does not carry over. The inverse is taken last, from the finished matrix.
void place_explosion(QOBinstance* instance, float x, float y, float z) {
    matIdentity(instance->matrix);
    matTranslate(instance->matrix, 0, 0.5f, 0, 1);
    matScale(instance->matrix, 80, 80, 80, 1);
    matTranslate(instance->matrix, x, y, z, 1);
    matInvert(instance->inverse, instance->matrix);
}

// Leaves position and colour as they are; explode sets type, ranges, colour and position again
// when the slot's light is next needed.
void set_dark(QOBlight* light) {
    light->type = 3;
    light->range[0] = 0;
    light->range[1] = 0.01f;
}

QOBlight* make_light(Battle& battle, std::int32_t type, float r, float g, float b, float x, float y, float z) {
    QOBlight* light = battle.records.keep(QOBcreateLight());
    if (light == nullptr) return nullptr;
    QOBinitLight(light, type, r, g, b, x, y, z);
    return light;
}

void set_up(Battle& battle, const demo::Display& display) {
    const platform::Environment& env = battle.context.env();
    const TexturePathFunction texture_names = [&env](const char* name) {
        return demo::makeTexName(env, name, demo::TextureExtension::as_given);
    };
    // Both views are kept in the records, but the keypad camera steers view1 alone.
    battle.eyes = demo::initialize_all(display, 0, -1);
    battle.records.keep(battle.eyes.view1);
    battle.records.keep(battle.eyes.view2);
    // A scale that does not read as a number keeps the terrain at its size.
    const float s = demo::scan_scale(battle.context.argv()[1], 1.0f);
    const std::int32_t flame = demo::load_flames(env, texture_names("allovem.rzm"), texture_names);

    // Both explosions exist from the start, sharing one flame object and switched off. Later code
    // only moves them and turns them on and off, so nothing is created during the frame loop.
    for (Explosion& e : battle.explosions) {
        e.instance = battle.records.keep(QOBcreateInstance());
        if (e.instance == nullptr) continue;
        e.instance->object = flame;
        place_explosion(e.instance, 0, 0, -6000);
        e.instance->effect = 1;
        e.instance->on = 0;
        QOBwriteInstance(e.instance);
    }

    const QOBtextureResult* texture = QOBfindTexture(texture_names("tank.rzm").c_str(), 0, "tank");
    std::int32_t tank_object = 0;
    bool tank_converted = false;
    for (int i = 0; i < tank_rows; ++i) {
        for (int j = 0; j < tank_rows; ++j) {
            QOBinstance* tank = battle.records.keep(QOBcreateInstance());
            // The flag records the attempt, not its outcome, so the tank file is loaded once for
            // all 16 tanks even if that load fails.
            if (!tank_converted) {
                tank_object = QOBloadObject(demo::makeWumName(env, "tank_dea.q2f").c_str(), texture_names);
                tank_converted = true;
            }
            // Drawn before the null check, so a tank that could not be created still uses up its
            // fraction and the others keep their turns. The first draw is 0.196, a turn of about
            // 7.06.
            const float turn = battle.random.next_random() * 36.0f;
            battle.tanks[i * tank_rows + j] = tank;
            if (tank == nullptr) continue;
            tank->object = tank_object;
            matIdentity(tank->matrix);
            matRotate(tank->matrix, turn, 1, 1);
            // With 530 units between tanks, x takes -795, -265, 265 and 795, while z takes -530,
            // 0, 530 and 1060.
            matTranslate(tank->matrix, (i - 1.5f) * 530.0f, -40.0f, (j - 1) * 530.0f, 1);
            matInvert(tank->inverse, tank->matrix);
            tank->on = 1;
            if (QOBmaterial* material = battle.records.keep(QOBcreateMaterial()); material != nullptr) {
                material->colour[0] = material->colour[1] = material->colour[2] = 0.99f;
                material->specular = 0;
                material->word28 = 0;
                QOBwriteMaterial(material);
                tank->material = material->id;
            }
            // The sixteen tanks share one cached texture; id 0 stands in when its load failed.
            tank->texture = texture != nullptr ? texture->id : 0;
            QOBwriteInstance(tank);
        }
    }

    if (QOBinstance* terrain = battle.records.keep(QOBcreateInstance()); terrain != nullptr) {
        terrain->object = QOBloadObject(demo::makeWumName(env, battle.context.argv()[2]).c_str(), texture_names);
        matIdentityPair(terrain->matrix, terrain->inverse);
        matScalePair(terrain->matrix, terrain->inverse, s, s, s);
        matTranslatePair(terrain->matrix, terrain->inverse, 0, -40, 0);
        terrain->on = 1;
        QOBwriteInstance(terrain);
    }

    QOBwriteLight(make_light(battle, 2, 0.2f, 0.2f, 0.3f, -0.577f, 0.577f, -0.577f));
    QOBwriteLight(make_light(battle, 0, 0.65f, 0.65f, 0.43f, 1, 1, -1));
    for (Explosion& e : battle.explosions) {
        e.light = make_light(battle, 3, 0.99f, 0.55f, 0.2f, -10000, -10000, -10000);
        if (e.light == nullptr) continue;
        set_dark(e.light);
        QOBwriteLight(e.light);
    }

    for (Explosion& e : battle.explosions) e.counter = 100;
    QOBsetBackGND(0.2f, 0.3f, 0.6f);
    QOBfog(1, 7000, 12000, 0.1f, 0.2f, 0.3f);
    // One picture is rendered before the loop, because each run_frame first waits for the board
    // and only then renders.
    QOBrenderScene();
}

// Polls until the board has taken the last frame in; a dead link ends the
// wait, since it would never answer.
void wait_for_board(const Battle& battle) {
    int failed = 0;
    while (QOBready() != 1) {
        if (!link_alive) return;
        ++failed;
        // Prints at failed poll 65535 and then every 65536 polls, so a long wait shows without
        // flooding the output.
        if ((failed & 0xffff) == 0xffff) std::printf("Waited %d times\n", failed);
    }
    // Reached with no failed poll only when the board was ready at the first question.
    if (failed == 0) std::printf("Polls 0 frame %d\n", battle.frame);
}

// Restarting the frame count here makes the next explosion due in 100 frames, since run_frame
// tests for exactly that number. The counter is left alone: fade has already returned it to 0, or
// it still holds its starting value.
void explode(Battle& battle) {
    battle.frame = 0;
    const int slot = battle.toggle;
    battle.toggle ^= 1;
    const QOBinstance* tank = battle.tanks[battle.cursors[slot]];
    battle.cursors[slot] = (battle.cursors[slot] + 1) % tank_count;
    float identity[16];
    matIdentity(identity);
    QOBsfx(1, 0, identity);
    // Elements 12 to 14 hold the tank's translation. A tank that was never created puts the
    // explosion at the origin.
    const float x = tank ? tank->matrix[12] : 0, y = tank ? tank->matrix[13] : 0, z = tank ? tank->matrix[14] : 0;
    Explosion& e = battle.explosions[slot];
    if (e.instance != nullptr) {
        place_explosion(e.instance, x, y, z);
        e.instance->on = 1;
        QOBwriteInstance(e.instance);
    }
    if (e.light != nullptr) {
        e.light->vector[0] = x;
        e.light->vector[1] = y + 180;
        e.light->vector[2] = z;
        e.light->type = 1;
        e.light->colour[0] = e.light->colour[1] = e.light->colour[2] = 0.99f;
        e.light->range[0] = 480;
        e.light->range[1] = 1200;
        QOBwriteLight(e.light);
    }
}

// Ages one lit explosion by a frame; a slot that is off or has no instance is skipped, so its
// counter stands still.
void fade(Explosion& e) {
    if (e.instance == nullptr || !e.instance->on) return;
    e.counter += 1;
    if (e.counter > explosion_end) {
        e.counter = 0;
        e.instance->on = 0;
        QOBwriteInstance(e.instance);
        if (e.light != nullptr) {
            set_dark(e.light);
            QOBwriteLight(e.light);
        }
        return;
    }
    // A full life has 170 sinking steps before the one that switches it off, about 119 units in
    // all. The light drops by the same 0.7 to stay with the flame.
    matTranslate(e.instance->matrix, 0, -0.7f, 0, 1);
    QOBwriteMatrix(e.instance);
    if (e.light != nullptr) {
        e.light->vector[1] -= 0.7f;
        // Both ranges shrink by the same factor, keeping their ratio; after 170 steps the outer
        // one has gone from 1200 to about 19.
        e.light->range[0] *= 0.976f;
        e.light->range[1] *= 0.976f;
        // Red is left alone and blue falls faster than green, so the white flash turns orange and
        // then red.
        e.light->colour[1] *= 0.984f;
        e.light->colour[2] *= 0.976f;
        QOBwriteLight(e.light);
    }
}

void run_frame(Battle& battle) {
    battle.frame += 1;
    battle.t += 0.0213f;
    const float t = battle.t;
    // Each channel swings between 0.2 and 0.8. The three different frequencies keep the channels
    // from rising and falling together.
    const float r = 0.2f + 0.3f * (1 + std::sin(1.14f * t));
    const float g = 0.2f + 0.3f * (1 + std::sin(1.4f * t));
    const float b = 0.2f + 0.3f * (1 + std::cos(1.734f * t));
    battle.camera.frame(battle.context.keyboard(), battle.eyes.view1);
    wait_for_board(battle);
    QOBfog(1, 7000, 12000, r, g, b);
    QOBrenderScene();
    if (battle.frame == frames_between_explosions) {
        explode(battle);
        // A new explosion is not aged in the frame that starts it. The picture was already
        // rendered above, so the explosion first shows in the next one, at full size and
        // brightness.
        return;
    }
    for (Explosion& e : battle.explosions) fade(e);
}

int run_tanks(Battle& battle, const demo::Display& display) {
    set_up(battle, display);
    for (;;) {
        // Tested before a frame begins, so the loop never stops halfway through one.
        if (demo::frame_limit_reached(battle.context)) return 0;
        battle.context.frame_begins();
        run_frame(battle);
    }
}

}  // namespace

int run(platform::ProgramContext& context) {
    // The count includes the program's own name, so three arguments must follow it.
    if (context.argc() < 4) {
        std::printf("usage %s: <scale> <w2mfile> <texfile>\n", context.argv()[0]);
        platform::program_exit(666);
    }
    demo::store_program_name(context.argv()[0]);
    const platform::Environment& env = context.env();
    const demo::Display display = demo::read_display(env, 0x3281, 12000.0f);
    demo::boot_renderer(env, 0x200);
    Battle battle(context);
    return run_tanks(battle, display);
}

}  // namespace tankrun
