#pragma once
// Initialisers of the host records: the converter's working records and the
// command interface's instance, view and light. They belong to the file
// library's interface, but they act on the command interface's records and
// the file library must not depend on the command interface, so they live
// beside the converter, their only caller. Each ends the program with
// status 666 when given a NULL record.
#include <cstdint>

#include "cmdif/convert/converter_records.h"
#include "cmdif/records.h"

namespace cmdif {

// Host object and LOD records: three words each that nothing else reads.
// The converter keeps no object or LOD of its own (it opens them on the
// board from the file model), so they are records of their own.
struct HostObject {
    std::int32_t words[3] = {0, 0, 0};
};
struct HostLOD {
    std::int32_t words[3] = {0, 0, 0};
};

// The next link becomes NULL.
void initVertex(ConverterVertex* vertex);
// Kind 0 (triangle strip) and no vertices.
void initVstrip(StripRecord* strip);
// The patch record's three flags and its float count become 0; the
// material names are left to the caller, which fills them.
void initPatch(QOBpatch* patch);
// Id, object and the two words after it 0, on 3, effect 0, no nest child,
// link or parent.
void initInstance(QOBinstance* instance);
// Id 0, both matrices identity, and a new zeroed auxiliary record.
void initView(QOBview* view);
// Id 0.
void initLight(QOBlight* light);
void initObject(HostObject* object);
void initLOD(HostLOD* lod);

// Links `count` consecutive vertices from `first` through their next links,
// the last getting NULL, and returns the last (NULL for no vertices).
ConverterVertex* linkVertices(ConverterVertex* first, int count);

}  // namespace cmdif
