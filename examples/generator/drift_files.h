#pragma once
// The files the 1994 programs (drift to driftf and gextest) read, laid out as
// they look for them: the committed scene and spline files copied into
// `out_dir`/drift (the programs' working directory, with a small boot image
// drift.btl), block geometry files in `out_dir`/geometry and raw texel files
// in `out_dir`/texture (the library's paths "..\geometry" and "..\texture").
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace examples {

// False, with a message on the standard error stream, when a file cannot be
// read or written.
bool write_drift_files(const std::filesystem::path& text_dir, const std::filesystem::path& out_dir);

// The binary files alone (the tests use them).
// "cube": a textured cube (material "paint", texture "sky_tex" on map "sky").
// "ball": an octahedron (material "glass", texture "water1" on map "water").
// "little": gextest's object (material "skin", texture "plant" on map "plant").
std::vector<std::uint8_t> drift_object_file(const std::string& name);
// A checker of `u` x `v` 32-bit texels.
std::vector<std::uint8_t> raw_texel_file(int u, int v, std::uint32_t a, std::uint32_t b);

}  // namespace examples
