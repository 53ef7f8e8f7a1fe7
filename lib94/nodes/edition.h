#pragma once
// The 1994 library ships in three editions: L (drift), D (driftb, driftc,
// driftd) and N (drifte, driftf, gextest: D without colour ramps). Each
// program's main names its edition; code that differs by edition asks for the
// current one.
#include <array>
#include <optional>
#include <string_view>

namespace gex94 {

enum class Edition { L, D, N };

constexpr std::array<Edition, 3> all_editions = {Edition::L, Edition::D, Edition::N};

constexpr std::string_view edition_name(Edition e) {
    switch (e) {
    case Edition::L: return "L";
    case Edition::D: return "D";
    case Edition::N: return "N";
    }
    return "?";
}

// The edition a program carries.
constexpr std::optional<Edition> edition_of_program(std::string_view program) {
    if (program == "drift") return Edition::L;
    if (program == "driftb" || program == "driftc" || program == "driftd") return Edition::D;
    if (program == "drifte" || program == "driftf" || program == "gextest") return Edition::N;
    return std::nullopt;
}

// drift's LOD and geogroup carry the extra words.
constexpr bool has_lod_extensions(Edition e) { return e == Edition::L; }
// drifte, driftf and gextest have no colour ramp type.
constexpr bool has_ramps(Edition e) { return e != Edition::N; }
// drift's session sends data records through the word port after the boot.
constexpr bool uses_word_port(Edition e) { return e == Edition::L; }
// drift alone sends the matrix block.
constexpr bool has_matrix_block(Edition e) { return e == Edition::L; }

// The edition the library runs as; D unless a program's main says otherwise.
Edition current_edition();
void select_edition(Edition e);

// Selects an edition for a scope (tests iterate over all editions with it).
class ScopedEdition {
public:
    explicit ScopedEdition(Edition e) : previous_(current_edition()) { select_edition(e); }
    ~ScopedEdition() { select_edition(previous_); }
    ScopedEdition(const ScopedEdition&) = delete;
    ScopedEdition& operator=(const ScopedEdition&) = delete;

private:
    Edition previous_;
};

}  // namespace gex94
