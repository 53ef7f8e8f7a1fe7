/*
 * Puts host records into a known starting state before they are filled. Each initialiser first
 * hands its pointer to a shared check that ends the program on NULL, so the assignments after it
 * need no test of their own. Linking vertices is the exception: it answers a NULL start or an
 * empty count with NULL.
 */
#include "cmdif/convert/host_records.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/exit.h"

namespace cmdif {
namespace {

constexpr int null_record_status = 666;

// `name` comes with its leading space, as the message has always shown it.
void require(const void* record, const char* name) {
    if (record != nullptr) return;
    std::printf("NULL pointer in %s\n", name);
    // Flushed first, so that the message gets out even if the exit skips the usual stdio clean-up.
    std::fflush(stdout);
    platform::program_exit(null_record_status);
}

void set_identity(Matrix m) {
    std::fill_n(m, 16, 0.0f);
    // Steps of 5 reach 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix.
    for (int i = 0; i < 16; i += 5) m[i] = 1.0f;
}

}  // namespace

void initVertex(ConverterVertex* vertex) {
    require(vertex, " initVertex");
    vertex->next = nullptr;
}

void initVstrip(StripRecord* strip) {
    require(strip, " initVstrip");
    strip->kind = strip_triangles;
    // The content flags keep their old value, so whoever reuses a record must set them again.
    strip->vertices.clear();
}

void initPatch(QOBpatch* patch) {
    require(patch, " initPatch");
    patch->colours = 0;
    patch->normals = 0;
    patch->textured = 0;
    patch->floats_per_vertex = 0;
}

void initInstance(QOBinstance* instance) {
    require(instance, " initInstance");
    instance->id = 0;
    instance->object = 0;
    instance->board_words[1] = 0;  // 144
    instance->board_words[2] = 0;  // 148
    instance->on = 3;
    instance->effect = 0;
    instance->nest = nullptr;
    instance->link = nullptr;
    instance->parent = nullptr;
}

void initView(QOBview* view) {
    require(view, " initView");
    view->id = 0;
    set_identity(view->matrix);
    set_identity(view->inverse);
    // The nothrow form turns a failed allocation into a null pointer, which the check below then
    // reports like a NULL record.
    view->auxiliary.reset(new (std::nothrow) QOBviewAuxiliary{});
    require(view->auxiliary.get(), " initView");
}

void initLight(QOBlight* light) {
    require(light, " initLight");
    light->id = 0;
}

void initObject(HostObject* object) {
    require(object, " initObject");
    std::fill(std::begin(object->words), std::end(object->words), 0);
}

void initLOD(HostLOD* lod) {
    require(lod, " initLOD");
    std::fill(std::begin(lod->words), std::end(lod->words), 0);
}

ConverterVertex* linkVertices(ConverterVertex* first, int count) {
    if (first == nullptr || count <= 0) return nullptr;
    for (int i = 0; i + 1 < count; ++i) first[i].next = &first[i + 1];
    first[count - 1].next = nullptr;
    return &first[count - 1];
}

}  // namespace cmdif
