#pragma once
// Reads text or binary geometry files from bytes held by the test, and
// captures what the library prints on the standard error stream.
#include <gtest/gtest.h>

#include <string>

#include "filelib/zef_messages.h"
#include "filelib/zef_model.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_open.h"

namespace filelib_test {

// A file read from memory, freed with the test.
struct read_file {
    int code = -1;
    zefFile* file = nullptr;
    std::string errors;  // what the library printed
    read_file() = default;
    read_file(const read_file&) = delete;
    read_file& operator=(const read_file&) = delete;
    ~read_file() {
        if (file) zefFreeFile(file);
    }
};

// Reads `bytes` as a whole file (magic included) with messages switched on
// or off.
inline void read_bytes(read_file& out, const std::string& bytes, bool messages = true) {
    if (messages) zefErrorMessagesOn();
    testing::internal::CaptureStderr();
    out.code = zefGetFileFromMemory(bytes.data(), bytes.size(), "test.w2m", &out.file);
    out.errors = testing::internal::GetCapturedStderr();
    zefErrorMessagesOff();
}

inline std::string text_file(const std::string& body) { return "XQR-WUM2" + body; }

}  // namespace filelib_test
