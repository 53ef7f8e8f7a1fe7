#include "screen_door.h"

namespace soar {

namespace {

// The tables are a fixed pseudo-random pattern: the classic C library's
// linear congruential generator from a seed, each value 1 + (bits 16-30 mod
// 30). The two builds' tables differ only in the seed.
constexpr ScreenDoorTable make_table(std::uint32_t seed) {
    ScreenDoorTable table{};
    std::uint32_t s = seed;
    for (auto& value : table) {
        s = s * 1103515245u + 12345u;
        value = static_cast<std::uint8_t>(1 + ((s >> 16) & 0x7FFF) % 30);
    }
    return table;
}

constexpr ScreenDoorTable standard_table = make_table(1);
constexpr ScreenDoorTable other_table = make_table(2);

}  // namespace

const ScreenDoorTable& screen_door_table(gex::Build build) {
    using gex::Build;
    return build == Build::soarf || build == Build::soarj || build == Build::soark ? other_table : standard_table;
}

}  // namespace soar
