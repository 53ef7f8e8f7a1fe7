/*
 * Reads a scene text file word by word and builds the DCS tree, lights and moving objects as each
 * keyword is met. The loader keeps two cursors, one on the light chain and one on the object
 * chain; filling the DCS under a cursor links a new empty sibling and moves the cursor there.
 * Spline-driven objects are also recorded in LoadedScene, whose list execute walks after each
 * frame, so that structure must outlive the frame loop. The clip distances are taken in a separate
 * earlier pass over the same file, with the same tokenizer.
 */
#include "apps94/drift/scene94.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "apps94/drift/camera94.h"
#include "apps94/drift/spline94.h"
#include "lib94/api/objects.h"
#include "lib94/api/scene_structure.h"
#include "lib94/files/file_paths.h"
#include "lib94/matrix/matrix.h"
#include "platform/c_file.h"
#include "platform/dos_path.h"
#include "platform/exit.h"

namespace drift {

using namespace gex94;

namespace {

constexpr int fatal_status = 666;
// Counts the closing NUL, so a token holds 255 characters; the width in word's "%255s" must change
// along with it.
constexpr std::size_t token_bytes = 256;

// A null file name is treated like a file that does not open, so callers get an open file or the
// program ends.
platform::CFile open_scene(const char* file) {
    platform::CFile f(file ? platform::dos_fopen(file, "r") : nullptr);
    if (!f) {
        std::printf("couldnt open scene file\n");
        platform::program_exit(fatal_status);
    }
    return f;
}

// The format must hold exactly one %s. Text from the file is passed only as the argument, so a
// percent sign in it prints as it stands.
[[noreturn]] void fail(const char* format, const char* text) {
    std::printf(format, text);
    platform::program_exit(fatal_status);
}

// Tokens and arguments of the file: a token is the longest run of characters
// that are not white space (at most 255); the white space after it, line ends
// included, is skipped.
class SceneReader {
public:
    explicit SceneReader(std::FILE* f) : f_(f) {}

    // Returns false only when nothing but white space was left. A run longer than 255 characters
    // is not cut off: its remainder comes back as the next token.
    bool next_token(std::string& token) {
        token.clear();
        int c = skip_space();
        while (c != EOF && !std::isspace(c) && token.size() < token_bytes - 1) {
            token.push_back(static_cast<char>(c));
            c = std::fgetc(f_);
        }
        // The character that ended the token goes back, so the 256th character of a long run is
        // not lost. C promises room for only one pushed-back character; skip_space_after reads
        // this one again before it pushes back its own.
        if (c != EOF) std::ungetc(c, f_);
        skip_space_after();
        return !token.empty();
    }

    // A number that does not read gives `fallback`.
    float number(float fallback = 0) {
        float v = 0;
        // A word such as red is left in the stream when it fails to read as a number, so it turns
        // up again as the next token.
        if (std::fscanf(f_, "%f", &v) != 1) v = fallback;
        return v;
    }

    // Gives an empty string at the end of the file, not an error.
    std::string word() {
        char buffer[token_bytes] = {};
        if (std::fscanf(f_, "%255s", buffer) != 1) buffer[0] = '\0';
        return buffer;
    }

    // The rest of the line, at most 255 characters, dropped.
    void drop_line() {
        char buffer[token_bytes];
        if (!std::fgets(buffer, sizeof buffer, f_)) buffer[0] = '\0';
    }

private:
    int skip_space() {
        // The character stays an int: fgetc gives EOF or an unsigned char value, and isspace is
        // defined for just those.
        int c = std::fgetc(f_);
        while (c != EOF && std::isspace(c)) c = std::fgetc(f_);
        return c;
    }
    void skip_space_after() {
        const int c = skip_space();
        if (c != EOF) std::ungetc(c, f_);
    }

    // Borrowed: the CFile it came from must stay open as long as the reader is used.
    std::FILE* f_;
};

enum class Keyword { comment, clip, fog, backgnd, start, dropped_line, static_, dynamic, ambient, light };

// A token matches on its first `compared` characters, so FOGGY reads as FOG and STATIC needs only
// STATI, while TEXTURE has to match whole because its NUL is compared too.
struct KeywordEntry {
    const char* text;
    std::size_t compared;  // characters compared; TEXTURE's 8 include its NUL
    Keyword keyword;
    bool long_only;
};

// In matching order; the first match wins.
constexpr std::array<KeywordEntry, 11> keywords = {{
    {"//", 2, Keyword::comment, true},
    {"CLIP", 4, Keyword::clip, true},
    {"FOG", 3, Keyword::fog, false},
    {"BACKGND", 7, Keyword::backgnd, false},
    {"START", 5, Keyword::start, true},
    {"GEOMETRY", 8, Keyword::dropped_line, true},
    {"TEXTURE", 8, Keyword::dropped_line, true},
    {"STATIC", 5, Keyword::static_, false},
    {"DYNAMIC", 7, Keyword::dynamic, false},
    {"AMBIENT", 6, Keyword::ambient, false},
    {"LIGHT", 5, Keyword::light, false},
}};

// Gives a pointer into the constant table, or null for a word this build does not know, which
// includes the long-dialect words in a short-dialect build.
const KeywordEntry* match(const std::string& token, const DriftBuild& build) {
    for (const KeywordEntry& k : keywords) {
        if (k.long_only && !build.long_dialect) continue;
        // START has a switch of its own because driftc reads the long dialect without it.
        if (k.keyword == Keyword::start && !build.start_keyword) continue;
        if (std::strncmp(token.c_str(), k.text, k.compared) == 0) return &k;
    }
    return nullptr;
}

// Identity rotated by roll about z, pitch about x and yaw about y.
void orient(gex_MATRIX m, float pitch, float yaw, float roll) {
    gex_IdMatrix(m);
    gex_Rotate(m, roll, 2);
    gex_Rotate(m, pitch, 0);
    gex_Rotate(m, yaw, 1);
}

// A new empty DCS linked as the sibling of `dcs`: the chain's next current DCS.
gex_DCS* link_next(gex_DCS* dcs) {
    // The sibling is linked before anything is put on it, so each chain ends in one empty DCS once
    // the file is read.
    gex_DCS* next = gex_NewDCS();
    gex_LinkDCS(dcs, next);
    return next;
}

// Serves a single load. It keeps references to the build, the targets and the result, so all three
// must outlive it.
class SceneLoader {
public:
    SceneLoader(const DriftBuild& build, const SceneTargets& targets, LoadedScene& out)
        : build_(build), targets_(targets), out_(out) {}

    void load(const char* file) {
        platform::CFile f = open_scene(file);
        SceneReader reader(f.get());
        // The tree has to stand before the first token, because keywords act at once on the light
        // model and the two cursors.
        build_tree();
        std::string token;
        while (reader.next_token(token)) {
            std::fflush(stdout);
            const KeywordEntry* k = match(token, build_);
            // Surplus arguments end here as well: after FOG with six numbers, the sixth is read as
            // a token, matches no keyword and ends the program.
            if (!k) fail("Huh, dont understand %s\n", token.c_str());
            act(k->keyword, reader);
        }
        f.reset();
        std::printf("hey, read the scene\n");
        std::fflush(stdout);
    }

private:
    void build_tree() {
        out_.root = gex_NewDCS();
        light_dcs_ = gex_NewDCS();
        object_dcs_ = gex_NewDCS();
        out_.lmodel = gex_NewLmodel();
        gex_SetZoneRootDcs(targets_.zone, out_.root);
        gex_SetZoneLmodel(targets_.zone, out_.lmodel);
        // Lights hang on a chain beside the root, objects on a chain beneath it.
        gex_LinkDCS(out_.root, light_dcs_);
        gex_NestDCS(out_.root, object_dcs_);
    }

    void act(Keyword keyword, SceneReader& in) {
        switch (keyword) {
        case Keyword::comment:
        case Keyword::dropped_line: in.drop_line(); break;
        case Keyword::clip:
            // The two distances are read only to get past them; prescan_clip is what takes their
            // values.
            in.number();
            in.number();
            break;
        case Keyword::fog: fog(in); break;
        case Keyword::backgnd: background(in); break;
        case Keyword::start: start(in); break;
        case Keyword::static_: place_static(in); break;
        case Keyword::dynamic: place_dynamic(in); break;
        case Keyword::ambient: ambient(in); break;
        case Keyword::light: light(in); break;
        }
    }

    void fog(SceneReader& in) {
        // Each number is read in its own declarator, which fixes the order from left to right.
        // Calls to number placed directly in an argument list could run in any order and swap the
        // values.
        const float near_ = in.number(), far_ = in.number();
        const float r = in.number(), g = in.number(), b = in.number();
        std::printf("fog %f, %f  %f, %f, %f\n", near_, far_, r, g, b);
        gex_SetViewFog(targets_.eye, 1, r, g, b, near_, far_);
        // The second view may be absent; when present it gets the same fog as the first.
        if (targets_.rye) gex_SetViewFog(targets_.rye, 1, r, g, b, near_, far_);
    }

    void background(SceneReader& in) {
        const float r = in.number(), g = in.number(), b = in.number();
        std::printf("set background %f, %f, %f\n", r, g, b);
        gex_SetViewBackGround(targets_.eye, r, g, b);
        if (targets_.rye) gex_SetViewBackGround(targets_.rye, r, g, b);
    }

    void start(SceneReader& in) {
        float v[6];
        for (float& x : v) x = in.number();
        std::printf("set start pos. %f %f %f  %f %f %f\n", v[0], v[1], v[2], v[3], v[4], v[5]);
        // The six numbers are consumed even without a camera, or they would come back as unknown
        // tokens.
        if (targets_.camera) targets_.camera->set_start_position_kbd(v[0], v[1], v[2], v[3], v[4], v[5]);
    }

    // The object of a STATIC or DYNAMIC line, loaded. Without an object node,
    // or without the DCS it is to hang on, the program cannot go on.
    gex_OBJECT* new_object(const std::string& name) {
        gex_OBJECT* object = gex_NewObject();
        if (!object || !object_dcs_) fail("Failed to load object from file %s\n", name.c_str());
        gex_LoadObject(object, name.c_str());
        return object;
    }

    gex_INSTANCE* new_instance(gex_OBJECT* object) {
        gex_INSTANCE* instance = gex_NewInstance();
        gex_SetInstanceObject(instance, object);
        return instance;
    }

    // Hangs the instance on the current object DCS, moves on to a new
    // sibling, and lets the object drop its host-side geometry.
    void attach(gex_INSTANCE* instance, gex_OBJECT* object) {
        // Callers must be done with object_dcs_ by now: the next line moves the cursor, and a
        // matrix set afterwards would belong to the next object.
        gex_SetDcsNode(object_dcs_, instance);
        object_dcs_ = link_next(object_dcs_);
        if (object->hide) object->hide(object);
    }

    // The arguments are name, scale, x y z, then pitch yaw roll. With "chair 2 10 0 5 0 90 0" the
    // object is scaled by 2, has yaw 90 and stands at (10, 0, 5).
    void place_static(SceneReader& in) {
        const std::string name = in.word();
        std::printf("create static object %s\n", name.c_str());
        gex_OBJECT* object = new_object(name);
        std::printf("loaded object\n");
        const float scale = in.number();
        const float x = in.number(), y = in.number(), z = in.number();
        const float pitch = in.number(), yaw = in.number(), roll = in.number();
        std::printf("translate %f %f %f\n", x, y, z);
        gex_INSTANCE* instance = new_instance(object);
        // Rotation, scale, then translation: the same order execute uses for moving objects.
        orient(object_dcs_->matrix, pitch, yaw, roll);
        gex_Scale(object_dcs_->matrix, scale, scale, scale);
        gex_Translate(object_dcs_->matrix, x, y, z);
        object_dcs_->dcs_word = 0;
        attach(instance, object);
    }

    // The arguments are name, scale, spline file, starting t and step. No matrix is set here; the
    // first execute gives the object its pose, and without a ring it keeps the matrix of a new
    // DCS.
    void place_dynamic(SceneReader& in) {
        const std::string name = in.word();
        std::printf("create dynamic object %s\n", name.c_str());
        gex_OBJECT* object = new_object(name);
        const float scale = in.number();
        const std::string spline = in.word();
        const float t0 = in.number(), dt = in.number();
        std::printf("spline file %s\n", spline.c_str());
        gex_INSTANCE* instance = new_instance(object);
        auto record = std::make_unique<cheesy_scene>();
        // Taken before attach moves the cursor on; later the record would point at the next
        // object's DCS.
        record->dcs = object_dcs_;
        std::unique_ptr<SplineRing> ring = init_splines94(spline.c_str(), build_.splines);
        record->p = ring ? ring->first() : nullptr;
        record->scale = scale;
        record->t = t0;
        record->dt = dt;
        // Each record goes in front, so objects A then B give the list B, A. The raw pointers stay
        // good when the vector grows, since only the unique_ptrs move and not the records.
        record->next = out_.head;
        out_.head = record.get();
        out_.records.push_back(std::move(record));
        // p points into the ring, so the ring is kept for as long as the record.
        if (ring) out_.rings.push_back(std::move(ring));
        attach(instance, object);
    }

    // Reads the colour first, so that LIGHT's angles are next in the stream when this returns.
    gex_LIGHT* new_light(int type, SceneReader& in) {
        const float r = in.number(), g = in.number(), b = in.number();
        gex_LIGHT* light = gex_NewLight();
        gex_SetLightType(light, type);
        gex_SetLightColor(light, r, g, b);
        gex_AddLightToLmodel(out_.lmodel, light);
        return light;
    }

    // An ambient light joins the light model only; it gets no DCS and does not move the light
    // cursor.
    void ambient(SceneReader& in) { new_light(2, in); }

    void light(SceneReader& in) {
        gex_LIGHT* light = new_light(3, in);
        const float pitch = in.number(), yaw = in.number(), roll = in.number();
        if (!light_dcs_) fail("%s", "Failed to create light DCS\n");
        gex_SetDcsNode(light_dcs_, light);
        orient(light_dcs_->matrix, pitch, yaw, roll);
        light_dcs_->dcs_word = 0;
        // flush is a function pointer carried by the node and may be null, hence the test before
        // the call.
        if (light_dcs_->flush) light_dcs_->flush(light_dcs_);
        light_dcs_ = link_next(light_dcs_);
    }

    const DriftBuild& build_;
    const SceneTargets& targets_;
    LoadedScene& out_;
    // The empty DCS the next LIGHT will fill.
    gex_DCS* light_dcs_ = nullptr;
    // The empty DCS the next STATIC or DYNAMIC object will fill.
    gex_DCS* object_dcs_ = nullptr;
};

}  // namespace

// Passes over every other word, known or not, where the full load would stop at an unknown one.
void prescan_clip(const char* file, float* near_clip, float* far_clip) {
    platform::CFile f = open_scene(file);
    SceneReader reader(f.get());
    std::string token;
    while (reader.next_token(token)) {
        // Compares a prefix; a token shorter than four characters simply comes out unequal.
        if (token.compare(0, 4, "CLIP") != 0) continue;
        // A distance the line lacks stays as it was, not 0.
        const float near_ = reader.number(*near_clip);
        // With distances 4 and 2000 on entry, "CLIP 10" followed by a FOG line gives 10 and 2000:
        // FOG does not read as a number, so the old far distance stands.
        const float far_ = reader.number(*far_clip);
        std::printf("clip %f, %f\n", near_, far_);
        *near_clip = near_;
        *far_clip = far_;
        break;
    }
    f.reset();
    std::fflush(stdout);
}

void load_cheesy_scene(const char* file, const DriftBuild& build, const SceneTargets& targets, LoadedScene& out) {
    SceneLoader(build, targets, out).load(file);
}

void execute(cheesy_scene* list) {
    for (cheesy_scene* m = list; m; m = m->next) {
        cntl_point* p = m->p;
        if (!p || !m->dcs) continue;
        // All six values are taken before walk_spline, which is handed t by address and returns
        // the knot for the next frame. Evaluating afterwards could pair a new t with the old
        // knot's cubics, and the first frame would miss the starting t.
        const float x = eval(p->x_pos_cubic, m->t), y = eval(p->y_pos_cubic, m->t), z = eval(p->z_pos_cubic, m->t);
        const float ax = eval(p->x_rot_cubic, m->t), ay = eval(p->y_rot_cubic, m->t),
                    az = eval(p->z_rot_cubic, m->t);
        m->p = walk_spline(p, &m->t, m->dt);
        // The matrix is rebuilt from identity on each call, so no rounding error builds up over
        // the frames.
        gex_IdMatrix(m->dcs->matrix);
        gex_Rotate(m->dcs->matrix, az, 2);
        gex_Rotate(m->dcs->matrix, ax, 0);
        gex_Rotate(m->dcs->matrix, ay, 1);
        gex_Scale(m->dcs->matrix, m->scale, m->scale, m->scale);
        gex_Translate(m->dcs->matrix, x, y, z);
        if (m->dcs->flush) m->dcs->flush(m->dcs);
    }
}

}  // namespace drift
