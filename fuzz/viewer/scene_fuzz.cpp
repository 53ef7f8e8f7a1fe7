// The reading of scene-description files: tokens, keyword matching in every
// build, and the arguments of each keyword's conversions, on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/soar/scene_keywords.h"
#include "apps/soar/scene_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (gex::Build b : {gex::Build::soar, gex::Build::soarb, gex::Build::soarg, gex::Build::soarj}) {
        soar::SceneScanner scanner(text);
        while (std::optional<std::string> token = scanner.next_token()) {
            const std::optional<soar::Keyword> k = soar::match_keyword(*token, b);
            if (!k || *k == soar::Keyword::end) break;
            if (*k == soar::Keyword::hash_comment || *k == soar::Keyword::slash_comment) {
                scanner.skip_comment();
                continue;
            }
            // A line of every conversion, as the longest keywords read them.
            soar::ArgumentReader a(scanner);
            a.d();
            a.s();
            a.x();
            for (int i = 0; i < 11; ++i) a.f();
        }
    }
    return 0;
}
