#pragma once
// What the grammar's actions do to the model: begin and end each record,
// set fields, add nodes, and report the input that the tolerance rules
// absorb. Every function works on the state of the current parse.
#include <cstdint>

#include "filelib/zef_model.h"

struct zef_parse_state;

// The parser's stack size. The parse is abandoned when it would need the
// last entry, so 1000 entries are usable: an object that is the first item
// of its file then holds at most 491 vertices in a polygon.
inline constexpr int zef_parse_stack_size = 1001;

// A NUL-terminated copy of the string's bytes; the string is freed.
char* zef_take_text(zefString* string);
void zef_copy3(float* to, const float* from);
void zef_set3(float* to, float x, float y, float z);

void zef_begin_texture(zef_parse_state& state);
void zef_end_texture(zef_parse_state& state);
void zef_begin_material(zef_parse_state& state);
void zef_end_material(zef_parse_state& state);
void zef_begin_ramp(zef_parse_state& state);
void zef_end_ramp(zef_parse_state& state);
void zef_begin_object(zef_parse_state& state);
void zef_end_object(zef_parse_state& state);
void zef_begin_implicit_lod(zef_parse_state& state);
void zef_begin_lod(zef_parse_state& state);
void zef_end_lod(zef_parse_state& state);
void zef_begin_patch(zef_parse_state& state);
void zef_end_patch(zef_parse_state& state);
void zef_begin_geometry(zef_parse_state& state, zefGeometry* geometry);
void zef_end_geometry(zef_parse_state& state);

void zef_remember_material(zef_parse_state& state, char* name);
void zef_set_front_material(zef_parse_state& state, int mode);
void zef_set_back_material(zef_parse_state& state, int mode);
void zef_vertex_type(zef_parse_state& state, int flag, int numbers);
void zef_set_lod_reference(zef_parse_state& state, float x, float y, float z);

// The current geometry's data record (a scratch record when there is none).
zefSphereListData* zef_sphere_data(zef_parse_state& state);
zefLineData* zef_line_data(zef_parse_state& state);
zefTextData* zef_text_data(zef_parse_state& state);

void zef_add_built_vertex(zef_parse_state& state);
void zef_add_connection(zef_parse_state& state, std::int32_t a, std::int32_t b, std::int32_t c);
void zef_add_sphere(zef_parse_state& state, float x, float y, float z, float radius);
void zef_add_line_node(zef_parse_state& state, float x, float y, float z);
void zef_add_text_node(zef_parse_state& state, float x, float y, float z, zefString* text);

void zef_bogus_block(zef_parse_state& state, char* name);
void zef_bogus_token_block(zef_parse_state& state);
void zef_bogus_specifier_list(zef_parse_state& state);
void zef_bogus_command_block(zef_parse_state& state, char* name);
void zef_bogus_command(zef_parse_state& state, char* name);
void zef_bogus_token_command(zef_parse_state& state, bool block);
void zef_bogus_braced(zef_parse_state& state);
void zef_keep_token(zef_parse_state& state, bool look_ahead_read);
