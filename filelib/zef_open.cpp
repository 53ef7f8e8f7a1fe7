/*
 * Turns a path or a block of memory into a loaded model and holds the range checks for values read
 * from it. A file object is created first, a stream is attached to it, and the leading bytes of
 * that stream decide its type. The type then selects the binary or the text reader, which carries
 * on from just after those bytes, so detection must run once and before the body is read. The
 * stream is closed after a successful read. The value functions at the end keep no state: the
 * check family reports what it limits, the clamp family limits silently.
 */
#include "filelib/zef_open.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <new>

#include "filelib/jrw_stream.h"
#include "filelib/zef_binary_reader.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_strings.h"
#include "filelib/zef_text_reader.h"

namespace {

// The type to report for a stream that starts with exactly these bytes.
struct magic_entry {
    std::string_view bytes;
    int type;
};

// Tried in this order; each later one continues from the bytes already read.
constexpr std::array<magic_entry, 3> magics = {{
    {"XQR-QUF2", zef_type_binary},
    {"XQR-WUM2", zef_type_text},
    {zef_first_generation_banner, zef_type_first_generation},
}};

// Checks the type, then reads and closes.
int read_opened(zefFile* file) {
    // A failed read returns before the close, so file->stream stays set and the partly built model
    // remains with the caller.
    int code = zefGetFileBody(file);
    if (code != 0) return code;
    return zefCloseFile(file);
}

// The file object for an open stream; NULL (with the stream closed) when
// the type is not one the library reads.
zefFile* adopt_stream(zefFile* file, jrwStream* stream) {
    file->stream = stream;
    file->type = static_cast<std::uint8_t>(zefDetectFileType(stream));
    if (file->type == zef_type_text || file->type == zef_type_binary) return file;
    if (zef_error_messages) {
        zef_say("Error - Source file %s is not v2.0 format\n", file->name);
        zef_flush();
    }
    zefFreeFile(file);
    return nullptr;
}

}  // namespace

// A NULL path leaves the name NULL. The date fields follow std::tm, so the month is shifted to 1
// to 12 while the year counts from 1900: 2024 is stored as 124.
zefFile* zefCreateFile(const char* path) {
    auto* file = new (std::nothrow) zefFile;
    if (!file) return nullptr;
    file->name = zefStrDup(path);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) {
        file->day = static_cast<std::uint8_t>(local.tm_mday);
        file->month = static_cast<std::uint8_t>(local.tm_mon + 1);
        file->year = static_cast<std::uint8_t>(local.tm_year);
        file->hour = static_cast<std::uint8_t>(local.tm_hour);
        file->minute = static_cast<std::uint8_t>(local.tm_min);
    }
    return file;
}

zefFile* zefOpenFile(const char* path) {
    // The substitute name is for messages; jrwOpen still receives the NULL path, which selects
    // standard input.
    zefFile* file = zefCreateFile(path ? path : "Std In");
    if (!file) return nullptr;
    jrwStream* stream = jrwOpen(path, "rb", 0);
    if (!stream) {
        zefFreeFile(file);
        return nullptr;
    }
    return adopt_stream(file, stream);
}

int zefGetFile(const char* path, zefFile** result) {
    zefFile* file = zefOpenFile(path);
    *result = file;
    // 5 stands for each case that ends without a model: no memory for it, a failed open, or a type
    // that adopt_stream turned away.
    return file ? read_opened(file) : 5;
}

int zefGetFileFromMemory(const void* data, std::size_t size, const char* name, zefFile** result) {
    *result = nullptr;
    zefFile* file = zefCreateFile(name ? name : "memory");
    if (!file) return 5;
    jrwStream* stream = jrwOpenMemory(data, size, file->name, 0);
    if (!stream) {
        zefFreeFile(file);
        return 5;
    }
    file = adopt_stream(file, stream);
    *result = file;
    return file ? read_opened(file) : 5;
}

// Reads no further than needed to decide, since the bytes are not put back. For "XQR-WUM2" the
// first entry stops at the W with five bytes read; the second entry agrees with those five and
// reads the last three. A stream that ends inside a candidate is of unknown type.
int zefDetectFileType(jrwStream* stream) {
    std::array<char, 32> read{};
    std::size_t count = 0;
    for (const magic_entry& magic : magics) {
        // An entry that disagrees with the bytes already read is passed over without reading more.
        if (magic.bytes.substr(0, count) != std::string_view(read.data(), count)) continue;
        while (count < magic.bytes.size()) {
            int byte = jrwGetc(stream);
            if (byte < 0) return zef_type_unknown;
            read[count++] = static_cast<char>(byte);
            if (read[count - 1] != magic.bytes[count - 1]) break;
        }
        // The length alone is not enough: a mismatch in the last byte, as in "XQR-QUF3", also
        // leaves count at 8.
        if (count == magic.bytes.size() && magic.bytes == std::string_view(read.data(), count)) return magic.type;
    }
    return zef_type_unknown;
}

int zefGetFileBody(zefFile* file) {
    if (!file) {
        zef_error("zefGetFileBody Error! NULL pointer given.");
        return 1;
    }
    if (file->type == zef_type_binary) return zefBreadFile(file);
    if (file->type == zef_type_text) return zefParseTextFile(file);
    zef_error("zefGetFileBody Error! File %s is of unknown type.", file->name);
    return 4;
}

int zefCloseFile(zefFile* file) {
    if (!file) {
        zef_error("zefCloseFile error : NULL pointer given\n");
        return 1;
    }
    if (!file->stream) return 0;
    int failed = jrwClose(file->stream);
    // Cleared even when the close failed, so a second call finds no stream and returns 0 instead
    // of closing twice.
    file->stream = nullptr;
    if (failed) {
        zef_error("Error - %s : Failed to close file\n", file->name);
        return 6;
    }
    return 0;
}

// Returns the value limited to the range, with a warning when it had to change. The maximum comes
// before the minimum in the arguments. A NULL file is accepted and gives an empty name and
// position 0; a NaN fails both comparisons and is returned as it is.
float zefCheckValue(zefFile* file, float value, float maximum, float minimum, const char* name) {
    const char* unit = file && (file->type == zef_type_first_generation || file->type == zef_type_binary) ? "byte" : "line";
    const char* file_name = file && file->name ? file->name : "";
    int position = file ? file->warning_position : 0;
    if (value > maximum) {
        zef_error("Error - %s %s %d : Warning %s value %f greater than max %f.\n", file_name, unit, position, name,
                  static_cast<double>(value), static_cast<double>(maximum));
        return maximum;
    }
    // Below the minimum the warning has the same form, with "less than min".
    if (value < minimum) {
        zef_error("Error - %s %s %d : Warning %s value %f less than min %f.\n", file_name, unit, position, name,
                  static_cast<double>(value), static_cast<double>(minimum));
        return minimum;
    }
    return value;
}

float zefCheckColour(zefFile* file, float v) { return zefCheckValue(file, v, 1, 0, "colour"); }
float zefCheckAlpha(zefFile* file, float v) { return zefCheckValue(file, v, 1, 0, "Alpha"); }
float zefCheckOpacity(zefFile* file, float v) { return zefCheckValue(file, v, 1, 0, "opacity"); }
// Zero becomes 1 without a warning; other values outside 1 to 32 are reported and limited.
float zefCheckPower(zefFile* file, float v) { return v == 0 ? 1.0f : zefCheckValue(file, v, 32, 1, "power"); }
float zefCheckPowerWide(zefFile* file, float v) { return zefCheckValue(file, v, 128, 1, "power"); }

float zefClamp(float value, float maximum, float minimum) {
    if (value > maximum) return maximum;
    if (value < minimum) return minimum;
    return value;
}
float zefClampColour(float v) { return zefClamp(v, 1, 0); }
float zefClampAlpha(float v) { return zefClamp(v, 1, 0); }
float zefClampOpacity(float v) { return zefClamp(v, 1, 0); }
float zefClampPowerWide(float v) { return zefClamp(v, 128, 1); }
float zefClampPower(float v) { return (zefClamp(v, 32, 1) - 1) * 127 / 31 + 1; }

// Compares the low 16 bits: 2 gives 0, 3 stays 3, and 65537, whose low bits are 1, gives 0.
int zefCheckSphereDice(int value) { return static_cast<std::uint16_t>(value) < 3 ? 0 : value; }
