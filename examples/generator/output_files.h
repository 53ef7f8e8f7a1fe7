#pragma once
// Writing and copying the example files. Each call reports its own failure
// on the standard error stream and returns false, so a writer can go on and
// name every file it could not make.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace examples {

bool make_directory(const std::filesystem::path& dir);

bool write_bytes(const std::filesystem::path& path, std::string_view contents);
bool write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& contents);

// Copies `file` into `dir` under its own name, replacing an older copy.
bool copy_into(const std::filesystem::path& file, const std::filesystem::path& dir);

// Copies every file of `from_dir` whose name ends in `extension` (every file,
// when it is empty) into `to_dir`.
bool copy_files(const std::filesystem::path& from_dir, const std::filesystem::path& to_dir,
                std::string_view extension = {});

}  // namespace examples
