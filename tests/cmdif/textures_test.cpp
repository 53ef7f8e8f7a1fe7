// Textures: opening, filling in blocks, the board running out of room, raw
// texel files and the cache that loads each name once.
#include <cstring>

#include "cmdif_fixture.h"

namespace cmdif_test {
namespace {

using namespace cmdif;
using TextureTest = BootedTest;

// Loads textures through the QOB calls and judges them by what reached the board: the messages,
// the twin's copy of the texels, the returned ids and the printed lines. One run of patterned
// texels is sent straight from memory or first written to a file, and the twin must hold the same
// run afterwards, so a lost block or a swapped byte shows. A texture has to be opened before
// texels are sent and closed before the next one is opened. Stdout is captured around the file
// loads because their messages are part of what is checked.
std::vector<std::uint32_t> texel_run(std::size_t n) {
    std::vector<std::uint32_t> t(n);
    // The low bits hold the index, so no two texels are alike, and the top byte repeats the
    // index's low byte: index 300 gives 0x2C00012C.
    for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<std::uint32_t>(0x01000000u * (i & 0xFF) + i);
    return t;
}

// Writes the least significant byte first whatever the host's own order: 0x2C00012C becomes 2C 01
// 00 2C.
std::string texel_file(const std::vector<std::uint32_t>& texels) {
    std::string bytes;
    for (std::uint32_t t : texels)
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(t >> (8 * i));
    return bytes;
}

TEST_F(TextureTest, DataGoesInBlocksOfSixtyFourAndTheLastPartialBlockToo) {
    const auto texels = texel_run(10 * 10);
    const std::int32_t id = QOBloadTextureData(texels.data(), 10, 10, 3, "a name longer than sixteen");
    ASSERT_GT(id, 0);
    const auto blocks = board().messages_of(28);
    ASSERT_EQ(blocks.size(), 2u);
    // Word 1 is the number of texels in the block: 100 texels go as 64 and 36.
    EXPECT_EQ(blocks[0]->word(1), 64u);
    EXPECT_EQ(blocks[1]->word(1), 36u);
    const auto& twin = board().twin().textures.at(static_cast<std::uint32_t>(id));
    EXPECT_EQ(twin.texels, texels);
    EXPECT_EQ(twin.name, "a name longer t");  // 15 characters and the forced NUL
    EXPECT_EQ(twin.flag, 3u);
    // Zero means no texture is open, so the load closed its own and the next open is free to go
    // ahead.
    EXPECT_EQ(current_texture, 0);
}

TEST_F(TextureTest, OpenWhileOpenSendsNothingAndTexelsNeedAnOpenTexture) {
    const std::uint32_t one[1] = {5};
    const std::size_t before = board().messages().size();
    QOBtexels(one, 1);
    EXPECT_EQ(board().messages().size(), before);
    const std::int32_t id = QOBopenTexture(8, 8, 0, "x");
    ASSERT_GT(id, 0);
    EXPECT_EQ(QOBopenTexture(16, 16, 0, "y"), 16);
    // One message for two opens: the refused one never reached the board.
    EXPECT_EQ(board().messages().size(), before + 1);
    EXPECT_EQ(QOBcloseTexture(), id);
    EXPECT_EQ(QOBcloseTexture(), 0);
}

TEST_F(TextureTest, NoRoomGivesIdZeroAndNoTexels) {
    // Room for 4096 against a texture of 128 * 128 = 16384 texels, so the open must fail.
    board().set_texture_memory(64 * 64);
    const auto texels = texel_run(128 * 128);
    const std::string path = dir_.file("big.rzm", texel_file(texels));
    ::testing::internal::CaptureStdout();
    auto result = QOBloadTextureFile(path.c_str(), 0, "big");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "opened file " + path + "\nNot enough texture memory, failed to write " + path + "\n");
    // A full board still gives a result, with id 0; null means the file was missing or had a bad
    // size.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->id, 0);
    EXPECT_TRUE(board().messages_of(28).empty());
}

TEST_F(TextureTest, RawTexelFilesOfTheThreeSizes) {
    // No size is passed to the loader, so the side has to come from the file's length: 64 * 64 * 4
    // = 16384 bytes means 64.
    for (int side : {64, 128, 256}) {
        SCOPED_TRACE(side);
        const auto texels = texel_run(static_cast<std::size_t>(side) * side);
        const std::string path = dir_.file("t" + std::to_string(side) + ".rzm", texel_file(texels));
        ::testing::internal::CaptureStdout();
        auto result = QOBloadTextureFile(path.c_str(), 1, "t");
        ::testing::internal::GetCapturedStdout();
        ASSERT_NE(result, nullptr);
        const auto& twin = board().twin().textures.at(static_cast<std::uint32_t>(result->id));
        EXPECT_EQ(twin.width, static_cast<std::uint32_t>(side));
        EXPECT_EQ(twin.texels, texels);
    }
    // Texels from a file go in blocks of 32, not the 64 used for data in memory.
    EXPECT_EQ(board().messages_of(28).front()->word(1), 32u);
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
}

TEST_F(TextureTest, BadTextureFilesGiveNull) {
    // One byte more than the 0x10000 of a 128 by 128 file, so a near miss is refused too.
    const std::string odd = dir_.file("odd.rzm", std::string(0x10001, 'x'));
    const std::string missing = dir_ / "missing.rzm";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(QOBloadTextureFile(odd.c_str(), 0, "odd"), nullptr);
    EXPECT_EQ(QOBloadTextureFile(missing.c_str(), 0, "missing"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "opened file " + odd + "\nBad texture file size 0x10001\n" +
                                                            "failed to open file " + missing + "\n");
    EXPECT_TRUE(board().messages_of(27).empty());
}

TEST_F(TextureTest, CacheLoadsEachNameOnce) {
    const std::string path = dir_.file("grass.rzm", texel_file(texel_run(64 * 64)));
    const std::string missing = dir_ / "missing.rzm";
    ::testing::internal::CaptureStdout();
    QOBtextureResult* first = QOBfindTexture(path.c_str(), 0, "grass");
    // The cache goes by name alone: the changed flag neither reloads the texture nor alters it.
    QOBtextureResult* again = QOBfindTexture(path.c_str(), 1, "grass");
    EXPECT_EQ(QOBfindTexture(missing.c_str(), 0, "gone"), nullptr);
    EXPECT_EQ(QOBfindTexture(path.c_str(), 0, "gone"), nullptr);  // a failed name is not tried again
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_EQ(board().messages_of(27).size(), 1u);
    // The found line is printed for a remembered failure as well, so it does not promise a
    // texture.
    EXPECT_EQ(out, "opened file " + path + "\nreturning found texture grass\nfailed to open file " + missing +
                       "\nreturning found texture gone\n");
}

}  // namespace
}  // namespace cmdif_test
