/*
 * Wraps directory creation, file writing and copying so that the failures they detect become a
 * message on standard error and a false result.
 */
#include "examples/generator/output_files.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace examples {

bool make_directory(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) return true;
    std::fprintf(stderr, "cannot create %s\n", dir.c_str());
    return false;
}

// Replaces an existing file. A failed open leaves the stream in a failed state, so the write does
// nothing and the single test below catches that case too.
bool write_bytes(const std::filesystem::path& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (out) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

bool write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& contents) {
    return write_bytes(path, std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()));
}

bool copy_into(const std::filesystem::path& file, const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::copy_file(file, dir / file.filename(), std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) return true;
    std::fprintf(stderr, "cannot copy %s\n", file.c_str());
    return false;
}

// Looks at the top level only; subdirectories are skipped. `extension` includes its dot, as in
// ".scn". One failed copy does not stop the rest, and a directory that cannot be opened gives an
// empty loop with `ec` set.
bool copy_files(const std::filesystem::path& from_dir, const std::filesystem::path& to_dir, std::string_view extension) {
    std::error_code ec;
    bool ok = true;
    for (const auto& entry : std::filesystem::directory_iterator(from_dir, ec))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
            ok &= copy_into(entry.path(), to_dir);
    if (!ec) return ok;
    std::fprintf(stderr, "cannot read %s\n", from_dir.c_str());
    return false;
}

}  // namespace examples
