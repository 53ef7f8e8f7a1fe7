/*
 * Turns DOS names into host paths and opens or tests the files behind them. A name is first
 * rewritten as text alone; resolve_directory then walks it from the left, replacing components by
 * the entries found on disk, and match_entry settles the last one. dos_fopen and dos_access both
 * go through dos_find, so they agree on which file a name means. Nothing is kept between calls, so
 * a lookup sees the directories as they are at that moment.
 */
#include "dos_path.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

// The cast matters: a negative char passed to isalpha is undefined behaviour.
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// With the error_code overload a path that cannot be examined counts as absent instead of
// throwing.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// The entry of directory `dir` whose name equals `name` without regard to
// case; the exact name first.
std::optional<std::string> match_entry(const std::string& dir, const std::string& name) {
    std::string joined = dir.empty() ? name : (dir.back() == '/' ? dir + name : dir + "/" + name);
    if (exists(joined)) return joined;
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) return std::nullopt;
    std::vector<std::string> matches;
    for (const fs::directory_entry& entry : it) {
        std::string candidate = entry.path().filename().string();
        if (same_ignoring_case(candidate, name)) matches.push_back(candidate);
    }
    if (matches.empty()) return std::nullopt;
    // Directory order is not fixed, so the smallest name is taken: for data.rzm, DATA.RZM wins
    // over Data.rzm because 'A' sorts before 'a'.
    std::string first = *std::min_element(matches.begin(), matches.end());
    return dir.empty() ? first : (dir.back() == '/' ? dir + first : dir + "/" + first);
}

struct split_name {
    std::string dir;   // "" for the working directory, "/" for the root
    std::string leaf;  // the last component, may be empty
};

// Resolves every component of a host name but the last.
std::optional<split_name> resolve_directory(const std::string& host) {
    // A leading slash is consumed here, so /work/a.q2f starts with dir "/", then takes the
    // component work and leaves a.q2f as the leaf.
    std::string dir = host.starts_with('/') ? "/" : "";
    std::size_t start = dir.size();
    for (;;) {
        std::size_t slash = host.find('/', start);
        if (slash == std::string::npos) return split_name{dir, host.substr(start)};
        std::string component = host.substr(start, slash - start);
        start = slash + 1;
        if (component.empty()) continue;  // doubled slashes name the same directory
        // These are not looked up but stay in the path, so the host itself resolves them when the
        // path is used.
        if (component == "." || component == "..") {
            dir = dir.empty() ? component : (dir.back() == '/' ? dir + component : dir + "/" + component);
            continue;
        }
        std::optional<std::string> next = match_entry(dir, component);
        if (!next) return std::nullopt;
        dir = *next;
    }
}

bool is_directory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fs::path(path), ec);
}

}  // namespace

std::string dos_getcwd() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return {};
    std::string host = cwd.string();
    std::string dos(1, dos_host_drive);
    dos += ':';
    for (char c : host) dos += c == '/' ? '\\' : c;
    if (dos.size() == 2) dos += '\\';
    return dos;
}

std::optional<std::string> dos_host_name(std::string_view dos_name) {
    // A NUL would cut the name short once it is passed on as a C string, and a different file
    // could be meant.
    if (dos_name.find('\0') != std::string_view::npos) return std::nullopt;
    std::string name(dos_name);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.size() >= 2 && is_letter(name[0]) && name[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(name[0])) != dos_host_drive) return std::nullopt;
        // C:\x gives /x and C:x gives x. A bare C: becomes "." because dos_find takes an empty
        // name for no name.
        return name.size() == 2 ? std::string(".") : name.substr(2);
    }
    return name;
}

std::optional<std::string> dos_find(std::string_view dos_name) {
    std::optional<std::string> host = dos_host_name(dos_name);
    if (!host || host->empty()) return std::nullopt;
    std::optional<split_name> parts = resolve_directory(*host);
    if (!parts) return std::nullopt;
    if (parts->leaf.empty() || parts->leaf == "." || parts->leaf == "..") {
        std::string dir = parts->dir.empty() ? "." : parts->dir;
        if (!parts->leaf.empty()) dir = dir.back() == '/' ? dir + parts->leaf : dir + "/" + parts->leaf;
        return exists(dir) ? std::optional<std::string>(dir) : std::nullopt;
    }
    return match_entry(parts->dir, parts->leaf);
}

std::FILE* dos_fopen(const char* dos_name, const char* mode) {
    if (!dos_name || !mode) return nullptr;
    bool reading = mode[0] == 'r';
    std::optional<std::string> found = dos_find(dos_name);
    if (reading || found) {
        // A directory is turned away here, since on a POSIX host fopen may open one for reading
        // and fail only at the first read. As fopen is not reached, errno is set by hand.
        if (!found || is_directory(*found)) {
            errno = found ? EISDIR : ENOENT;
            return nullptr;
        }
        return std::fopen(found->c_str(), mode);
    }
    // A new file: its directory must exist; the name is created as written.
    std::optional<std::string> host = dos_host_name(dos_name);
    if (!host) {
        errno = ENOENT;
        return nullptr;
    }
    std::optional<split_name> parts = resolve_directory(*host);
    // The leaf is empty for an empty name or one ending in a slash, and neither names a file to
    // create.
    if (!parts || parts->leaf.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    std::string path = parts->dir.empty() ? parts->leaf
                       : parts->dir.back() == '/' ? parts->dir + parts->leaf
                                                  : parts->dir + "/" + parts->leaf;
    return std::fopen(path.c_str(), mode);
}

bool dos_access(const char* dos_name, bool read, bool write) {
    if (!dos_name || (!read && !write)) return false;
    std::optional<std::string> found = dos_find(dos_name);
    if (!found || is_directory(*found)) return false;
    // Asking for both rights in one call makes the answer true only when both are granted.
    int how = (read ? R_OK : 0) | (write ? W_OK : 0);
    return ::access(found->c_str(), how) == 0;
}

}  // namespace platform
