#pragma once
// Owned copies of the names and special bytes that the caches keep; they
// come from malloc and go back with free.
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gex::load {

// NULL for a NULL string or when memory runs out.
inline char* copy_string(const char* s) {
    if (!s) return nullptr;
    const std::size_t n = std::strlen(s) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

inline void* copy_bytes(const void* bytes, std::uint32_t length) {
    if (!bytes || length == 0) return nullptr;
    void* copy = std::malloc(length);
    if (copy) std::memcpy(copy, bytes, length);
    return copy;
}

// The low 32 bits of an address, as the traces print it.
inline unsigned trace_address(const void* p) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace gex::load
