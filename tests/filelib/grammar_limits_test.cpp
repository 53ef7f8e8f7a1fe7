// The parse stack's 1000 entries bound how long each list of a text file
// may be; these are the limits for an object that is the first item.
#include <gtest/gtest.h>

#include <string>

#include "text_fixture.h"

namespace {

using filelib_test::read_bytes;
using filelib_test::read_file;
using filelib_test::text_file;

// Finds the exact length at which each kind of list overflows the parser's stack. Small builder
// functions write a one-object model with n copies of the shortest item, and the table pairs each
// builder with the largest n that still parses. Each case is parsed at its limit, expecting code
// 0, and with one item more, expecting code 2 and the overflow message.
std::string repeat(const std::string& part, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += part;
    return out;
}

// The limit is the largest count that parses. The builder is a plain function pointer, so it can
// capture nothing and n is its only input.
struct limit_case {
    const char* what;
    int limit;
    std::string (*make)(int n);
};

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.what; }

std::string polygon(int n) { return "OBJECT { PATCH { POLYGON { " + repeat("{1 2 3}", n) + " } } }"; }
// The pool sits one block deeper than a polygon's vertices, which uses up stack before the first
// vertex: 490 fit here against 491 there.
std::string pool(int n) { return "OBJECT { PATCH { PMESH { VERTEX_POOL { " + repeat("{1 2 3}", n) + " } } } }"; }
std::string connections(int n) {
    return "OBJECT { PATCH { PMESH { CONNECTION_LIST { " + repeat("{1 2 3}", n) + " } } } }";
}
std::string spheres(int n) { return "OBJECT { PATCH { SPHERELIST { " + repeat("{1 2 3 4}", n) + " } } }"; }
std::string line_nodes(int n) { return "OBJECT { PATCH { LINE { " + repeat("{1 2 3}", n) + " } } }"; }
std::string strings(int n) { return "OBJECT { PATCH { TEXT { " + repeat("STRING {1 2 3 \"a\"}", n) + " } } }"; }
std::string geometries(int n) { return "OBJECT { PATCH { " + repeat("POLYGON { }", n) + " } }"; }
std::string patches(int n) { return "OBJECT { " + repeat("PATCH { }", n) + " }"; }
std::string lods(int n) { return "OBJECT { " + repeat("LOD { }", n) + " }"; }

class TextLimits : public testing::TestWithParam<limit_case> {};

TEST_P(TextLimits, ListParsesAtItsLimitAndOverflowsOneAfter) {
    const limit_case& c = GetParam();
    {
        // The inner scope ends this reader's life before the overflowing parse begins.
        read_file at;
        read_bytes(at, text_file(c.make(c.limit)));
        EXPECT_EQ(at.code, 0) << c.what << "\n" << at.errors;
    }
    read_file over;
    read_bytes(over, text_file(c.make(c.limit + 1)));
    EXPECT_EQ(over.code, 2) << c.what;
    EXPECT_NE(over.errors.find("yacc stack overflow at line 1 of file test.w2m"), std::string::npos) << over.errors;
}

// The limits follow from the grammar as well as the stack size, so a changed rule can move them.
// Vertex lists stop near 490 where others reach about 980, which fits two entries per vertex
// instead of one.
INSTANTIATE_TEST_SUITE_P(FirstObject, TextLimits,
                         testing::Values(limit_case{"polygon vertices", 491, polygon},
                                         limit_case{"pmesh pool vertices", 490, pool},
                                         limit_case{"connections", 979, connections},
                                         limit_case{"spheres", 981, spheres},
                                         limit_case{"line nodes", 982, line_nodes},
                                         limit_case{"text strings", 980, strings},
                                         limit_case{"geometries in a patch", 985, geometries},
                                         limit_case{"patches in an object", 989, patches},
                                         limit_case{"LODs", 990, lods}));

TEST(TextLimits, EachItemBeforeTheObjectLowersTheLimitByOne) {
    read_file ok;
    // The material keeps one stack entry, so the 981 spheres of the table become 980, and 981 now
    // overflow.
    read_bytes(ok, text_file("MATERIAL (NAME = m) { } " + spheres(980)));
    EXPECT_EQ(ok.code, 0) << ok.errors;
    read_file over;
    read_bytes(over, text_file("MATERIAL (NAME = m) { } " + spheres(981)));
    EXPECT_EQ(over.code, 2);
}

}  // namespace
