/*
 * Packs staged vertices into the float runs the board's commands take, and tidies the normals and
 * names that go with them. The routines work only on their arguments; the one state carried
 * between calls is the caller's report flag, which silences the normal warning after its first
 * appearance.
 */
#include "cmdif/convert/converter_records.h"

#include <cstdio>
#include <cstring>

namespace cmdif {

float* packVertex(float* out, const ConverterVertex& vertex, int k) {
    *out++ = vertex.x;
    *out++ = vertex.y;
    *out++ = vertex.z;
    // A k of 8 passes both tests, so the attribute goes out before u and v.
    if (k == 6 || k == 8) {
        *out++ = vertex.attribute[0];
        *out++ = vertex.attribute[1];
        *out++ = vertex.attribute[2];
    }
    if (k == 5 || k == 8) {
        *out++ = vertex.u;
        *out++ = vertex.v;
    }
    return out;
}

void checkNormal(const char* path, float normal[3], int* report_flag) {
    const float s = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
    // Comparing the squared length saves a square root; a NaN fails both comparisons and is
    // replaced too.
    if (s > 0.99f && s < 1.01f) return;
    if (*report_flag == 0) {
        std::fprintf(stderr, ">>> Enforcing raster renderer restriction on normals\n");
        std::fprintf(stderr, ">>> normals must be unit vectors, use qobcheck with -a option\n");
        std::fprintf(stderr, ">>>   normal set to default value - file [%s]\n", path);
        *report_flag = 1;
    }
    normal[0] = 0.0f;
    normal[1] = 0.0f;
    normal[2] = 1.0f;
}

void stripSpaces(char* name) {
    // Signed, so that an empty name walks no position at all.
    for (long i = static_cast<long>(std::strlen(name)) - 1; i >= 1; --i) {
        if (name[i] != ' ') continue;
        name[i] = '\0';
        std::printf("stripped a space off %s\n", name);
    }
}

std::int32_t rampNumber(const char* ramp_name) {
    if (ramp_name == nullptr || ramp_name[0] == '\0') return 0;
    // Only the last character counts: "ramp12" gives 2.
    const char last[2] = {ramp_name[std::strlen(ramp_name) - 1], '\0'};
    int number = 0;
    if (std::sscanf(last, "%d", &number) != 1) {
        std::printf("didnt scan ramp numeric biti in %s\n", ramp_name);
        return 0;
    }
    return number;
}

void copy_name(char* out, std::size_t capacity, const char* text) {
    if (capacity == 0) return;
    std::size_t n = 0;
    if (text != nullptr)
        for (; n + 1 < capacity && text[n] != '\0'; ++n) out[n] = text[n];
    out[n] = '\0';
}

}  // namespace cmdif
