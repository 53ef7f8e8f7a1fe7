#pragma once
// The state of one parse of a text file: the records being built, the
// current surface, the expected vertex size and the error count. Records
// that are still open when a parse is abandoned are freed with the state.
#include <string>

#include "filelib/zef_lexer.h"
#include "filelib/zef_model.h"

struct zef_parse_state {
    explicit zef_parse_state(zefFile* f);
    ~zef_parse_state();
    zef_parse_state(const zef_parse_state&) = delete;
    zef_parse_state& operator=(const zef_parse_state&) = delete;

    zefFile* file;
    zef_lexer lexer;
    std::string file_name;  // for messages

    // Records being built; each is cleared once its owner has taken it.
    zefTexture* texture = nullptr;
    zefMaterial* material = nullptr;
    zefRamp* ramp = nullptr;
    zefObject* object = nullptr;
    zefLOD* lod = nullptr;
    zefPatch* patch = nullptr;
    zefGeometry* geometry = nullptr;
    zefVertex* vertex = nullptr;  // built by the last vertex group, not yet added

    zefSurface* surface = nullptr;       // the one the specifiers set
    char* material_name = nullptr;       // remembered by the last named material type
    char* valid_token = nullptr;         // keyword text kept for a bogus-input message
    int vertex_size = 3;
    int errors = 0;
    int recovery = 0;  // the parser's error-recovery count at the end
};

// Builds the vertex of one group of `count` numbers (at most nine) into
// state.vertex; false when the group is rejected (with its message). A
// rejection counts as an error and, like a syntax error, holds back the
// report of another one until the parser has shifted a token.
bool zefBuildTextVertex(zef_parse_state& state, int count, const float* numbers);

int zefByyparse(zef_parse_state* state);
