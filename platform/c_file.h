#pragma once
// A C stream that closes itself: the text formats are read and written with
// the stdio calls their formats are given in.
#include <cstdio>
#include <memory>

namespace platform {

struct CFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFile = std::unique_ptr<std::FILE, CFileCloser>;

inline CFile open_file(const char* name, const char* mode) { return CFile(name ? std::fopen(name, mode) : nullptr); }

}  // namespace platform
