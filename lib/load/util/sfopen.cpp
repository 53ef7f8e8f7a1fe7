/*
 * Builds linked tables of search directories, looks for files along them and turns paths into one
 * absolute spelling. Lists are split into words, made into nodes and spliced into a table behind
 * the entries of their own kind, so table order is search order. Both searching calls share one
 * template that builds the candidates and differ in the test they pass in, an access check or a
 * real open; the path found then goes through deliver to the caller's buffer. The two default root
 * settings are shared state, read each time an offset list is converted.
 */
#include "sfopen.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/dos_path.h"

namespace {

// Both pointers are kept without a copy, so the strings set here must stay alive as long as offset
// lists may still be added.
const char* sfDefaultSearchVariable = "";
const char* sfDefaultSearchPath = "";

void no_memory() { std::fputs("tbu : path searching : out of memory\n", stderr); }
void too_long() { std::fputs("tbu : path searching : name too long\n", stderr); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string> words_of(std::string_view list) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && is_blank(list[i])) ++i;
        std::size_t start = i;
        while (i < list.size() && !is_blank(list[i])) ++i;
        // After trailing blanks start equals i at the end of the list, and no empty word is
        // stored.
        if (i > start) words.emplace_back(list.substr(start, i - start));
    }
    return words;
}

void delete_chain(PathNode* node) {
    while (node) {
        PathNode* next = node->next;
        delete node;
        node = next;
    }
}

// The entries of one list, linked in word order; `roots` prefix each word
// (offset entries, root-major). NULL when nothing resulted.
PathNode* entries_of(const char* list, tbuPathType type, const std::vector<std::string>* roots) {
    if (!list) return nullptr;
    PathNode* head = nullptr;
    // tail is the address of the link to fill next, first head and then the last node's next,
    // which keeps word order without a special first case. head is declared outside the try so
    // that the handler can free a partial chain.
    PathNode** tail = &head;
    try {
        std::vector<std::string> words = words_of(list);
        std::vector<std::string> no_root{std::string()};
        // Without roots the single empty string makes the word loop run once. An empty roots list
        // yields no entries at all.
        for (const std::string& root : roots ? *roots : no_root) {
            for (const std::string& word : words) {
                // Roots "/r /s" with words "a b" give /r/a, /r/b, /s/a, /s/b. The bare word is
                // stored as well, so that tbuPathRemoveEntry can find it under each root.
                auto* node = new PathNode{roots ? root + "/" + word : word, type, word, nullptr};
                *tail = node;
                tail = &node->next;
            }
        }
    } catch (const std::bad_alloc&) {
        no_memory();
        delete_chain(head);
        return nullptr;
    }
    return head;
}

// The roots of offset entries: the variable's value, else the default list.
// The value is split as a copy; the environment is never written.
std::vector<std::string> offset_roots() {
    const char* value = sfDefaultSearchVariable && *sfDefaultSearchVariable
                            ? std::getenv(sfDefaultSearchVariable)
                            : nullptr;
    // The default list is used when the variable is not set; one that is set but blank gives no
    // roots, and so no offset entries.
    if (!value) value = sfDefaultSearchPath ? sfDefaultSearchPath : "";
    return words_of(value);
}

PathNode* entries_of_kind(const char* list, int type) {
    if (type == TBU_PATH_OFFSET) {
        std::vector<std::string> roots;
        try {
            roots = offset_roots();
        } catch (const std::bad_alloc&) {
            no_memory();
            return nullptr;
        }
        return entries_of(list, TBU_PATH_OFFSET, &roots);
    }
    // A type that is neither offset nor system is treated as user.
    return entries_of(list, type == TBU_PATH_SYSTEM ? TBU_PATH_SYSTEM : TBU_PATH_USER, nullptr);
}

// Where entries of `type` go: behind every entry of a kind that stays before them.
PathNode** insertion_point(PathNode** head, tbuPathType type) {
    // The enum values rise in search order, so <= also passes entries of the same kind and a list
    // added later is searched later. With system, user and offset entries in the table, a new user
    // list lands just before the first offset entry.
    PathNode** link = head;
    while (*link && (*link)->type <= type) link = &(*link)->next;
    return link;
}

bool tried_as_written(const char* name) {
    if (name[0] == '~' || name[0] == '/' || name[0] == '\\') return true;
    return is_letter(name[0]) && name[1] == ':';
}

// Finds the first candidate for which `try_open` succeeds; the candidate's
// text is left in `found`.
template <class TryOpen>
bool search(const char* name, const PathNode* table, const char* const* exts, int* extIndex,
            std::string& found, TryOpen try_open) {
    // A NULL table fails the search even for a name that would be tried as written.
    if (!name || !table) return false;
    auto try_candidate = [&](const std::string& base, bool& stop) {
        const char* const no_extension[] = {"", nullptr};
        const char* const* list = exts ? exts : no_extension;
        for (int i = 0; list[i]; ++i) {
            std::string candidate = base + list[i];
            // One character is kept for the terminator, so 2047 is the longest candidate. A longer
            // one ends the whole search through stop instead of moving on to the next directory.
            if (candidate.size() >= tbu_path_buffer_size) {
                too_long();
                stop = true;
                return false;
            }
            if (try_open(candidate)) {
                if (extIndex && exts) *extIndex = i;
                found = std::move(candidate);
                return true;
            }
        }
        return false;
    };
    bool stop = false;
    // Such a name skips the directories, but the extensions are still tried on it.
    if (tried_as_written(name)) return try_candidate(name, stop);
    for (const PathNode* entry = table; entry && !stop; entry = entry->next)
        if (try_candidate(entry->name + "/" + name, stop)) return true;
    return false;
}

// Hands the path found to the caller: absolute when asked, and only when it
// fits the caller's buffer with its terminator.
bool deliver(std::string found, char* out, std::size_t outSize, int absolute) {
    // Without a buffer nothing is converted or measured, and the search counts as a success.
    if (!out) return true;
    if (absolute == 1) {
        std::optional<std::string> full = tbu::make_absolute(found, platform::dos_getcwd());
        if (!full) {
            too_long();
            return false;
        }
        found = std::move(*full);
    }
    // A path of 10 characters needs an outSize of at least 11.
    if (found.size() >= outSize) {
        too_long();
        return false;
    }
    std::copy(found.begin(), found.end(), out);
    out[found.size()] = '\0';
    return true;
}

}  // namespace

const char* tbuSfSearchVariable(const char* name) {
    sfDefaultSearchVariable = name;
    return name;
}

const char* tbuSfSearchPath(const char* list) {
    sfDefaultSearchPath = list;
    return list;
}

PathNode* tbuConvertPathToTable(const char* system, const char* user, const char* offset) {
    PathNode* table = tbuAddPathToTable(nullptr, system, TBU_PATH_SYSTEM);
    table = tbuAddPathToTable(table, user, TBU_PATH_USER);
    return tbuAddPathToTable(table, offset, TBU_PATH_OFFSET);
}

PathNode* tbuAddPathToTable(PathNode* table, const char* list, int type) {
    PathNode* entries = entries_of_kind(list, type);
    if (!entries) return table;
    PathNode* last = entries;
    while (last->next) last = last->next;
    // The address of the local head is passed, so entries that go in front change table itself.
    // Callers must therefore go on with the returned head.
    PathNode** link = insertion_point(&table, entries->type);
    last->next = *link;
    *link = entries;
    return table;
}

const char* tbuPathIterateInit(tbuPathIterator* it, PathNode* table) {
    // The names handed out belong to the nodes and last as long as the node does; removing the
    // current node breaks the iteration.
    it->current = table;
    return table ? table->name.c_str() : nullptr;
}

const char* tbuPathIterate(tbuPathIterator* it) {
    if (!it->current) return nullptr;
    it->current = it->current->next;
    return it->current ? it->current->name.c_str() : nullptr;
}

PathNode* tbuPathRemoveEntry(PathNode* table, const char* word) {
    if (!word) return table;
    PathNode** link = &table;
    while (*link) {
        PathNode* node = *link;
        // The comparison uses the word as written, so one call drops an offset word under all its
        // roots. After a removal link stays put, since it already leads to the following node.
        if (node->unmunged == word) {
            *link = node->next;
            delete node;
        } else {
            link = &node->next;
        }
    }
    return table;
}

void tbuPathDelete(PathNode* table) { delete_chain(table); }

int tbuSearchingFlook(const char* name, const PathNode* table, const char* const* exts, int access,
                      char* out, std::size_t outSize, int* extIndex, int absolute) {
    bool read = (access & (1 | 4 | 8)) != 0;
    bool write = (access & 2) != 0;
    // Without a read or write bit there is nothing to test, so no directory is tried.
    if (!read && !write) return 0;
    std::string found;
    try {
        if (!search(name, table, exts, extIndex, found, [&](const std::string& candidate) {
                return platform::dos_access(candidate.c_str(), read, write);
            }))
            return 0;
        return deliver(std::move(found), out, outSize, absolute) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        no_memory();
        return 0;
    }
}

std::FILE* tbuSearchingFopen(const char* name, const PathNode* table, const char* const* exts,
                             const char* mode, char* out, std::size_t outSize, int* extIndex,
                             int absolute) {
    if (!mode) return nullptr;
    std::string found;
    // Declared outside the try so that the stream can still be closed below when delivering the
    // path fails or memory runs out.
    std::FILE* stream = nullptr;
    try {
        if (!search(name, table, exts, extIndex, found, [&](const std::string& candidate) {
                // The open itself is the test, so the first candidate that opens in this mode ends
                // the search.
                stream = platform::dos_fopen(candidate.c_str(), mode);
                return stream != nullptr;
            }))
            return nullptr;
        if (deliver(std::move(found), out, outSize, absolute)) return stream;
    } catch (const std::bad_alloc&) {
        no_memory();
    }
    // The caller gets NULL from here and could not close the stream itself.
    if (stream) std::fclose(stream);
    return nullptr;
}

int tbuMakeAbsolutePath(char* path, std::size_t size) {
    if (!path) return 0;
    std::optional<std::string> full = tbu::make_absolute(path, platform::dos_getcwd());
    // The buffer is written only after this check, so on failure it keeps the original path.
    if (!full || full->size() >= size) {
        too_long();
        return 0;
    }
    std::copy(full->begin(), full->end(), path);
    path[full->size()] = '\0';
    return 1;
}

namespace tbu {

namespace {

bool starts_with_drive(const std::string& p) { return p.size() >= 2 && is_letter(p[0]) && p[1] == ':'; }

// The working directory with forward slashes from its third character on and
// a slash at its end.
std::optional<std::string> working_directory(std::string_view dos_cwd) {
    std::string cwd(dos_cwd);
    for (std::size_t i = 2; i < cwd.size(); ++i)
        if (cwd[i] == '\\') cwd[i] = '/';
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    if (cwd.size() > tbu_path_buffer_size - 2) return std::nullopt;
    return cwd;
}

// A drive joined behind a directory restarts the path at that drive.
void restart_at_last_drive(std::string& p) {
    std::size_t restart = std::string::npos;
    // Starting at 2 leaves a leading drive alone. In "/work/d:/x" the colon at 7 sets restart to 6
    // and leaves "d:/x"; with several drives the last one wins.
    for (std::size_t i = 2; i < p.size(); ++i)
        if (p[i] == ':' && is_letter(p[i - 1])) restart = i - 1;
    if (restart != std::string::npos) p.erase(0, restart);
}

// A doubled slash restarts the path at its second slash, keeping a drive.
void restart_at_last_double_slash(std::string& p) {
    std::size_t restart = 0;
    // In "c:/a//b" restart becomes 5, and the kept drive plus the rest gives "c:/b". A match sets
    // restart to at least 1, so 0 means that none was found.
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        if (p[i] == '/' && p[i + 1] == '/') restart = i + 1;
    if (restart == 0) return;
    std::string drive = starts_with_drive(p) ? p.substr(0, 2) : std::string();
    p = drive + p.substr(restart);
}

// With cwd "C:/work/", "/x" becomes "c:/x", while "x" and "c:x" both become "C:/work/x". A path
// that already has a drive and a slash stays as it is.
void complete(std::string& p, const std::string& cwd) {
    if (!p.empty() && p[0] == '/') {
        p.insert(0, 1, static_cast<char>(std::tolower(static_cast<unsigned char>(cwd[0]))));
        p.insert(1, 1, ':');
    } else if (p.size() >= 2 && p[1] == ':') {
        if (p.size() < 3 || p[2] != '/') p = cwd + p.substr(2);
    } else {
        p = cwd + p;
    }
}

// The slash behind the dots is required, so that a name such as "..x" is not taken for a parent
// step.
bool component_is(const std::string& p, std::size_t slash, std::string_view dots) {
    return p.compare(slash + 1, dots.size(), dots) == 0 && slash + 1 + dots.size() < p.size() &&
           p[slash + 1 + dots.size()] == '/';
}

// previous is the slash before the current component. In "c:/a/../b" the slash at 4 meets ".."
// with previous at 2, and erasing 5 characters from there leaves "c:/b". The scan then starts over
// to find the preceding slash again. It ends because each pass either shortens the string or moves
// forward.
void normalise(std::string& p) {
    std::size_t previous = std::string::npos;
    std::size_t i = 0;
    while (i < p.size()) {
        if (p[i] != '/') {
            ++i;
            continue;
        }
        if (previous != std::string::npos && component_is(p, i, "..")) {
            p.erase(previous, i + 3 - previous);
            previous = std::string::npos;
            i = 0;
        } else if (component_is(p, i, ".")) {
            p.erase(i, 2);
            i = previous == std::string::npos ? 0 : previous;
            previous = std::string::npos;
        } else {
            previous = i;
            ++i;
        }
    }
}

}  // namespace

// The order of steps matters: backslashes are converted first because the later steps look for
// '/', the restarts cut the path before the directory is joined, and lower-casing comes last to
// cover letters taken from the directory. "Sub\..\A.BGF" in "C:\Work" becomes "c:/work/a.bgf".
std::optional<std::string> make_absolute(std::string_view path, std::string_view dos_cwd) {
    std::optional<std::string> cwd = working_directory(dos_cwd);
    if (!cwd) return std::nullopt;
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    restart_at_last_drive(p);
    restart_at_last_double_slash(p);
    complete(p, *cwd);
    normalise(p);
    for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (p.size() >= tbu_path_buffer_size) return std::nullopt;
    return p;
}

}  // namespace tbu
