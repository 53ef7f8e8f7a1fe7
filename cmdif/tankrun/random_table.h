#pragma once
// tankrun's table of random fractions that turn the tanks. The first eight
// entries are the demonstration's own; the other 59 continue them with a
// fixed sequence, frac(0.5 + n * 0.6180339887) mapped onto [0.011, 0.996]
// and rounded to three places (n = 1 .. 59), so every run places the tanks
// alike.
#include <array>

namespace tankrun {

inline constexpr std::array<float, 67> random_table = {
    0.99f,  0.196f, 0.03f,  0.452f, 0.165f, 0.663f, 0.737f, 0.774f, 0.127f, 0.736f, 0.36f,  0.969f,
    0.592f, 0.216f, 0.825f, 0.449f, 0.072f, 0.681f, 0.305f, 0.914f, 0.537f, 0.161f, 0.77f,  0.394f,
    0.017f, 0.626f, 0.25f,  0.859f, 0.483f, 0.106f, 0.715f, 0.339f, 0.948f, 0.571f, 0.195f, 0.804f,
    0.428f, 0.051f, 0.66f,  0.284f, 0.893f, 0.516f, 0.14f,  0.749f, 0.373f, 0.982f, 0.605f, 0.229f,
    0.838f, 0.462f, 0.085f, 0.694f, 0.318f, 0.927f, 0.55f,  0.174f, 0.783f, 0.407f, 0.03f,  0.639f,
    0.263f, 0.872f, 0.495f, 0.119f, 0.728f, 0.352f, 0.961f};

// Steps the cursor on (wrapping at the table's end) and returns that entry:
// the first call gives the second entry.
class RandomTable {
public:
    float next_random() {
        cursor_ = (cursor_ + 1) % static_cast<int>(random_table.size());
        return random_table[cursor_];
    }

private:
    int cursor_ = 0;
};

}  // namespace tankrun
