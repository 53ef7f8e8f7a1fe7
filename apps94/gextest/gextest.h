#pragma once
// The 1994 library's own test program: a fixed scene of one zone, four DCSs,
// a view, two lights and one object whose material fades in and out while
// the object spins, drawn forever.
#include "lib94/nodes/nodes.h"
#include "platform/program_context.h"

namespace gextest {

class GexTest {
public:
    explicit GexTest(platform::ProgramContext& context) : context_(context) {}

    // The whole program; leaves only through program_exit.
    [[noreturn]] void main();

    // Looks a name up: reports a node found where none was expected and a
    // missing one that was; gives the lookup's result.
    static gex94::gex_node* test_lookup_name(const char* name, int expected);

    // The scene, for the tests.
    gex94::gex_DCS* spinning_dcs() const { return d3_; }
    gex94::gex_MATERIAL* material() const { return mtl_; }
    int frames() const { return n_; }

private:
    [[noreturn]] void gex_test_1();
    void build_scene();
    void frame();

    platform::ProgramContext& context_;
    gex94::gex_DCS* d3_ = nullptr;
    gex94::gex_MATERIAL* mtl_ = nullptr;
    float ctr_[3] = {};
    float f_ = 0;
    int n_ = 0;
    int k_ = 0;
};

// The body of the executable: the library's edition and reader for gextest,
// then the program.
int run_gextest(platform::ProgramContext& context);
// The library set up as gextest carries it.
void select_library_for_gextest();

}  // namespace gextest
