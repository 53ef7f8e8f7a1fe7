#pragma once
// The files the flight and tank demonstrations read, for one directory that
// serves as their working directory (and so as WUMPATH, TEXTURE and KORAXBIN
// when those are unset): the committed text geometry and spline files are
// copied there, and the binary ones are written from code: terrain tiles
// terr00.q2f to terr88.q2f and the tank tank_dea.q2f in the binary geometry
// format, raw texel files of 64 x 64 and 128 x 128 texels, and small boot
// images rbmon2.btl and qobrb5.mng for the emulated renderer board.
#include <filesystem>
#include <string>

namespace examples {

// Writes everything into `out_dir` (created when missing), taking the text
// files from `text_dir` (examples/demos). False, with a message on the
// standard error stream, when a file cannot be read or written.
bool write_demonstration_files(const std::filesystem::path& text_dir, const std::filesystem::path& out_dir);

// The binary geometry files alone, as byte strings (the tests use them).
std::string terrain_tile_file(int i, int j);
std::string tank_file();

}  // namespace examples
