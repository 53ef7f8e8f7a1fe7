#pragma once
// The command interface's programming interface: scenes, instance trees,
// views, lights, materials, binary and text objects, effects, fog, pixel
// read-back and picking. While the link is dead every call sends nothing and
// returns at once.
#include <cstddef>
#include <cstdint>

#include "cmdif/records.h"

namespace cmdif {

std::int32_t QOBcreateScene();
std::int32_t QOBdeleteScene(std::int32_t scene);
std::int32_t QOBsetScene(std::int32_t scene);
std::int32_t QOBsetBackGND(float r, float g, float b);

QOBinstance* QOBcreateInstance();
QOBinstance* QOBreadInstance(QOBinstance* instance);
void QOBwriteInstance(QOBinstance* instance);
// The result only tells refused (null) from deleted: the record is freed.
QOBinstance* QOBdeleteInstance(QOBinstance* instance);
void QOBwriteMatrix(QOBinstance* instance);
QOBinstance* QOBlink(QOBinstance* parent, QOBinstance* child);
QOBinstance* QOBnest(QOBinstance* parent, QOBinstance* child);
QOBinstance* QOBunlink(QOBinstance* child);
QOBinstance* QOBunnest(QOBinstance* child);
// Frees the root, its nest children and links; the result only tells null.
QOBinstance* QOBdeleteTree(QOBinstance* root);

QOBview* QOBcreateView();
QOBview* QOBreadView(QOBview* view);
void QOBwriteView(QOBview* view);
void QOBdeleteView(QOBview* view);
void QOBwriteViewMatrix(QOBview* view);
void QOBsetViewParams(QOBview* view, float lens, float near_distance, float far_distance, float width, float height,
                      float aspect, std::int32_t channel);

QOBlight* QOBcreateLight();
QOBlight* QOBreadLight(QOBlight* light);
void QOBwriteLight(QOBlight* light);
void QOBdeleteLight(QOBlight* light);
void QOBinitLight(QOBlight* light, std::int32_t type, float r, float g, float b, float x, float y, float z);

QOBmaterial* QOBcreateMaterial();
QOBmaterial* QOBreadMaterial(QOBmaterial* material);
void QOBwriteMaterial(QOBmaterial* material);
void QOBdeleteMaterial(QOBmaterial* material);

constexpr char object_greeting[] = "Hello from QOB v2";  // 17 characters
constexpr std::size_t object_line_size = 1024;

void QOBopenObject();
std::int32_t QOBwriteObject(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::int32_t QOBcloseObject();

std::int32_t QOBopenBinObj();
std::int32_t QOBopenBinLOD(float near_distance, float far_distance);
const QOBpatch* QOBopenBinPatch(const QOBpatch* patch);
const QOBpatch* QOBopenBinPmesh(const QOBpatch* patch);
const QOBpatch* QOBopenBinSmesh(const QOBpatch* patch);
const QOBmaterial* QOBopenBinMaterial(const QOBmaterial* material);
std::int32_t QOBopenBinTristrip(std::int32_t vertices);
std::int32_t QOBopenBinPolystrip(std::int32_t vertices);
constexpr int max_floats_per_vertex = 60;  // one vertex still fits a 240-byte block
void QOBwriteBinVertices(const float* vertices, std::int32_t n, std::int32_t floats_per_vertex);
std::int32_t QOBcloseBinObject();

std::int32_t QOBopenGeometry(std::int32_t w0, std::int32_t w1, std::int32_t w2, std::int32_t w3);
const std::int32_t* QOBwriteGeometry(const std::int32_t* words, std::int32_t n);
void QOBcloseGeometry();

std::int32_t QOBdeleteObj(std::int32_t object);
constexpr std::size_t bound_size = 128;
std::int32_t QOBreadBound(std::int32_t object, std::uint8_t* bound);
std::uint32_t* QOBpixels(std::uint32_t* pixels, std::int32_t x, std::int32_t y, std::int32_t n);
std::int32_t QOBsectPixel(float* point, std::int32_t x, std::int32_t y, std::int32_t third);
std::int32_t QOBsectVector(float* point, float px, float py, float pz, float dx, float dy, float dz);
void QOBsfx(std::int32_t effect, std::int32_t second, const float* matrix);
void QOBfog(std::int32_t mode, float start, float end, float r, float g, float b);

// The opaque 32-bit identity of a host record, sent as the tag of openings.
std::uint32_t host_tag(const void* record);

}  // namespace cmdif
