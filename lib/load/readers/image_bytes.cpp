/*
 * Measures how much of a regular file lies past the reader's position, giving 0 when that cannot
 * be told.
 */
#include "image_bytes.h"

#include <sys/stat.h>

namespace gex::load {

std::uint64_t bytes_left(const bfFile* file) {
    struct stat st {};
    if (!file || !file->fp || ::fstat(fileno(file->fp.get()), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t at = bfTell(file);
    return at < size ? size - at : 0;
}

}  // namespace gex::load
