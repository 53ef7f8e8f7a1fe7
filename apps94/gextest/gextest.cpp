/*
 * Starts the library, builds one fixed scene around a single object, then spins and fades that
 * object without end. The scene is built once, before the loop, and leaves behind what each frame
 * relies on: the object's centre, the DCS it hangs on and a material of its own. The library
 * edition has to be selected before the program's main part runs.
 */
#include "apps94/gextest/gextest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib94/api/materials.h"
#include "lib94/api/objects.h"
#include "lib94/api/scene_structure.h"
#include "lib94/files/file_paths.h"
#include "lib94/matrix/matrix.h"
#include "lib94/names/name_table.h"
#include "lib94/nodes/edition.h"
#include "lib94/nodes/library_state.h"
#include "lib94/reader/q2f_read.h"
#include "lib94/state/library_queries.h"
#include "platform/exit.h"

namespace gextest {

using namespace gex94;

namespace {

constexpr int fatal_status = 666;
constexpr const char* test_object = "little";

// The scene cannot be built without these parts of the object.
template <class T>
T* required(T* node, const char* message) {
    // The message is a printf format with one %s for the object's name. The node is handed back so
    // the check can wrap the call that produced it.
    if (!node) {
        std::printf(message, test_object);
        platform::program_exit(fatal_status);
    }
    return node;
}

}  // namespace

// Returns whatever the lookup gave; `expected` only decides whether a surprise is printed.
gex_node* GexTest::test_lookup_name(const char* name, int expected) {
    gex_node* node = gex_LookupNode(name);
    if (node && !expected) {
        std::printf("Unexpectedly found %s, 0x%x type 0x%x\n", name, node->host_id,
                    static_cast<unsigned>(node->type_check));
        return node;
    }
    if (!node && expected) {
        std::printf("Unexpectedly couldnt find %s\n", name);
        return nullptr;
    }
    return node;
}

void GexTest::main() {
    // An unset variable gives the library an empty string to start from.
    const char* gex_arg = context_.getenv("gexarg");
    std::printf("test is go\n");
    gex_SetLogLevel(0);
    gex_Init(gex_arg ? gex_arg : "");
    gex_FILEPATH* geometry = gex_NewFilePath();
    gex_PATHITEM* geometry_dir = gex_NewPathItem();
    gex_EXTNITEM* geometry_extn = gex_NewExtnItem();
    gex_FILEPATH* texture = gex_NewFilePath();
    gex_PATHITEM* texture_dir = gex_NewPathItem();
    gex_EXTNITEM* texture_extn = gex_NewExtnItem();
    gex_SetPathItemPath(geometry_dir, "..\\geometry");
    gex_SetPathItemPath(texture_dir, "..\\texture");
    gex_SetExtnItemExtn(geometry_extn, "q2f");
    gex_SetExtnItemExtn(texture_extn, "rzm");
    gex_AddPathItemToFilePath(geometry, geometry_dir);
    gex_AddExtnItemToFilePath(geometry, geometry_extn);
    gex_AddPathItemToFilePath(texture, texture_dir);
    gex_AddExtnItemToFilePath(texture, texture_extn);
    // The object is loaded later by a bare name, without directory or extension, so both paths
    // must be in place before gex_test_1.
    gex_SetGeometryFilePath(geometry);
    gex_SetTextureFilePath(texture);
    std::printf("gex_test_1\n");
    gex_test_1();
}

void GexTest::build_scene() {
    gex_ZONE* zone = gex_NewZone();
    gex_DCS* d1 = gex_NewDCS();
    gex_DCS* d2 = gex_NewDCS();
    d3_ = gex_NewDCS();
    gex_DCS* d4 = gex_NewDCS();
    // d1 holds d2, which holds d3_ with d4 as its sibling. The light goes on d1, the scale on d2
    // and the object on d3_; d4 stays empty.
    gex_NestDCS(d1, d2);
    gex_NestDCS(d2, d3_);
    gex_LinkDCS(d3_, d4);

    gex_VIEW* view = gex_NewView();
    gex_SetViewClipplanes(view, 30, 10000);
    gex_SetViewBackGround(view, 0.4f, 0.6f, 0.9f);
    gex_SetViewFog(view, 1, 0.5f, 0.5f, 0.6f, 5000, 10000);
    gex_SetViewProjn(view, 832, 512, -1, -1, 1, 1, 2.0f);
    gex_MATRIX m;
    gex_IdMatrix(m);
    gex_Rotate(m, 180, 1);
    gex_Translate(m, 0, 0, -140);
    gex_SetViewMatrix(view, m);

    gex_LMODEL* lmodel = gex_NewLmodel();
    gex_LIGHT* l1 = gex_NewLight();
    gex_LIGHT* l2 = gex_NewLight();
    gex_SetLightType(l1, 2);
    gex_SetLightColor(l1, 0.2f, 0.3f, 0.5f);
    gex_SetLightType(l2, 3);
    gex_SetLightColor(l2, 0.8f, 0.8f, 0.6f);
    // Only the type 3 light hangs on a DCS; the type 2 light is just added to the light model, as
    // the scene loader does for AMBIENT.
    gex_SetDcsNode(d1, l2);
    gex_SetZoneLmodel(zone, lmodel);
    gex_SetZoneRootDcs(zone, d1);
    gex_AddLightToLmodel(lmodel, l1);
    gex_AddLightToLmodel(lmodel, l2);

    gex_AddViewToScene(view);
    gex_AddZoneToScene(zone);
    gex_SetZoneEnable(zone, 1);

    gex_INSTANCE* inst = gex_NewInstance();
    gex_OBJECT* obj = gex_NewObject();
    gex_LoadObject(obj, test_object);
    gex_LOD* lod = required(gex_GetObjectFirstLod(obj), "No LOD in object %s\n");
    // The centre is the midpoint of the corners held at 0 to 2 and 4 to 6: bounds of -2 and 6 on
    // an axis give 2.
    for (int i = 0; i < 3; ++i) ctr_[i] = (lod->bounds[i] + lod->bounds[4 + i]) * 0.5f;

    gex_SetDcsNode(d3_, inst);
    gex_SetInstanceObject(inst, obj);
    if (d2) {
        // The scale sits on d2 because frame replaces the whole matrix of d3_ and would wipe it
        // out there.
        gex_Scale(d2->matrix, 5, 5, 5);
        if (d2->flush) d2->flush(d2);
    }

    // The instance gets its own material, copied from the object's front one, so fading it leaves
    // the object's material unchanged.
    mtl_ = required(gex_NewMaterial(), "No material for object %s\n");
    const gex_list* first = lod->geogroup_list.head;
    // An empty geogroup list gives null here, and the check below then ends the program with a
    // message.
    const auto* geogroup = first ? static_cast<const gex_GEOGROUP*>(first->item) : nullptr;
    gex_MATERIAL* front = required(geogroup ? geogroup->f_material : nullptr, "No front material in object %s\n");
    gex_TEXTURE* texture = required(front->texture, "No texture on the material of object %s\n");
    mtl_->texture = texture;  // shared as it stands, without a reference of its own
    std::copy(std::begin(front->emissive), std::end(front->emissive), std::begin(mtl_->emissive));
    std::copy(std::begin(front->ambient), std::end(front->ambient), std::begin(mtl_->ambient));
    std::copy(std::begin(front->diffuse), std::end(front->diffuse), std::begin(mtl_->diffuse));
    std::copy(std::begin(front->opacity), std::end(front->opacity), std::begin(mtl_->opacity));
    std::copy(std::begin(front->specular), std::end(front->specular), std::begin(mtl_->specular));
    mtl_->ramp = front->ramp;
    // These settings go to the shared texture itself, so they also hold for the object's own
    // material.
    texture->u0 = 0;
    texture->v0 = 0;
    texture->rate_v = 0;
    texture->rate_u = 0.43f;
    if (mtl_->flush) mtl_->flush(mtl_);
    if (texture->flush) texture->flush(texture);

    gex_SetInstanceFrontMtl(inst, mtl_);
    gex_SetInstanceBackMtl(inst, mtl_);
}

void GexTest::frame() {
    float s = std::sin(f_ / 22.0f);
    ++n_;
    // Near the peak f_ advances only once in 20 frames, which holds the object opaque. In the
    // first period that covers f_ from 32 to 37, so six steps last 120 frames.
    if (s > 0.99f) {
        s = 1;
        if (++k_ == 20) {
            f_ += 1;
            k_ = 0;
        }
    } else {
        f_ += 1;
    }
    // The factor slightly overshoots, so the clamp matters at both ends: s of 1 gives 1.005 and
    // becomes 1, s of -1 gives -0.005 and becomes 0.
    const float o = std::clamp(s * 0.505f + 0.5f, 0.0f, 1.0f);
    gex_SetMtlOpacity(mtl_, o, o, o);
    gex_MATRIX m2;
    gex_IdMatrix(m2);
    // The centre is moved to the origin before the rotations, so the object turns about its own
    // middle.
    gex_Translate(m2, -ctr_[0], -ctr_[1], -ctr_[2]);
    // The angles come from n_, which counts every frame, so the spin goes on while the fade is
    // held.
    gex_Rotate(m2, static_cast<float>(n_) * 0.3f, 1);
    gex_Rotate(m2, static_cast<float>(n_) * 0.437f, 0);
    gex_Rotate(m2, static_cast<float>(n_) * 0.1739f, 2);
    gex_SetDcsMatrix(d3_, m2);
    gex_DrawScene(1);
}

void GexTest::gex_test_1() {
    build_scene();
    for (;;) {
        context_.frame_begins();
        frame();
    }
}

void select_library_for_gextest() {
    select_edition(Edition::N);
    select_connectivity_reading(connectivity_reading_of("gextest"));
}

int run_gextest(platform::ProgramContext& context) {
    select_library_for_gextest();
    // main does not come back, so no value is returned after it.
    GexTest(context).main();
}

}  // namespace gextest
