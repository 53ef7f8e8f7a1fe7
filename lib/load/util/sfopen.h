#pragma once
// Search paths of the asset loaders and the searching open. A search table
// holds directories of three kinds in the order system, user, offset; a file
// is found by trying every directory with every extension of a list, and the
// path found can be turned into the absolute, normalised, lower-case name
// that the caches use as a file's identity.
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

enum tbuPathType { TBU_PATH_SYSTEM = 0, TBU_PATH_USER = 1, TBU_PATH_OFFSET = 2 };

struct PathNode {
    std::string name;       // the directory as it is opened
    tbuPathType type;
    std::string unmunged;   // the word as written in its list
    PathNode* next;
};

struct tbuPathIterator {
    PathNode* current;
};

// The size of the work buffer of a search and of an absolute path.
constexpr std::size_t tbu_path_buffer_size = 2048;

// Name of the environment variable that holds the roots of offset entries,
// and the roots used when it is not set (both stored, not copied; both "" at
// start, so that nothing makes offset entries until an application asks).
const char* tbuSfSearchVariable(const char* name);
const char* tbuSfSearchPath(const char* list);

// A table from three blank-separated lists, any of them NULL.
PathNode* tbuConvertPathToTable(const char* system, const char* user, const char* offset);
// Inserts the entries of one list at the place of their kind; returns the head.
PathNode* tbuAddPathToTable(PathNode* table, const char* list, int type);
const char* tbuPathIterateInit(tbuPathIterator* it, PathNode* table);
const char* tbuPathIterate(tbuPathIterator* it);
// Removes every entry that came from `word`, of any kind; returns the head.
PathNode* tbuPathRemoveEntry(PathNode* table, const char* word);
void tbuPathDelete(PathNode* table);

// Whether `name` is found along `table` with one of `exts` (NULL-terminated;
// "" is the name unchanged; NULL for none). `access` bits: 1, 4 or 8 read,
// 2 write. Nothing is opened for the test. On success `out` (when given)
// receives the path found, absolute when `absolute` is 1, and `extIndex` the
// position of the extension; a path that does not fit `outSize` with its
// terminator fails the search with a message.
int tbuSearchingFlook(const char* name, const PathNode* table, const char* const* exts, int access,
                      char* out, std::size_t outSize, int* extIndex, int absolute);
// The same search, opening with a standard-library mode; the caller closes.
std::FILE* tbuSearchingFopen(const char* name, const PathNode* table, const char* const* exts,
                             const char* mode, char* out, std::size_t outSize, int* extIndex,
                             int absolute);

// Makes the path in `path` (a buffer of `size` bytes) absolute in place
// against the working directory; 1, or 0 with a message when it does not fit.
int tbuMakeAbsolutePath(char* path, std::size_t size);

namespace tbu {
// The absolute form of `path` against a working directory in DOS form
// ("C:\work"); nothing when the working directory or the result is longer
// than the path buffers allow.
std::optional<std::string> make_absolute(std::string_view path, std::string_view dos_cwd);
}  // namespace tbu
