#pragma once
// The renderer board's own reading of the command codes it takes: a name for
// the trace, whether the host waits for a reply, and the message size (code
// word included; 0 where the size depends on a count in the message).
#include <cstddef>
#include <string_view>

namespace board::renderer {

struct CommandInfo {
    int code;
    std::string_view name;
    bool waits;
    std::size_t bytes;
};

constexpr CommandInfo command_table[] = {
    {0, "createInstance", true, 8},   {1, "deleteInstance", true, 8},  {2, "readInstance", true, 8},
    {3, "writeInstance", false, 188}, {4, "createView", true, 8},      {5, "deleteView", true, 8},
    {6, "readView", true, 8},         {7, "writeView", false, 276},    {8, "createLight", true, 8},
    {9, "deleteLight", true, 8},      {10, "readLight", true, 8},      {11, "writeLight", false, 72},
    {13, "deleteObj", true, 8},       {14, "readBound", true, 8},      {15, "createScene", true, 8},
    {16, "deleteScene", true, 8},     {17, "setScene", false, 8},      {19, "renderScene", false, 8},
    {20, "setBackGND", false, 16},    {21, "link", false, 12},         {22, "unlink", false, 8},
    {23, "nest", false, 12},          {24, "unnest", false, 8},        {25, "deleteTree", true, 8},
    {26, "init", true, 44},           {27, "openTexture", true, 36},   {28, "texels", true, 0},
    {29, "writeMatrix", false, 72},   {30, "openGeometry", false, 20}, {31, "writeGeometry", false, 0},
    {32, "closeGeometry", false, 4},  {33, "openBinObj", false, 8},    {34, "openBinPatch", false, 88},
    {35, "openBinStrip", false, 12},  {36, "writeBinVertices", true, 0}, {37, "closeBinObject", true, 8},
    {39, "openBinPmesh", false, 88},  {40, "openObject", true, 0},     {41, "writeObject", true, 0},
    {42, "closeObject", true, 0},     {43, "openBinMaterial", false, 128}, {44, "openBinLOD", false, 12},
    {45, "writeViewMatrix", false, 72}, {46, "createMaterial", true, 8}, {47, "writeMaterial", false, 128},
    {48, "readMaterial", true, 8},    {49, "deleteMaterial", true, 8}, {50, "openBinSmesh", false, 88},
    {51, "pixels", true, 16},         {52, "sectPixel", true, 16},     {53, "sectVector", true, 28},
    {54, "sfx", false, 76},           {55, "fog", false, 28},          {56, "fxtexels", true, 0},
    {60, "readText", true, 8},
};

constexpr const CommandInfo* command_info(int code) {
    for (const CommandInfo& c : command_table)
        if (c.code == code) return &c;
    return nullptr;
}

// Boot messages on the command channel.
constexpr int jtc_packet = 128;
constexpr int i860_header = 129;
constexpr int i860_text = 130;
constexpr int render_code = 19;

}  // namespace board::renderer
