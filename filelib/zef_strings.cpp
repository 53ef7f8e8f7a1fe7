/*
 * Copies, compares and converts NUL-terminated names and counted strings. Text and string data
 * live in malloc memory, while the zefString record itself comes from new, so each part has to be
 * released by its own counterpart. NULL is accepted as an absent string throughout.
 */
#include "filelib/zef_strings.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "filelib/zef_messages.h"

char* zefStrDup(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void zefFreeMem(void* memory) {
    if (memory) std::free(memory);
}

int zefStrCmp(const char* a, const char* b) {
    if (a == b) return 0;
    if (!a || !b) return 1;
    return std::strcmp(a, b);
}

zefString* zefCreateString() { return new (std::nothrow) zefString; }

// Keeps the pointer itself and does not free the data it replaces. zefFreeString later passes it
// to std::free, so it must come from malloc. A length of 0 stores NULL, and data then stays with
// the caller.
int zefSetString(zefString* string, std::int32_t length, std::uint8_t* data) {
    if (!string) {
        zef_error("zefSetString Error! NULL pointer given\n");
        return 1;
    }
    string->length = length;
    string->data = length == 0 ? nullptr : data;
    return 0;
}

zefString* zefCpyString(const zefString* string) {
    if (!string) return nullptr;
    zefString* copy = zefCreateString();
    if (!copy) return nullptr;
    if (string->length > 0) {
        copy->data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(string->length)));
        if (!copy->data) {
            delete copy;
            return nullptr;
        }
        std::memcpy(copy->data, string->data, static_cast<std::size_t>(string->length));
        copy->length = string->length;
    }
    return copy;
}

void zefFreeString(zefString* string) {
    if (!string) return;
    std::free(string->data);
    delete string;
}

// A NULL string and an empty one count as different. Two empty strings are equal before memcmp
// could see their NULL data.
int zefCmpString(const zefString* a, const zefString* b) {
    if (!a && !b) return 0;
    if (!a || !b || a->length != b->length) return 1;
    if (a->length == 0) return 0;
    return std::memcmp(a->data, b->data, static_cast<std::size_t>(a->length)) != 0 ? 1 : 0;
}

std::int32_t zefGetStringLength(const zefString* string) { return string ? string->length : 0; }
std::uint8_t* zefGetStringData(const zefString* string) { return string ? string->data : nullptr; }

// Returns "" for a NULL or empty string, so NULL means that memory ran out. A zero byte inside the
// data ends the text early for C string functions.
char* zefStringToC(const zefString* string) {
    std::int32_t length = string ? string->length : 0;
    auto* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (!text) return nullptr;
    if (length > 0) std::memcpy(text, string->data, static_cast<std::size_t>(length));
    text[length] = '\0';
    return text;
}
