#pragma once
// The reader of the text geometry format: parses the file's stream (right
// after its magic) into the file model. 0 success, 2 failure: a syntax
// error, a parse stack overflow, or a rejected vertex.
#include "filelib/zef_model.h"

int zefParseTextFile(zefFile* file);
