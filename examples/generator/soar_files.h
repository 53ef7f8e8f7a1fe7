#pragma once
// The files the viewer soar and its builds read, in one directory that is
// their working directory: the committed scene, spline, event, configuration
// and key-script files and the boot images (in boot/), copied from the
// examples' source folder, and the binary ones written from code: geometry
// and material block files for soar to soarc, combined files for soard to
// soark, a texture map and the big map that the paging reads.
#include <filesystem>

namespace examples {

// Writes everything into `run_dir` (created when missing), taking the text
// files from `source_dir` (examples/, with scenes/, paths/ and boot/). False,
// with a message on the standard error stream, when a file cannot be read or
// written.
bool write_soar_files(const std::filesystem::path& source_dir, const std::filesystem::path& run_dir);

}  // namespace examples
