#pragma once
// The configuration string of the viewer: read from the environment or from
// the first line of an @file, split into "~"-separated words, and searched
// for the few words the viewer reads itself (`video`, `pipes`).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_context.h"

namespace soar {

constexpr char gex_arg_separator = '~';
// An @file's line is read into 256 bytes with a limit of 255: 254 characters.
constexpr std::size_t indirect_line_limit = 254;

// The first line of the file, line end kept; fatal when it does not open or
// holds nothing.
std::string indirect_gex_args(const char* file);

// The variable's value; one beginning with @ is the first line of the file
// named after the @.
std::optional<std::string> get_gex_arg(const platform::Environment& env, const char* name);

// The text after the first "~" that follows the first place where `word`
// occurs in `string` (also inside a longer word), up to the string's end;
// nothing when the word is absent or no text follows.
std::optional<std::string_view> find_gex_arg(std::string_view string, std::string_view word);

// Sets the viewer's x_size and y_size from the `video` word: 1, or 0 for an
// unknown word (reported, 640 x 480 set) or a missing one.
int screen_resolution(std::string_view string);

// 2 when the `pipes` value begins with "2", else 1.
int get_pipes(std::string_view string);

// Cuts the next word off `rest` into `word`: the rest after its separator,
// or nothing when the scan ends (after a last word or on an empty rest, in
// which case `word` is left alone).
std::optional<std::string_view> explode_an_arg(std::string_view rest, std::string& word, char separator);

// Appends the words of `string` (first replaced by an @file's line when it
// begins with @) to `table`; the number of words.
int explode_args(std::vector<std::string>& table, std::string string, char separator);

}  // namespace soar
