#pragma once
// Which reader each build binds to which file extension, in the order of
// registration (the order a search tries the extensions in). gex_Init passes
// the reader functions; soard to soark bind the same table through their
// older path records instead.
#include <array>
#include <cstdint>
#include <span>

#include "lib/core/build_profile.h"
#include "lib/load/files/file.h"

enum class gex_reader_id : std::uint8_t { bgf, q2f, bsl, tqm, tga, sgi, glm, bil };
inline constexpr std::size_t gex_reader_count = 8;

struct gex_reader_binding {
    const char* extension;
    gex_reader_id reader;
};

struct gex_build_readers {
    std::span<const gex_reader_binding> object;
    std::span<const gex_reader_binding> texmap;
};

namespace gex::load::detail {
inline constexpr gex_reader_binding soar_object[] = {{".bgf", gex_reader_id::bgf}};
inline constexpr gex_reader_binding soar_texmap[] = {
    {".bsl", gex_reader_id::bsl}, {".tqm", gex_reader_id::tqm}, {".tga", gex_reader_id::tga}, {".rgb", gex_reader_id::sgi}};
inline constexpr gex_reader_binding bc_texmap[] = {{".bsl", gex_reader_id::glm}, {".rzm", gex_reader_id::glm},
                                                   {".tqm", gex_reader_id::tqm}, {".tga", gex_reader_id::tga},
                                                   {".rgb", gex_reader_id::sgi}};
inline constexpr gex_reader_binding older_object[] = {{".q2f", gex_reader_id::q2f}};
inline constexpr gex_reader_binding older_texmap[] = {
    {".tqm", gex_reader_id::tqm}, {".glm", gex_reader_id::glm}, {".rzm", gex_reader_id::glm}, {".bil", gex_reader_id::bil}};
inline constexpr gex_build_readers soar_readers = {soar_object, soar_texmap};
inline constexpr gex_build_readers bc_readers = {soar_object, bc_texmap};
inline constexpr gex_build_readers older_readers = {older_object, older_texmap};
}  // namespace gex::load::detail

inline constexpr std::array<gex_build_readers, 11> gex_build_reader_table = {
    gex::load::detail::soar_readers,  gex::load::detail::bc_readers,    gex::load::detail::bc_readers,
    gex::load::detail::older_readers, gex::load::detail::older_readers, gex::load::detail::older_readers,
    gex::load::detail::older_readers, gex::load::detail::older_readers, gex::load::detail::older_readers,
    gex::load::detail::older_readers, gex::load::detail::older_readers,
};

constexpr const gex_build_readers& gex_readers_of(gex::Build build) { return gex_build_reader_table[gex::index_of(build)]; }

// The reader functions, indexed by gex_reader_id.
using gex_reader_functions = std::array<gex_LOAD_FUNCTION, gex_reader_count>;

// Binds the current build's object and texmap extensions to `functions`
// through gex_SetExtnObjectLoadFunc and gex_SetExtnTexmapLoadFunc. 1 when
// every binding was made; 0 in soard to soark, whose bindings live in the
// older path records.
int gex_RegisterFileReaders(const gex_reader_functions& functions);
