#pragma once
// The board's own reading of the current library's action codes: a name for
// the trace and the shape of what the host sends and waits for. The current
// library's first build speaks the current list; its later builds an older one;
// the 1994 library the earlier one.
#include <array>
#include <string_view>

namespace board {

enum class ActionList { current, older, earlier };

// How a request continues and what the board answers.
enum class Shape {
    no_answer,
    one_answer,              // one record of the same action
    frame_ack,               // draw: one acknowledgement, later
    text_blocks,             // header, then the header's block count of records; one answer
    vertex_update,           // header, then ceil(count × F / B) records; one answer
    vertex_read,             // header; answered in blocks of R words
    connection_blocks,       // header, then at least one record of P items; one answer
    texel_blocks,            // header, then one record per 64 texels; one answer
    padded_texel_blocks,     // the same, the last record padded to 64 texels
    vertex_and_connection_blocks,  // header, then the two block counts of records; one answer
};

struct BoardAction {
    int code;
    std::string_view name;
    Shape shape;
};

constexpr std::array<BoardAction, 37> current_actions = {{
    {0, "init", Shape::one_answer},
    {1, "create", Shape::one_answer},
    {2, "delete", Shape::one_answer},
    {3, "flush", Shape::no_answer},
    {4, "sect pixel", Shape::one_answer},
    {5, "sect vector", Shape::one_answer},
    {6, "nest DCS", Shape::no_answer},
    {7, "link DCS", Shape::no_answer},
    {8, "prune DCS", Shape::no_answer},
    {9, "draw scene", Shape::frame_ack},
    {11, "add item", Shape::no_answer},
    {12, "remove item", Shape::no_answer},
    {13, "morph", Shape::no_answer},
    {16, "read pixels", Shape::one_answer},
    {18, "i860 segment 1", Shape::no_answer},
    {19, "i860 segment 2", Shape::no_answer},
    {20, "i860 segment 3", Shape::no_answer},
    {21, "i860 arguments", Shape::no_answer},
    {22, "set geometry text", Shape::text_blocks},
    {23, "update geometry vertices", Shape::vertex_update},
    {24, "get geometry vertices", Shape::vertex_read},
    {25, "add geometry connections", Shape::connection_blocks},
    {26, "set texmap texels", Shape::texel_blocks},
    {27, "sfx", Shape::no_answer},
    {28, "install sfx", Shape::no_answer},
    {29, "flush articulations", Shape::no_answer},
    {30, "damagize", Shape::no_answer},
    {31, "random table", Shape::no_answer},
    {32, "gamma", Shape::no_answer},
    {33, "kill sfx", Shape::no_answer},
    {34, "geometrize", Shape::no_answer},
    {35, "set sect pixel", Shape::no_answer},
    {37, "set render property", Shape::no_answer},
    {38, "new 2D list", Shape::one_answer},
    {39, "delete 2D list", Shape::one_answer},
    {40, "flush 2D chunk", Shape::no_answer},
    {41, "free memory", Shape::one_answer},
}};

constexpr std::array<BoardAction, 30> older_actions = {{
    {0, "init", Shape::one_answer},
    {1, "create", Shape::one_answer},
    {2, "delete", Shape::one_answer},
    {3, "flush", Shape::no_answer},
    {4, "sect pixel", Shape::one_answer},
    {5, "sect vector", Shape::one_answer},
    {6, "nest DCS", Shape::no_answer},
    {7, "link DCS", Shape::no_answer},
    {8, "prune DCS", Shape::no_answer},
    {9, "draw scene", Shape::frame_ack},
    {11, "add item", Shape::no_answer},
    {12, "remove item", Shape::no_answer},
    {13, "morph", Shape::no_answer},
    {16, "read pixels", Shape::one_answer},
    {18, "i860 segment 1", Shape::no_answer},
    {19, "i860 segment 2", Shape::no_answer},
    {20, "i860 segment 3", Shape::no_answer},
    {21, "i860 arguments", Shape::no_answer},
    {22, "set geometry vertices", Shape::vertex_and_connection_blocks},
    {23, "update geometry vertices", Shape::vertex_update},
    {24, "add geometry connections", Shape::connection_blocks},
    {25, "set texmap texels", Shape::texel_blocks},
    {26, "sfx", Shape::no_answer},
    {27, "install sfx", Shape::no_answer},
    {28, "flush articulations", Shape::no_answer},
    {29, "damagize", Shape::no_answer},
    {30, "random table", Shape::no_answer},
    {32, "kill sfx", Shape::no_answer},
    {33, "geometrize", Shape::no_answer},
    {34, "set sect pixel", Shape::no_answer},
}};

constexpr std::array<BoardAction, 19> earlier_actions = {{
    {0, "init", Shape::one_answer},
    {1, "create", Shape::one_answer},
    {2, "delete", Shape::one_answer},
    {3, "flush", Shape::no_answer},
    {6, "nest DCS", Shape::no_answer},
    {7, "link DCS", Shape::no_answer},
    {8, "prune DCS", Shape::no_answer},
    {9, "draw scene", Shape::frame_ack},
    {11, "add item", Shape::no_answer},
    {12, "remove item", Shape::no_answer},
    {13, "morph", Shape::no_answer},
    {17, "JTC block", Shape::no_answer},
    {18, "i860 segment 1", Shape::no_answer},
    {19, "i860 segment 2", Shape::no_answer},
    {20, "i860 segment 3", Shape::no_answer},
    {21, "i860 arguments", Shape::no_answer},
    {22, "set geometry vertices", Shape::vertex_and_connection_blocks},
    {23, "set texmap texels", Shape::padded_texel_blocks},
    {24, "matrix block", Shape::no_answer},
}};

namespace detail {
template <std::size_t N>
constexpr const BoardAction* find_in(const std::array<BoardAction, N>& list, int code) {
    for (const BoardAction& a : list)
        if (a.code == code) return &a;
    return nullptr;
}
template <std::size_t N>
constexpr int code_in(const std::array<BoardAction, N>& list, std::string_view name) {
    for (const BoardAction& a : list)
        if (a.name == name) return a.code;
    return -1;
}
}  // namespace detail

constexpr const BoardAction* find_action(ActionList list, int code) {
    switch (list) {
    case ActionList::current: return detail::find_in(current_actions, code);
    case ActionList::older: return detail::find_in(older_actions, code);
    case ActionList::earlier: return detail::find_in(earlier_actions, code);
    }
    return nullptr;
}

// The code of the action of this name in a list; -1 when the list lacks it.
constexpr int code_of(ActionList list, std::string_view name) {
    switch (list) {
    case ActionList::current: return detail::code_in(current_actions, name);
    case ActionList::older: return detail::code_in(older_actions, name);
    case ActionList::earlier: return detail::code_in(earlier_actions, name);
    }
    return -1;
}

constexpr bool is_bulk(Shape shape) {
    return shape == Shape::text_blocks || shape == Shape::vertex_update || shape == Shape::connection_blocks ||
           shape == Shape::texel_blocks || shape == Shape::padded_texel_blocks ||
           shape == Shape::vertex_and_connection_blocks;
}

constexpr std::string_view action_name(ActionList list, int code) {
    const BoardAction* a = find_action(list, code);
    return a ? a->name : std::string_view("unknown");
}

}  // namespace board
