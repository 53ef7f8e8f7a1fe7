#pragma once
// One input of a geometry file reader's fuzz target: the bytes behind the
// magic of one type are read from memory with messages on, the model that
// came of it is counted and freed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "filelib/zef_count.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_open.h"

namespace fuzzing {

inline void read_geometry(std::string_view magic, const std::uint8_t* data, std::size_t size) {
    std::string bytes(magic);
    bytes.append(reinterpret_cast<const char*>(data), size);
    zefErrorMessagesOn();
    zefFile* file = nullptr;
    zefGetFileFromMemory(bytes.data(), bytes.size(), "fuzz", &file);
    if (file) {
        zefCountFileContent(file);
        zefFreeFile(file);
    }
}

}  // namespace fuzzing
