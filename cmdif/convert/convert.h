#pragma once
// The geometry file converter: one geometry file, read into the file model,
// becomes one board object through the binary-object commands; the file's
// materials are sent and its textures loaded. The board's raster renderer
// takes one object per file, only triangle strips, polygon strips and
// polygon meshes, unit normals, and patches of either strips or one mesh;
// the converter enforces that and reports what it discards.
#include <cstdint>
#include <functional>
#include <string>

namespace cmdif {

struct QOBmaterial;
}  // namespace cmdif
struct zefFile;

namespace cmdif {
struct StripRecord;

// Maps a texture's map name to the path of its raw texel file.
using TexturePathFunction = std::function<std::string(const char* map_name)>;

// The board's object id, or 0 when nothing was sent.
std::int32_t QOBloadObject(const char* path, const TexturePathFunction& texture_path);
std::int32_t convertObjectFile(const char* path, const TexturePathFunction& texture_path);
// Converts a model that was read completely; `path` names it in messages.
// Geometry of a patch that had to be split is freed from the model.
std::int32_t convertFileModel(zefFile* file, const char* path, const TexturePathFunction& texture_path);

// A material with the converter's defaults: colour 1, 1, 1, no specular,
// opacity 1, ramp 0, empty names.
QOBmaterial newMaterial();
// Opens the strip on the board and sends its vertices four to a message.
void sendStrip(const StripRecord& strip);

}  // namespace cmdif
