#pragma once
// Opening a geometry file: the file object, the type from the magic, the
// reader of that type, closing; and the library's value checks and clamps.
// Result codes: 0 success; 1 a NULL argument or a failed binary read; 2 the
// text reader failed; 4 a type that no reader handles; 5 the file failed to
// open or is not a text or binary geometry file; 6 closing failed.
#include <cstddef>
#include <string_view>

#include "filelib/zef_model.h"

// The fixed first line of files of the first generation, which are refused.
inline constexpr std::string_view zef_first_generation_banner = "XQR geometry file version 1.0\r\n";
static_assert(zef_first_generation_banner.size() == 31);

// Reads the file at `path` (NULL: standard input) into a new model stored
// through `result`. With a nonzero code other than 5 the model holds what
// the reader built before it failed; it is the caller's to free either way.
int zefGetFile(const char* path, zefFile** result);
// The same for bytes in memory, named `name` in messages.
int zefGetFileFromMemory(const void* data, std::size_t size, const char* name, zefFile** result);
zefFile* zefOpenFile(const char* path);
zefFile* zefCreateFile(const char* path);
int zefDetectFileType(jrwStream* stream);
int zefGetFileBody(zefFile* file);
int zefCloseFile(zefFile* file);

float zefCheckValue(zefFile* file, float value, float maximum, float minimum, const char* name);
float zefCheckColour(zefFile* file, float value);
float zefCheckAlpha(zefFile* file, float value);
float zefCheckOpacity(zefFile* file, float value);
float zefCheckPower(zefFile* file, float value);
float zefCheckPowerWide(zefFile* file, float value);
float zefClamp(float value, float maximum, float minimum);
float zefClampColour(float value);
float zefClampAlpha(float value);
float zefClampOpacity(float value);
float zefClampPower(float value);
float zefClampPowerWide(float value);
int zefCheckSphereDice(int value);
