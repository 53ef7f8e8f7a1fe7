#pragma once
// Text files as the DOS programs read them in text mode: a CR before a line
// feed is dropped and a Ctrl-Z ends the file. Files written on either
// system therefore read the same.
#include <cstdio>
#include <optional>
#include <string>

namespace soar {

constexpr char ctrl_z = 26;

// The whole text of an open file, translated.
std::string read_dos_text(std::FILE* file);

// The first line of an open file with at most `limit` characters, its line
// end kept when it falls within the limit; nothing when the file holds no
// characters at all.
std::optional<std::string> read_dos_line(std::FILE* file, std::size_t limit);

}  // namespace soar
