/*
 * Gets the configuration string, cuts it into words and picks out the screen size and the number
 * of pipes. get_gex_arg() and explode_args() both follow an @file through indirect_gex_args(), one
 * level deep: a line that itself begins with @ is not followed again. screen_resolution() and
 * get_pipes() look up their word with find_gex_arg() and compare only the start of what it
 * returns.
 */
#include "gex_args.h"

#include <cstdio>

#include "apps/soar/dos_text.h"
#include "apps/soar/video_formats.h"
#include "apps/soar/viewer_state.h"
#include "platform/c_file.h"
#include "platform/dos_path.h"
#include "apps/soar/fatal.h"

namespace soar {

std::string indirect_gex_args(const char* file) {
    platform::CFile in(platform::dos_fopen(file, "r"));
    if (!in) fatal(std::string("Failed to open gex_arg indirect file ") + file + "\n");
    std::optional<std::string> line = read_dos_line(in.get(), indirect_line_limit);
    if (!line) fatal(std::string("Failed to read gex_arg string from indirect file ") + file + "\n");
    // Relies on fatal() not returning, as does the read above.
    return *line;
}

std::optional<std::string> get_gex_arg(const platform::Environment& env, const char* name) {
    const char* value = env.get(name);
    if (!value) return std::nullopt;
    if (value[0] == '@') return indirect_gex_args(value + 1);
    return std::string(value);
}

std::optional<std::string_view> find_gex_arg(std::string_view string, std::string_view word) {
    const std::size_t at = string.find(word);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t tilde = string.find(gex_arg_separator, at);
    // Refusing an empty tail means a found value has at least one character, which get_pipes()
    // needs for front(). "video~a~pipes~2" searched for "video" gives "a~pipes~2".
    if (tilde == std::string_view::npos || tilde + 1 == string.size()) return std::nullopt;
    return string.substr(tilde + 1);
}

int screen_resolution(std::string_view string) {
    const std::optional<std::string_view> value = find_gex_arg(string, "video");
    if (!value) return 0;
    ViewerState& v = viewer();
    for (const VideoFormat& format : video_formats_of(gex::current_build())) {
        // The first entry whose word begins the value wins, so a word that starts another one must
        // stand after it in the table.
        if (value->starts_with(format.word)) {
            v.x_size = format.width;
            v.y_size = format.height;
            return 1;
        }
    }
    std::printf("Unknown video format %s\n", std::string(*value).c_str());
    v.x_size = fallback_video.width;
    v.y_size = fallback_video.height;
    return 0;
}

int get_pipes(std::string_view string) {
    const std::optional<std::string_view> value = find_gex_arg(string, "pipes");
    return value && value->front() == '2' ? 2 : 1;
}

std::optional<std::string_view> explode_an_arg(std::string_view rest, std::string& word, char separator) {
    if (rest.empty()) return std::nullopt;
    const std::size_t end = rest.find(separator);
    if (end == std::string_view::npos) {
        word.assign(rest);
        return std::nullopt;
    }
    word.assign(rest.substr(0, end));
    return rest.substr(end + 1);
}

int explode_args(std::vector<std::string>& table, std::string string, char separator) {
    if (!string.empty() && string[0] == '@') string = indirect_gex_args(string.c_str() + 1);
    int count = 0;
    // The views point into `string`, so this comes after the @file replacement, and `string` must
    // not change during the loop.
    std::optional<std::string_view> rest = std::string_view(string);
    // An empty rest ends the loop, so "a~" gives one word, while "a~~b" gives three with an empty
    // one in the middle.
    while (rest && !rest->empty()) {
        std::string word;
        rest = explode_an_arg(*rest, word, separator);
        table.push_back(std::move(word));
        ++count;
    }
    return count;
}

}  // namespace soar
