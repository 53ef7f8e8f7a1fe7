#pragma once
// The viewer ships in eleven builds whose library differs in node layouts,
// tags, action codes, loaders and features. Each program's main names its
// build; code whose behaviour differs by build asks for the current one and
// keeps its own constant table of the differences, indexed by Build.
#include <array>
#include <optional>
#include <string_view>

namespace gex {

enum class Build { soar, soarb, soarc, soard, soare, soarf, soarg, soarh, soari, soarj, soark };

constexpr std::array<Build, 11> all_builds = {
    Build::soar,  Build::soarb, Build::soarc, Build::soard, Build::soare, Build::soarf,
    Build::soarg, Build::soarh, Build::soari, Build::soarj, Build::soark,
};

constexpr std::array<std::string_view, 11> build_names = {
    "soar", "soarb", "soarc", "soard", "soare", "soarf", "soarg", "soarh", "soari", "soarj", "soark",
};

constexpr std::size_t index_of(Build b) { return static_cast<std::size_t>(b); }
constexpr std::string_view build_name(Build b) { return build_names[index_of(b)]; }

constexpr std::optional<Build> build_from_name(std::string_view name) {
    for (Build b : all_builds)
        if (build_name(b) == name) return b;
    return std::nullopt;
}

// The families that most differences follow.
constexpr bool is_older(Build b) { return b != Build::soar; }  // soarb to soark
constexpr bool is_bc(Build b) { return b == Build::soarb || b == Build::soarc; }
constexpr bool is_d_to_k(Build b) { return index_of(b) >= index_of(Build::soard); }
// soarg to soark renumber the tags above 5 (a lighting-model tag takes 6).
constexpr bool has_lmodel_tags(Build b) {
    return b == Build::soarg || b == Build::soari || b == Build::soarj || b == Build::soark;
}
// soarj and soark drop the `clean` word from the node header.
constexpr bool has_short_header(Build b) { return b == Build::soarj || b == Build::soark; }

// The build the library runs as; soar unless a program's main says otherwise.
Build current_build();
void select_build(Build b);

// Selects a build for a scope (tests iterate over all builds with it).
class ScopedBuild {
public:
    explicit ScopedBuild(Build b) : previous_(current_build()) { select_build(b); }
    ~ScopedBuild() { select_build(previous_); }
    ScopedBuild(const ScopedBuild&) = delete;
    ScopedBuild& operator=(const ScopedBuild&) = delete;

private:
    Build previous_;
};

}  // namespace gex
