#pragma once
// Names (NUL-terminated texts) and counted strings of the file library.
#include <cstdint>

#include "filelib/zef_model.h"

char* zefStrDup(const char* text);
void zefFreeMem(void* memory);
// 0 for the same reference (both NULL included), 1 when only one is NULL,
// else the standard comparison.
int zefStrCmp(const char* a, const char* b);

zefString* zefCreateString();
int zefSetString(zefString* string, std::int32_t length, std::uint8_t* data);
zefString* zefCpyString(const zefString* string);
void zefFreeString(zefString* string);
int zefCmpString(const zefString* a, const zefString* b);
std::int32_t zefGetStringLength(const zefString* string);
std::uint8_t* zefGetStringData(const zefString* string);
char* zefStringToC(const zefString* string);
