// Commands and records: the exact message of every command kind, the results
// while the link is dead, instance trees, binary and text objects, pixels and
// picking, and a whole scene whose twin on the board matches the host.
#include <cstring>
#include <functional>

#include "cmdif_fixture.h"

namespace cmdif_test {
namespace {

using namespace cmdif;
using board::renderer::ReplyFault;

using CommandTest = BootedTest;

// Gives the 64 bytes a matrix takes in a message: sixteen floats in array order, each as its bit
// pattern, low byte first. 1.0f becomes 00 00 80 3F.
Bytes matrix_bytes(const float* m) {
    Bytes b;
    for (int i = 0; i < 16; ++i) {
        const Bytes w = words_le({fbits(m[i])});
        b.insert(b.end(), w.begin(), w.end());
    }
    return b;
}

// Takes the first part by value, so a temporary can be extended and returned while the caller's
// own data stays unchanged.
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The closing zero of the text is part of the message and nothing pads it: code 42 with "Hi" makes
// 4 + 3 = 7 bytes.
Bytes text_bytes(std::uint32_t code, const char* text) {
    Bytes b = words_le({code});
    b.insert(b.end(), text, text + std::strlen(text) + 1);
    return b;
}

TEST_F(CommandTest, EveryCommandKindSendsItsExactMessage) {
    QOBinstance* a = QOBcreateInstance();
    QOBinstance* b = QOBcreateInstance();
    QOBview* v = QOBcreateView();
    const auto ia = static_cast<std::uint32_t>(a->id);
    const auto ib = static_cast<std::uint32_t>(b->id);
    float m[16];
    matIdentity(m);
    // One changed element makes the matrix differ from the plain identity.
    m[12] = 3;
    QOBpatch patch;
    patch.normals = 1;
    patch.floats_per_vertex = 6;
    std::strcpy(patch.front_material, "front");
    Bytes patch_bytes = words_le({0, 1, 0, 6});
    // The four words fill 16 bytes. The buffer must grow to the full 80 before the name is copied
    // in at byte 16, and the zeros it grows by stand for the rest of the record.
    patch_bytes.resize(80, 0);
    std::memcpy(&patch_bytes[16], "front", 5);
    const std::int32_t geometry[3] = {7, 8, 9};
    // Created ahead of the table because the setScene row needs its id while the table is being
    // built.
    const std::int32_t scene = QOBcreateScene();

    struct Case {
        const char* name;
        std::function<void()> call;
        Bytes message;
    };
    // Rows run in order and depend on it: link must be undone by unlink before nest can hang b
    // again, and the open, write and close rows follow one another. The expected bytes are fixed
    // when the table is built, while the calls run later in the loop.
    const Case cases[] = {
        {"createScene", [] { QOBcreateScene(); }, words_le({15, 0})},
        {"setScene", [&] { QOBsetScene(scene); }, words_le({17, static_cast<std::uint32_t>(scene)})},
        {"setBackGND", [] { QOBsetBackGND(1, 0.5f, 0); }, words_le({20, fbits(1), fbits(0.5f), 0})},
        {"link", [&] { QOBlink(a, b); }, words_le({21, ia, ib})},
        {"unlink", [&] { QOBunlink(b); }, words_le({22, ib})},
        {"nest", [&] { QOBnest(a, b); }, words_le({23, ia, ib})},
        {"unnest", [&] { QOBunnest(b); }, words_le({24, ib})},
        {"readInstance", [&] { QOBreadInstance(a); }, words_le({2, ia})},
        {"writeMatrix", [&] { std::memcpy(a->matrix, m, sizeof m); QOBwriteMatrix(a); },
         cat(words_le({29, ia}), matrix_bytes(m))},
        {"writeViewMatrix", [&] { std::memcpy(v->matrix, m, sizeof m); QOBwriteViewMatrix(v); },
         cat(words_le({45, static_cast<std::uint32_t>(v->id)}), matrix_bytes(m))},
        {"sfx", [&] { QOBsfx(3, 4, m); }, cat(words_le({54, 3, 4}), matrix_bytes(m))},
        {"fog", [] { QOBfog(2, 10, 20, 0.25f, 0.5f, 1); },
         words_le({55, 2, fbits(10), fbits(20), fbits(0.25f), fbits(0.5f), fbits(1)})},
        {"openBinObj", [] { QOBopenBinObj(); }, words_le({33, 0})},
        {"openBinLOD", [] { QOBopenBinLOD(1, 100); }, words_le({44, fbits(1), fbits(100)})},
        {"openBinPatch", [&] { QOBopenBinPatch(&patch); }, cat(words_le({34, host_tag(&patch)}), patch_bytes)},
        {"openBinPmesh", [&] { QOBopenBinPmesh(&patch); }, cat(words_le({39, host_tag(&patch)}), patch_bytes)},
        {"openBinSmesh", [&] { QOBopenBinSmesh(&patch); }, cat(words_le({50, host_tag(&patch)}), patch_bytes)},
        {"openBinTristrip", [] { QOBopenBinTristrip(4); }, words_le({35, 0, 4})},
        {"openBinPolystrip", [] { QOBopenBinPolystrip(5); }, words_le({35, 1, 5})},
        {"closeBinObject", [] { QOBcloseBinObject(); }, words_le({37, 0})},
        {"openGeometry", [] { QOBopenGeometry(1, 2, 3, 4); }, words_le({30, 1, 2, 3, 4})},
        {"writeGeometry", [&] { QOBwriteGeometry(geometry, 3); }, words_le({31, 3, 7, 8, 9})},
        {"closeGeometry", [] { QOBcloseGeometry(); }, words_le({32})},
        {"openObject", [] { QOBopenObject(); }, text_bytes(40, "Hello from QOB v2")},
        {"writeObject", [] { QOBwriteObject("v %d %s", 3, "x"); }, text_bytes(41, "v 3 x")},
        {"closeObject", [] { QOBcloseObject(); }, text_bytes(42, "Hi")},
        {"pixels", [] { std::uint32_t p[4]; QOBpixels(p, 10, 20, 4); }, words_le({51, 10, 20, 4})},
        {"sectPixel", [] { float p[3]; QOBsectPixel(p, 1, 2, 3); }, words_le({52, 1, 2, 3})},
        {"sectVector", [] { float p[3]; QOBsectVector(p, 1, 2, 3, 0, 0, -1); },
         words_le({53, fbits(1), fbits(2), fbits(3), 0, 0, fbits(-1)})},
        {"openTexture", [] { QOBopenTexture(2, 1, 5, "brick"); },
         cat(words_le({27, 2, 1, 5, 0}), Bytes{'b', 'r', 'i', 'c', 'k', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"texels", [] { const std::uint32_t t[2] = {0x11, 0x22}; QOBtexels(t, 2); }, words_le({28, 2, 0x11, 0x22})},
        {"fxtexels", [] { const std::uint32_t t[1] = {0x33}; QOBfxtexels(t, 1); }, words_le({56, 1, 0x33})},
        {"deleteScene", [] { QOBdeleteScene(QOBcreateScene()); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever a command prints is caught and thrown away, since this test looks only at the
        // messages.
        testing::internal::CaptureStdout();
        c.call();
        testing::internal::GetCapturedStdout();
        // An empty message marks a row whose bytes are unknown in advance. That is deleteScene,
        // which deletes a scene created inside the call itself.
        if (!c.message.empty()) {
            EXPECT_EQ(last_message(), c.message);
        }
    }
    // Checks the deleteScene row by its code alone, the low byte of the first word. That row must
    // stay last in the table, as this looks at the latest message.
    EXPECT_EQ(last_message()[0], 16);

    // Records go whole behind their id; the pointers travel as ids.
    QOBlink(a, b);
    // Changed on the host only; the board learns of it with the whole write that follows.
    b->on = 0;
    QOBwriteInstance(b);
    Bytes image(180);
    encode(*b, image.data());
    EXPECT_EQ(last_message(), cat(words_le({3, ib}), image));
    // Word 42 is byte 168 of the image. The link made above set b's parent to a, and the pointer
    // is encoded as a's id.
    EXPECT_EQ(board::renderer::word_at(image, 42), ia);  // parent
    QOBsetViewParams(v, 1.4f, 12.8f, 26214.4f, 640, 480, 640.0f / 480.0f, 1);
    QOBwriteView(v);
    // Code and id take 8 bytes and the view record 268.
    EXPECT_EQ(last_message().size(), 276u);
    // The 2 skips the code and id words, so this is word 34 of the record: the near distance 12.8
    // passed above.
    EXPECT_EQ(board::renderer::float_at(last_message(), 2 + 34), 12.8f);
    EXPECT_EQ(board().messages_of(19).size(), 0u);
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
    // An instance that is still attached is refused by delete, so b is unlinked first.
    QOBunlink(b);
    QOBdeleteInstance(b);
    QOBdeleteInstance(a);
    QOBdeleteView(v);
}

// Uses the fixture without a boot, so the link was never alive. The results follow no single rule:
// creating calls give null, while some others hand back their first argument, as QOBsetScene and
// QOBpixels do. A change to one of these values changes what callers see on a dead link.
TEST_F(CmdifTest, DeadLinkCallsReturnAtOnce) {
    // These records live on the stack, so the delete calls below must return before they free
    // anything.
    QOBinstance in;
    QOBpatch patch;
    QOBmaterial material;
    const std::int32_t words[1] = {1};
    float point[3] = {};
    std::uint32_t pixels[1];
    std::uint8_t bound[128];
    EXPECT_EQ(QOBcreateScene(), 0);
    EXPECT_EQ(QOBdeleteScene(4), 0);
    EXPECT_EQ(QOBsetScene(4), 4);
    EXPECT_EQ(QOBsetBackGND(1, 1, 1), 0);
    EXPECT_EQ(QOBcreateInstance(), nullptr);
    EXPECT_EQ(QOBreadInstance(&in), &in);
    EXPECT_EQ(QOBdeleteInstance(&in), nullptr);
    EXPECT_EQ(QOBlink(&in, &in), nullptr);
    EXPECT_EQ(QOBunnest(&in), nullptr);
    EXPECT_EQ(QOBdeleteTree(&in), nullptr);
    EXPECT_EQ(QOBcreateView(), nullptr);
    EXPECT_EQ(QOBcreateLight(), nullptr);
    EXPECT_EQ(QOBcreateMaterial(), nullptr);
    EXPECT_EQ(QOBopenTexture(64, 32, 0, "t"), 64);
    EXPECT_EQ(QOBcloseTexture(), 0);
    EXPECT_EQ(QOBwriteObject("x"), 0);
    EXPECT_EQ(QOBcloseObject(), 0);
    EXPECT_EQ(QOBopenBinObj(), 0);
    EXPECT_EQ(QOBopenBinLOD(1, 2), 0);
    EXPECT_EQ(QOBopenBinPatch(&patch), &patch);
    EXPECT_EQ(QOBopenBinMaterial(&material), &material);
    EXPECT_EQ(QOBopenBinTristrip(12), 12);
    EXPECT_EQ(QOBcloseBinObject(), 0);
    EXPECT_EQ(QOBopenGeometry(5, 6, 7, 8), 5);
    EXPECT_EQ(QOBwriteGeometry(words, 1), words);
    EXPECT_EQ(QOBdeleteObj(3), 0);
    EXPECT_EQ(QOBreadBound(3, bound), 3);
    EXPECT_EQ(QOBpixels(pixels, 0, 0, 1), pixels);
    EXPECT_EQ(QOBsectPixel(point, 0, 0, 0), 0);
    EXPECT_EQ(QOBsectVector(point, 0, 0, 0, 0, 0, 1), 0);
    QOBwriteInstance(&in);
    QOBwriteMatrix(&in);
    QOBsfx(1, 2, in.matrix);
    QOBfog(1, 0, 1, 0, 0, 0);
    QOBopenObject();
    QOBcloseGeometry();
    // Logging has been on since SetUp, so an empty log means that no call above reached the ports
    // at all.
    EXPECT_TRUE(adapter().log().empty());
    // The host-only calls work without a link.
    QOBview view;
    // Worked from the arguments: half width is 640 / 2 = 320, near over far is 10 / 100 = 0.1,
    // depth scale is 1 / (1 - 0.1), and near over lens is 10 / 2 = 5.
    QOBsetViewParams(&view, 2, 10, 100, 640, 480, 1.5f, 3);
    EXPECT_FLOAT_EQ(view.half_width, 320);
    EXPECT_FLOAT_EQ(view.near_over_far, 0.1f);
    EXPECT_FLOAT_EQ(view.depth_scale, 1 / 0.9f);
    EXPECT_FLOAT_EQ(view.near_over_lens, 5);
    EXPECT_EQ(view.projection_set, 1);
    EXPECT_EQ(view.channel, 3);
    QOBlight light;
    QOBinitLight(&light, 2, 1, 0.5f, 0.25f, 0, 0, -1);
    EXPECT_EQ(light.type, 2);
    EXPECT_FLOAT_EQ(light.colour[1], 0.5f);
    EXPECT_FLOAT_EQ(light.vector[2], -1);
}

TEST_F(CommandTest, CreatedRecordsCarryTheBoardsDefaults) {
    QOBinstance* in = QOBcreateInstance();
    // These words come from the board when the record is created. Each holds its own byte offset
    // in the image, so a word copied to the wrong place would show at once.
    EXPECT_EQ(in->board_words, (std::array<std::int32_t, 4>{136, 144, 148, 176}));
    EXPECT_EQ(in->on, 1);
    EXPECT_EQ(in->matrix[0], 1);
    in->on = 0;
    in->texture = 12;
    QOBwriteInstance(in);
    const auto& twin = board().twin().instances.at(static_cast<std::uint32_t>(in->id));
    // The word went from the board into the host record and back with the write, and must return
    // unchanged to byte 136.
    EXPECT_EQ(board::renderer::word_at(twin.image, 136 / 4), 136u);
    EXPECT_EQ(board::renderer::word_at(twin.image, 152 / 4), 0u);
    EXPECT_EQ(board::renderer::word_at(twin.image, 172 / 4), 12u);

    QOBmaterial* mat = QOBcreateMaterial();
    EXPECT_FLOAT_EQ(mat->opacity, 1);
    QOBview* view = QOBcreateView();
    EXPECT_EQ(view->board_words[0], 184);
    // Sixteen words in steps of four bytes: 184 + 15 * 4 = 244.
    EXPECT_EQ(view->board_words[15], 244);
    QOBlight* light = QOBcreateLight();
    EXPECT_FLOAT_EQ(light->vector[2], -1);
    QOBdeleteInstance(in);
    QOBdeleteMaterial(mat);
    QOBdeleteView(view);
    QOBdeleteLight(light);
    // The four deletes must empty the board's side too, not just release the host records.
    EXPECT_TRUE(board().twin().instances.empty());
    EXPECT_TRUE(board().twin().materials.empty());
    EXPECT_TRUE(board().twin().views.empty());
    EXPECT_TRUE(board().twin().lights.empty());
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
}

TEST_F(CommandTest, ShortReplyIsCopiedOnlyAsFarAsItGoes) {
    QOBinstance* in = QOBcreateInstance();
    // The 7 is never written to the board, so a full reply would overwrite it. That it survives
    // shows that the copy stopped where the short reply ended.
    in->matrix[5] = 7;
    board().fault_next_reply(2, ReplyFault::short_reply);
    QOBreadInstance(in);
    EXPECT_EQ(in->matrix[5], 7);
    EXPECT_EQ(in->board_words[0], 136);
    // Filled with 9 to show that the call does write here: with the reply cut short, the first
    // coordinate becomes 0 and does not keep its old value.
    float point[3] = {9, 9, 9};
    board().fault_next_reply(53, ReplyFault::short_reply);
    EXPECT_EQ(QOBsectVector(point, 1, 2, 3, 0, 0, 1), 0);
    EXPECT_EQ(point[0], 0);
    // Frees the host record directly, without sending the board a delete command.
    delete in;
}

// Trees: at most one nest child and one link each; no cycles, no node hung
// twice, and nothing deleted while it is attached.
TEST_F(CommandTest, InstanceTreesRefuseWhatWouldBreakThem) {
    // The tree built here is root, with a nested in it, b linked to a, and c nested in b.
    QOBinstance* root = QOBcreateInstance();
    QOBinstance* a = QOBcreateInstance();
    QOBinstance* b = QOBcreateInstance();
    QOBinstance* c = QOBcreateInstance();
    ASSERT_EQ(QOBnest(root, a), a);
    ASSERT_EQ(QOBlink(a, b), b);
    ASSERT_EQ(QOBnest(b, c), c);
    const std::size_t sent_before = board().messages().size();
    struct Case {
        const char* name;
        QOBinstance* parent;
        QOBinstance* child;
        bool nest;
    };
    // In the ancestor row root hangs on nothing and c has its link free, so the refusal can only
    // come from walking up from c through b and a to root.
    const Case refused[] = {
        {"null parent", nullptr, a, true},  {"null child", root, nullptr, false},
        {"self", c, c, true},               {"nest taken", root, c, true},
        {"child attached", c, a, false},    {"ancestor", c, root, false},
    };
    for (const Case& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.nest ? QOBnest(r.parent, r.child) : QOBlink(r.parent, r.child), nullptr);
    }
    EXPECT_EQ(QOBunlink(a), nullptr);  // a is nested, not linked
    EXPECT_EQ(QOBdeleteInstance(a), nullptr);
    EXPECT_EQ(QOBdeleteInstance(nullptr), nullptr);
    // The refusals are decided on the host: not one message has gone out since the tree was built.
    EXPECT_EQ(board().messages().size(), sent_before);

    // Unnesting returns the former parent and clears both directions, c's parent and b's nest.
    // After that c hangs on nothing and may be deleted.
    EXPECT_EQ(QOBunnest(c), b);
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(b->nest, nullptr);
    EXPECT_EQ(QOBdeleteInstance(c), c);
    // The chain is the nested child followed by the instances linked behind it, so c is gone and b
    // still comes after a.
    EXPECT_EQ(board().twin().nested_chain(static_cast<std::uint32_t>(root->id)),
              (std::vector<std::uint32_t>{static_cast<std::uint32_t>(a->id), static_cast<std::uint32_t>(b->id)}));

    // Deleting a subtree: the parent forgets it, the board drops it whole.
    QOBinstance* top = QOBcreateInstance();
    // Root gets a parent here, so that deleting it has a pointer above it to clear.
    QOBnest(top, root);
    // The id is saved first because root must not be read once its tree is deleted.
    const auto root_id = static_cast<std::uint32_t>(root->id);
    EXPECT_NE(QOBdeleteTree(root), nullptr);
    EXPECT_EQ(top->nest, nullptr);
    EXPECT_EQ(last_message(), words_le({25, root_id}));
    // One command removes root, a and b on the board, where top remains with no nest child.
    ASSERT_EQ(board().twin().instances.size(), 1u);
    EXPECT_EQ(board().twin().instances.begin()->second.nest, 0u);
    EXPECT_EQ(QOBdeleteInstance(top), top);
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
}

TEST_F(CommandTest, VerticesGoInBlocksWithAReplyEach) {
    QOBopenBinObj();
    QOBpatch patch;
    patch.floats_per_vertex = 3;
    QOBopenBinPatch(&patch);
    QOBopenBinTristrip(25);
    std::vector<float> vertices(75);
    // Vertex k is (3k, 3k + 1, 3k + 2). Every value differs, so a swapped or repeated block would
    // be noticed.
    for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i] = static_cast<float>(i);
    const int replies = board().replies_sent();
    // A block holds at most 60 floats, here 20 vertices of 3. The 25 vertices go as 20 and 5, or
    // 240 and 60 bytes, each behind 8 bytes of code and count.
    QOBwriteBinVertices(vertices.data(), 25, 3);
    EXPECT_EQ(board().replies_sent() - replies, 2);
    const auto blocks = board().messages_of(36);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0]->word(1), 20u);
    EXPECT_EQ(blocks[0]->bytes.size(), 8u + 240u);
    EXPECT_EQ(blocks[1]->word(1), 5u);
    EXPECT_EQ(blocks[1]->bytes.size(), 8u + 60u);
    const std::int32_t object = QOBcloseBinObject();
    const auto& twin = board().twin().objects.at(static_cast<std::uint32_t>(object));
    // The patch is the first part and carries the host's tag. The strip is the second and holds
    // the vertices of both blocks joined in order.
    ASSERT_EQ(twin.parts.size(), 2u);
    EXPECT_EQ(twin.parts[1].vertices, vertices);
    EXPECT_EQ(twin.parts[0].tag, host_tag(&patch));

    std::uint8_t bound[128] = {};
    QOBreadBound(object, bound);
    Bytes got(bound, bound + 128);
    EXPECT_EQ(board::renderer::float_at(got, 2), 0);
    // The largest corner is the last vertex, k = 24: (72, 73, 74). Words 5 and 7 hold its x and z,
    // word 2 the smallest x, and word 8 the vertex count.
    EXPECT_EQ(board::renderer::float_at(got, 5), 72);
    EXPECT_EQ(board::renderer::float_at(got, 7), 74);
    EXPECT_EQ(board::renderer::word_at(got, 8), 25u);
    EXPECT_EQ(last_message(), words_le({14, static_cast<std::uint32_t>(object)}));
    EXPECT_EQ(QOBdeleteObj(object), 1);
    EXPECT_EQ(last_message(), words_le({13, static_cast<std::uint32_t>(object)}));

    // Vertex sizes the blocks cannot carry are refused.
    const std::size_t before = board().messages().size();
    ::testing::internal::CaptureStderr();
    QOBwriteBinVertices(vertices.data(), 1, 0);
    // 61 is one float more than a block holds, so not even a single vertex would fit. Both
    // refusals print a line and send nothing.
    QOBwriteBinVertices(vertices.data(), 1, 61);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Vertex of 0 floats refused in QOBwriteBinVertices\nVertex of 61 floats refused in QOBwriteBinVertices\n");
    EXPECT_EQ(board().messages().size(), before);
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
}

TEST_F(CommandTest, TextObjectRepliesArePrintedWhenRefused) {
    board().refuse_object_lines("bad", "line 2: bad token\n");
    QOBopenObject();
    // An accepted line returns 41, the code of its own command, and a refused one returns 0.
    EXPECT_EQ(QOBwriteObject("v 1 2 3"), 41);
    ::testing::internal::CaptureStdout();
    // The percent sign arrives through an argument and must come out as it is, so the finished
    // text may not be used as a format again.
    EXPECT_EQ(QOBwriteObject("bad %s", "100%"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "line 2: bad token\n");
    // A refused line does not spoil the object: it still closes with a valid id, and the board's
    // record keeps the refused line as well.
    const std::int32_t object = QOBcloseObject();
    EXPECT_GT(object, 0);
    EXPECT_EQ(board().twin().objects.at(static_cast<std::uint32_t>(object)).lines,
              (std::vector<std::string>{"v 1 2 3", "bad 100%"}));
}

TEST_F(CommandTest, PixelsAndPicking) {
    QOBsetBackGND(1, 0.5f, 0);
    std::uint32_t pixels[4] = {};
    QOBpixels(pixels, 0, 0, 4);
    // Red is in the low byte: 1 gives FF, 0.5 gives 127.5 rounded up to 80 hex, and blue is 0.
    for (std::uint32_t p : pixels) EXPECT_EQ(p, 0x0080FFu);
    // More pixels than a reply carries: only what came is copied.
    std::vector<std::uint32_t> many(200, 0xDEAD);
    QOBpixels(many.data(), 0, 0, 200);
    EXPECT_EQ(many[126], 0x0080FFu);
    EXPECT_EQ(many[127], 0xDEADu);
    float point[3] = {};
    // The test board answers a pick with the position it was asked about, so the coordinates
    // passed in are expected back in the point. The result is 0 even though the point is filled.
    EXPECT_EQ(QOBsectPixel(point, 3, 4, 0), 0);
    EXPECT_EQ(point[0], 3);
    EXPECT_EQ(point[1], 4);
    EXPECT_EQ(QOBsectVector(point, 5, 6, 7, 0, 0, 1), 0);
    EXPECT_EQ(point[2], 7);
}

// The whole road: boot, init, build a scene, render, edit, render, delete;
// after each step the board's twin matches the host's records.
TEST_F(CommandTest, SceneTwinMatchesTheHost) {
    QOBinit(0, 640, 480, 0, -1, -1, 1, -1, -1, 0);
    const std::int32_t scene = QOBcreateScene();
    QOBsetScene(scene);
    QOBsetBackGND(0.1f, 0.2f, 0.3f);
    QOBfog(1, 100, 1000, 0.5f, 0.5f, 0.5f);

    QOBview* view = QOBcreateView();
    QOBsetViewParams(view, 1.4f, 12.8f, 26214.4f, 640, 480, 640.0f / 480.0f, 0);
    matTranslatePair(view->matrix, view->inverse, 0, 10, -50);
    QOBwriteView(view);
    QOBlight* sun = QOBcreateLight();
    QOBinitLight(sun, 0, 1, 1, 0.9f, 0, -1, 0);
    QOBwriteLight(sun);
    QOBmaterial* mat = QOBcreateMaterial();
    mat->colour[0] = 0.25f;
    std::strcpy(mat->material_name, "tank");
    QOBwriteMaterial(mat);

    QOBinstance* body = QOBcreateInstance();
    QOBinstance* turret = QOBcreateInstance();
    QOBinstance* gun = QOBcreateInstance();
    QOBinstance* tree = QOBcreateInstance();
    // The instances are attached before they are written, so the images sent in the loop below
    // already hold the ids of their neighbours.
    QOBnest(body, turret);
    QOBnest(turret, gun);
    QOBlink(body, tree);
    for (QOBinstance* in : {body, turret, gun, tree}) {
        matTranslatePair(in->matrix, in->inverse, 1, 2, 3);
        in->material = mat->id;
        QOBwriteInstance(in);
    }
    const std::uint32_t texels[100] = {};
    const std::int32_t texture = QOBloadTextureData(texels, 10, 10, 1, "camouflage");
    ASSERT_GT(texture, 0);
    // The instances that check expects on the board. It must be kept in step with every create and
    // delete, since check reads through these pointers.
    std::vector<QOBinstance*> live = {body, turret, gun, tree};

    // Matrix commands carry the matrix alone: the inverse beside it (bytes
    // 68 to 131) reaches the board only with a whole write. The tree words
    // of an image are those of its last write; the tree itself is compared
    // apart.
    auto same_but = [](const Bytes& board_image, const Bytes& host_image, std::size_t tree_words) {
        Bytes a = board_image, b = host_image;
        for (Bytes* image : {&a, &b}) {
            if (image->size() < 180) return false;
            for (std::size_t i = 68; i < 132; ++i) (*image)[i] = 0;
            for (std::size_t i = 160; i < 160 + 4 * tree_words; ++i) (*image)[i] = 0;
        }
        return a == b;
    };
    // Works by reference, so it sees the host records and the list as they are at each call. A
    // failed ASSERT leaves only this lambda, and the test itself goes on.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto& twin = board().twin();
        EXPECT_EQ(twin.current_scene, static_cast<std::uint32_t>(scene));
        ASSERT_EQ(twin.instances.size(), live.size());
        for (const QOBinstance* in : live) {
            const auto& t = twin.instances.at(static_cast<std::uint32_t>(in->id));
            Bytes image(180);
            encode(*in, image.data());
            EXPECT_TRUE(same_but(t.image, image, 3)) << in->id;
            // Null pointers on the host correspond to id 0 on the board.
            EXPECT_EQ(t.parent, static_cast<std::uint32_t>(in->parent ? in->parent->id : 0));
            EXPECT_EQ(t.nest, static_cast<std::uint32_t>(in->nest ? in->nest->id : 0));
            EXPECT_EQ(t.link, static_cast<std::uint32_t>(in->link ? in->link->id : 0));
        }
        Bytes image(268);
        encode(*view, image.data());
        EXPECT_TRUE(same_but(twin.views.at(static_cast<std::uint32_t>(view->id)).image, image, 0));
        // The buffer is refilled with zeros at the new size for each record. Lights and materials
        // are compared in full, because no command sends just a part of them.
        image.assign(64, 0);
        encode(*sun, image.data());
        EXPECT_EQ(twin.lights.at(static_cast<std::uint32_t>(sun->id)).image, image);
        image.assign(120, 0);
        encode(*mat, image.data());
        EXPECT_EQ(twin.materials.at(static_cast<std::uint32_t>(mat->id)).image, image);
        EXPECT_EQ(twin.background, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
        EXPECT_TRUE(twin.fog_set);
        EXPECT_EQ(twin.textures.at(static_cast<std::uint32_t>(texture)).texels.size(), 100u);
        EXPECT_EQ(twin.textures.at(static_cast<std::uint32_t>(texture)).name, "camouflage");
        EXPECT_TRUE(board().violations().empty()) << board().violations().front();
    };
    check("built");

    for (int frame = 0; frame < 5; ++frame) {
        matRotatePair(turret->matrix, turret->inverse, 10, 1);
        // Sends the matrix without its inverse, so from the first frame on the board's inverse for
        // the turret is out of date. The view below is in the same state, which is why the
        // comparison blanks those bytes.
        QOBwriteMatrix(turret);
        matTranslatePair(view->matrix, view->inverse, 0, 0, 1);
        QOBwriteViewMatrix(view);
        QOBsfx(1, frame, gun->matrix);
        QOBrenderScene();
    }
    check("rendered");
    EXPECT_EQ(board().twin().renders, 5);
    EXPECT_EQ(board().twin().effects.size(), 5u);

    // Edit: the gun moves from the turret to the end of the body's links.
    QOBunnest(gun);
    QOBlink(tree, gun);
    QOBwriteInstance(gun);
    // Reads the board's copy over the host record. The check that follows compares the turret's
    // matrix and tree pointers again, so the read must leave both correct.
    QOBreadInstance(turret);
    QOBrenderScene();
    check("edited");

    // Delete: the body's tree takes everything with it but the view's scene.
    QOBdeleteTree(body);
    // The four host records went with the tree. The list has to be emptied before the next check,
    // which would otherwise follow dead pointers and expect four instances.
    live.clear();
    QOBrenderScene();
    // This check still reads the view, light and material, so it has to run before they are
    // deleted.
    check("deleted");
    QOBdeleteView(view);
    QOBdeleteLight(sun);
    QOBdeleteMaterial(mat);
    EXPECT_EQ(QOBdeleteScene(scene), scene);
    EXPECT_TRUE(board().twin().scenes.empty());
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
}

}  // namespace
}  // namespace cmdif_test
