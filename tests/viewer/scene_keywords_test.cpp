// The keyword table: matching by prefix in table order, and which builds
// know which keywords.
#include <gtest/gtest.h>

#include "apps/soar/scene_keywords.h"

namespace {

using gex::Build;
using soar::Keyword;
using soar::match_keyword;

TEST(KeywordTable, TokensMatchTheFirstKeywordTheyBeginWith) {
    struct Case {
        const char* token;
        std::optional<Keyword> keyword;
    };
    // A token matches when it starts with the keyword's full spelling, so extra letters are
    // harmless but missing ones are not: AMBIEN is enough, AMBIE is one letter short. Case counts,
    // as the lower-case fog shows, and an empty token begins with no keyword.
    const Case cases[] = {
        {"AMBIENTLIGHT", Keyword::ambient}, {"AMBIEN", Keyword::ambient},  {"AMBIE", std::nullopt},
        {"FOGGY", Keyword::fog},            {"STATICS", Keyword::static_object}, {"SSTATIC", Keyword::sstatic},
        {"LIGHTS", Keyword::light},         {"POINTLIGHT", Keyword::pointlight}, {"PAGE", Keyword::page},
        {"AUTOPAGE", Keyword::autopage},    {"#", Keyword::hash_comment},  {"#anything", Keyword::hash_comment},
        {"//x", Keyword::slash_comment},    {"/x", std::nullopt},          {"ENDING", Keyword::end},
        {"fog", std::nullopt},              {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // The build soar is used because it knows every keyword listed in the next test, so a
        // token gets no match here on account of its spelling.
        EXPECT_EQ(match_keyword(c.token, Build::soar), c.keyword);
    }
}

TEST(KeywordTable, EachBuildKnowsItsOwnSet) {
    struct Case {
        const char* token;
        // Vector equality compares order too, so these must be listed in the order of
        // gex::all_builds.
        std::vector<Build> known_by;
    };
    // Taken from gex::all_builds rather than written out, so the rows for STATIC and SPECIALFX
    // follow when a build is added.
    const std::vector<Build> all(gex::all_builds.begin(), gex::all_builds.end());
    const Case cases[] = {
        {"MATERIAL", {Build::soar, Build::soarb, Build::soarc}},
        {"SSTATIC", {Build::soar, Build::soard, Build::soare, Build::soarf}},
        {"GEOMETRIZE", {Build::soar, Build::soarb, Build::soarc, Build::soard, Build::soare, Build::soarf,
                        Build::soarg, Build::soarh}},
        {"RETRACE", {Build::soar, Build::soarb, Build::soarc, Build::soard, Build::soare, Build::soarf,
                     Build::soarg, Build::soarh, Build::soari}},
        {"FAKESIZE", {Build::soar}}, {"WIREFRAME", {Build::soar}}, {"PAGE", {Build::soar}},
        {"SECTVECT", {Build::soar}}, {"AUTOPAGE", {Build::soar}},  {"TWOD", {Build::soar}},
        {"READBACK", {Build::soar}}, {"STATIC", all},              {"SPECIALFX", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // Gathers the builds in which the token matches anything at all; which keyword it matched
        // is not looked at. SSTATIC, for example, collects soar, soard, soare and soarf.
        std::vector<Build> knowing;
        for (Build b : gex::all_builds)
            if (match_keyword(c.token, b)) knowing.push_back(b);
        EXPECT_EQ(knowing, c.known_by);
    }
    // Without SSTATIC, a token SSTATIC matches nothing (STATIC is not its prefix).
    EXPECT_EQ(match_keyword("SSTATIC", Build::soarg), std::nullopt);
}

}  // namespace
