/*
 * Turns each call of the programming interface into a numbered command for the board, and keeps
 * host records whose ids name their counterparts there. A creating call allocates a record, takes
 * the id from the reply and reads the board's values back; after that the caller edits the fields
 * and a write call sends them. Instances also form a tree on the host, changed together with the
 * board's through attach and detach. Text objects, binary objects and geometry are streams: open,
 * write pieces, close. All calls that send test link_alive first and set operation_name, which
 * names the operation in progress.
 */
#include "cmdif/commands.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "cmdif/boot.h"
#include "cmdif/matrix.h"
#include "cmdif/messages.h"
#include "cmdif/packets.h"
#include "cmdif/port_io.h"
#include "lib/link/endian.h"

namespace cmdif {
namespace {

// Uses the non-throwing new, so that running out of memory ends in fatalError with the caller's
// text and not in an exception. The text goes through "%s", so a percent sign in it is harmless.
// Record{} gives the fields their initial values before a reply is read into them.
template <class Record>
Record* allocate(const char* failure) {
    auto* r = new (std::nothrow) Record{};
    if (!r) fatalError("%s", failure);
    return r;
}

// Returns the position behind the last float, so that calls can be chained as QOBsfx does with
// put_int32.
std::uint8_t* put_floats(std::uint8_t* out, const float* v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out = put_float32(out, v[i]);
    return out;
}

// A record sent whole behind its id.
template <class Record>
void write_record(std::int32_t code, const Record& r) {
    std::uint8_t bytes[Record::wire_size];
    encode(r, bytes);
    QOBcmdData(code, r.id, bytes, sizeof bytes);
}

// Reads the board's copy into the record; a short reply leaves the rest as it was.
template <class Record>
void read_record(std::int32_t code, Record& r) {
    std::uint8_t bytes[Record::wire_size];
    // Filling the buffer from the record first is what lets a short reply keep the old fields:
    // decode reads the whole buffer, and without this step the part the reply did not reach would
    // be uninitialised.
    encode(r, bytes);
    QOBcmdRead(code, r.id, bytes, sizeof bytes);
    decode(bytes, r);
}

// A matrix command: the id and 16 floats.
void send_matrix(std::int32_t code, std::int32_t id, const float* m) {
    std::uint8_t bytes[64];
    put_floats(bytes, m, 16);
    QOBcmdData(code, id, bytes, sizeof bytes);
}

// Sends a record like write_record, but with its host_tag where write_record puts the id. The tag
// follows the record's address, not its contents.
template <class Record>
void send_opening(std::int32_t code, const Record& r) {
    std::uint8_t bytes[Record::wire_size];
    encode(r, bytes);
    QOBcmdData(code, static_cast<std::int32_t>(host_tag(&r)), bytes, sizeof bytes);
}

// Walks up the parent pointers and counts the node itself as its own ancestor. It ends because
// attachable refuses any join that would close a cycle.
bool is_ancestor(const QOBinstance* candidate, const QOBinstance* node) {
    for (const QOBinstance* p = node; p; p = p->parent)
        if (p == candidate) return true;
    return false;
}

// Why a link or nest must not be made: no node, the node itself, a child
// that already hangs somewhere, or a child above the parent (a cycle).
bool attachable(QOBinstance* parent, QOBinstance* child, QOBinstance* QOBinstance::*slot) {
    if (!parent || !child || parent == child) return false;
    if (parent->*slot || child->parent) return false;
    return !is_ancestor(child, parent);
}

// Common body of QOBlink and QOBnest; the member pointer picks which of the parent's two slots is
// filled. Both kinds of join set child->parent, so along a chain of links the parent is the
// preceding instance. Returns the child, or null if the link is dead or the join is refused, in
// which case neither the host tree nor the board is touched.
QOBinstance* attach(QOBinstance* parent, QOBinstance* child, QOBinstance* QOBinstance::*slot, std::int32_t code,
                    const char* name) {
    if (!link_alive) return nullptr;
    operation_name = name;
    if (!attachable(parent, child, slot)) return nullptr;
    parent->*slot = child;
    child->parent = parent;
    QOBcmd2(code, parent->id, child->id, 0);
    return child;
}

// Undoes attach and returns the former parent. The child must hang in the named slot: QOBunlink on
// a nested child finds parent->link different from the child and returns null without sending.
// Only the child's id is sent.
QOBinstance* detach(QOBinstance* child, QOBinstance* QOBinstance::*slot, std::int32_t code, const char* name) {
    if (!link_alive) return nullptr;
    operation_name = name;
    if (!child || !child->parent || child->parent->*slot != child) return nullptr;
    QOBinstance* parent = child->parent;
    parent->*slot = nullptr;
    child->parent = nullptr;
    QOBcmd1(code, child->id, 0);
    return parent;
}

// Recurses into nest but loops along link, so a long chain of links costs no stack depth. The next
// pointer is read before the delete, since the node is gone afterwards.
void free_tree(QOBinstance* node) {
    while (node) {
        free_tree(node->nest);
        QOBinstance* next = node->link;
        delete node;
        node = next;
    }
}

// The text that a refusing reply carries from word 1 on.
void print_reply_text() {
    // Bytes left after word 0: a reply of 12 bytes has 8, and one of 4 or fewer has none. strnlen
    // stops at this limit, because the text need not end in a zero byte.
    const std::size_t have = reply_length > 4 ? static_cast<std::size_t>(reply_length) - 4 : 0;
    const auto* text = reinterpret_cast<const char*>(message_buffer.get() + 4);
    std::fwrite(text, 1, strnlen(text, have), stdout);
    std::fflush(stdout);
}

}  // namespace

// Hands out 1, 2, 3 and so on in the order addresses are first seen, and the same number whenever
// an address returns. Entries are never removed, so a new record at a reused address gets the
// earlier tag.
std::uint32_t host_tag(const void* record) {
    static std::unordered_map<const void*, std::uint32_t> tags;
    auto [it, added] = tags.try_emplace(record, static_cast<std::uint32_t>(tags.size() + 1));
    return it->second;
}

// ---- Scenes ----------------------------------------------------------------------

std::int32_t QOBcreateScene() {
    if (!link_alive) return 0;
    operation_name = "QOBcreateScene";
    return QOBcmd1(15, 0, 1);
}

// Scene 0 is returned at once with nothing sent. Otherwise a sync comes before the delete, and
// operation_name changes between the two so that the steps can be told apart. The result is the
// scene number passed in, not the board's reply.
std::int32_t QOBdeleteScene(std::int32_t scene) {
    if (!link_alive) return 0;
    if (scene == 0) return scene;
    operation_name = "ack in QOBdeleteScene";
    QOBsync(0);
    operation_name = "QOBdeleteScene";
    QOBcmd1(16, scene, 1);
    return scene;
}

// Returns 0 once the command is sent, but the scene number itself if the link is dead.
std::int32_t QOBsetScene(std::int32_t scene) {
    if (!link_alive) return scene;
    operation_name = "QOBsetScene";
    QOBcmd1(17, scene, 0);
    return 0;
}

std::int32_t QOBsetBackGND(float r, float g, float b) {
    if (!link_alive) return 0;
    operation_name = "QOBsetBackGND";
    QOBcmdWords(20, {r, g, b}, 0);
    return 0;
}

// ---- Instances -------------------------------------------------------------------

QOBinstance* QOBcreateInstance() {
    // The link is tested before the allocation, so a dead link leaves no record behind. The id
    // must be stored before QOBreadInstance, which uses it to ask for the board's values. The
    // caller holds the record until QOBdeleteInstance or QOBdeleteTree frees it.
    if (!link_alive) return nullptr;
    auto* r = allocate<QOBinstance>("malloc fail in createInstance\n");
    operation_name = "QOBcreateInstance";
    r->id = QOBcmd1(0, 0, 1);
    QOBreadInstance(r);
    return r;
}

QOBinstance* QOBreadInstance(QOBinstance* r) {
    if (!link_alive || !r) return r;
    operation_name = "QOBreadInstance";
    read_record(2, *r);
    return r;
}

void QOBwriteInstance(QOBinstance* r) {
    if (!link_alive || !r) return;
    operation_name = "QOBwriteInstance";
    write_record(3, *r);
    QOBcountCommand();
}

QOBinstance* QOBdeleteInstance(QOBinstance* r) {
    if (!link_alive) return nullptr;
    operation_name = "QOBdeleteInstance";
    // Only an instance free of parent, nest and link may go; deleting a joined one would leave its
    // neighbours pointing at freed memory. Detach it first, or use QOBdeleteTree.
    if (!r || r->parent || r->nest || r->link) return nullptr;
    QOBsync(0);
    QOBcmd1(1, r->id, 1);
    delete r;
    return r;
}

// Sends the 16 floats of the matrix alone, which spares the rest of the record when only the
// position changed. Other edited fields stay on the host until QOBwriteInstance.
void QOBwriteMatrix(QOBinstance* r) {
    if (!link_alive || !r) return;
    operation_name = "QOBwriteMatrix";
    send_matrix(29, r->id, r->matrix);
    QOBcountCommand();
}

QOBinstance* QOBlink(QOBinstance* parent, QOBinstance* child) {
    return attach(parent, child, &QOBinstance::link, 21, "QOBlink");
}

QOBinstance* QOBnest(QOBinstance* parent, QOBinstance* child) {
    return attach(parent, child, &QOBinstance::nest, 23, "QOBnest");
}

QOBinstance* QOBunlink(QOBinstance* child) { return detach(child, &QOBinstance::link, 22, "QOBunlink"); }

QOBinstance* QOBunnest(QOBinstance* child) { return detach(child, &QOBinstance::nest, 24, "QOBunnest"); }

QOBinstance* QOBdeleteTree(QOBinstance* root) {
    if (!link_alive || !root) return nullptr;
    operation_name = "QOBdeleteTree";
    // The parent forgets the root, so it holds no pointer to freed records.
    if (QOBinstance* parent = root->parent) {
        // The parent pointer does not tell which slot holds the root, so both are tested.
        if (parent->nest == root) parent->nest = nullptr;
        if (parent->link == root) parent->link = nullptr;
        root->parent = nullptr;
    }
    QOBsync(0);
    // The command names only the root, and its id has to be read before free_tree releases the
    // record. free_tree also follows root->link, so instances linked behind the root are freed
    // with it, and no pointer to any of them may be used afterwards.
    QOBcmd1(25, root->id, 1);
    free_tree(root);
    return root;
}

// ---- Views -----------------------------------------------------------------------

QOBview* QOBcreateView() {
    if (!link_alive) return nullptr;
    auto* r = allocate<QOBview>("malloc fail in createView\n");
    operation_name = "QOBcreateView";
    r->id = QOBcmd1(4, 0, 1);
    QOBreadView(r);
    return r;
}

QOBview* QOBreadView(QOBview* r) {
    if (!link_alive || !r) return r;
    operation_name = "QOBreadView";
    read_record(6, *r);
    return r;
}

void QOBwriteView(QOBview* r) {
    if (!link_alive || !r) return;
    operation_name = "QOBwriteView";
    write_record(7, *r);
    QOBcountCommand();
}

// Frees the host record as well, so the pointer is dead after the call; with a dead link nothing
// is freed. Lights and materials follow the same rule.
void QOBdeleteView(QOBview* r) {
    if (!link_alive || !r) return;
    operation_name = "QOBdeleteView";
    QOBcmd1(5, r->id, 1);
    delete r;
}

void QOBwriteViewMatrix(QOBview* r) {
    if (!link_alive || !r) return;
    operation_name = "QOBwriteMatrix";
    send_matrix(45, r->id, r->matrix);
    QOBcountCommand();
}

// Fills the host record only; QOBwriteView sends it. Both matrices are reset to identity, so a
// camera position must be set after this call, not before. Lens and far distance must not be 0,
// and near and far must differ, because they end up in divisors.
void QOBsetViewParams(QOBview* v, float lens, float near_distance, float far_distance, float width, float height,
                      float aspect, std::int32_t channel) {
    if (!v) return;
    v->lens = lens;
    v->near_distance = near_distance;
    v->far_distance = far_distance;
    v->width = width;
    v->half_width = width * 0.5f;
    v->height = height;
    v->half_height = height * 0.5f;
    // With near 1 and far 100 the ratio is 0.01 and depth_scale is 1 / 0.99, about 1.0101. The
    // second value is computed from the first, so their order matters.
    v->near_over_far = near_distance / far_distance;
    v->depth_scale = 1.0f / (1.0f - v->near_over_far);
    v->near_over_lens = near_distance / lens;
    v->aspect = aspect;
    v->eye_offset = 0;
    v->word180 = 0;
    v->projection_set = 1;
    v->channel = channel;
    matIdentityPair(v->matrix, v->inverse);
}

// ---- Lights ----------------------------------------------------------------------

QOBlight* QOBcreateLight() {
    if (!link_alive) return nullptr;
    auto* r = allocate<QOBlight>("malloc fail in createLight\n");
    operation_name = "QOBcreateLight";
    r->id = QOBcmd1(8, 0, 1);
    QOBreadLight(r);
    return r;
}

QOBlight* QOBreadLight(QOBlight* r) {
    if (!link_alive || !r) return r;
    operation_name = "QOBreadLight";
    read_record(10, *r);
    return r;
}

void QOBwriteLight(QOBlight* r) {
    if (!link_alive || !r) return;
    operation_name = "QOBwriteLight";
    write_record(11, *r);
    QOBcountCommand();
}

void QOBdeleteLight(QOBlight* r) {
    if (!link_alive || !r) return;
    operation_name = "QOBdeleteLight";
    QOBcmd1(9, r->id, 1);
    delete r;
}

// Changes the host record only; the board sees the light after QOBwriteLight.
void QOBinitLight(QOBlight* light, std::int32_t type, float r, float g, float b, float x, float y, float z) {
    if (!light) return;
    light->type = type;
    light->colour[0] = r;
    light->colour[1] = g;
    light->colour[2] = b;
    light->vector[0] = x;
    light->vector[1] = y;
    light->vector[2] = z;
}

// ---- Materials -------------------------------------------------------------------

QOBmaterial* QOBcreateMaterial() {
    if (!link_alive) return nullptr;
    auto* r = allocate<QOBmaterial>("malloc fail in createMaterial\n");
    operation_name = "QOBcreateMaterial";
    r->id = QOBcmd1(46, 0, 1);
    QOBreadMaterial(r);
    return r;
}

QOBmaterial* QOBreadMaterial(QOBmaterial* r) {
    if (!link_alive || !r) return r;
    operation_name = "QOBreadMaterial";
    read_record(48, *r);
    return r;
}

void QOBwriteMaterial(QOBmaterial* r) {
    if (!link_alive || !r) return;
    operation_name = "QOBwriteMaterial";
    write_record(47, *r);
    QOBcountCommand();
}

void QOBdeleteMaterial(QOBmaterial* r) {
    if (!link_alive || !r) return;
    operation_name = "QOBdeleteMaterial";
    QOBcmd1(49, r->id, 1);
    delete r;
}

// ---- Text objects ----------------------------------------------------------------

void QOBopenObject() {
    if (!link_alive) return;
    operation_name = "ack in QOBopenObject";
    QOBsync(0);
    operation_name = "QOBopenObject";
    QOBcmdString(40, object_greeting);
}

std::int32_t QOBwriteObject(const char* format, ...) {
    if (!link_alive) return 0;
    operation_name = "QOBwriteObject";
    char line[object_line_size];
    std::va_list args;
    va_start(args, format);
    // Formats into a fixed buffer, so a line is cut after 1023 characters plus the closing zero.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    const std::int32_t word0 = QOBcmdString(41, line);
    // A reply that repeats the command code 41 means the line was taken. With any other code the
    // reply's text is printed and the code is returned, so the caller can compare it with 41.
    if (word0 != 41) print_reply_text();
    return word0;
}

std::int32_t QOBcloseObject() {
    if (!link_alive) return 0;
    operation_name = "QOBcloseObject";
    // Here too the echoed code means success, and word 1 then holds the result. A refusal prints
    // the text and gives 0, the same value as a dead link.
    if (QOBcmdString(42, "Hi") == 42) return reply_word(1);
    print_reply_text();
    return 0;
}

// ---- Binary objects --------------------------------------------------------------

std::int32_t QOBopenBinObj() {
    if (!link_alive) return 0;
    operation_name = "ack in QOBopenBinObj";
    QOBsync(0);
    operation_name = "QOBopenBinObj";
    QOBcmd1(33, 0, 0);
    return 0;
}

std::int32_t QOBopenBinLOD(float near_distance, float far_distance) {
    if (!link_alive) return 0;
    operation_name = "QOBopenBinLOD";
    QOBcmdWords(44, {near_distance, far_distance}, 0);
    return 0;
}

const QOBpatch* QOBopenBinPatch(const QOBpatch* p) {
    if (!link_alive || !p) return p;
    operation_name = "QOBopenBinPatch";
    send_opening(34, *p);
    return p;
}

const QOBpatch* QOBopenBinPmesh(const QOBpatch* p) {
    if (!link_alive || !p) return p;
    operation_name = "QOBopenBinPmesh";
    send_opening(39, *p);
    return p;
}

const QOBpatch* QOBopenBinSmesh(const QOBpatch* p) {
    if (!link_alive || !p) return p;
    operation_name = "QOBopenBinSmesh";
    send_opening(50, *p);
    return p;
}

const QOBmaterial* QOBopenBinMaterial(const QOBmaterial* m) {
    if (!link_alive || !m) return m;
    operation_name = "QOBopenBinMaterial";
    send_opening(43, *m);
    return m;
}

// Shares command 35 with QOBopenBinPolystrip; the first word tells them apart, 0 here and 1 there.
// The count announces the vertices that QOBwriteBinVertices sends next.
std::int32_t QOBopenBinTristrip(std::int32_t vertices) {
    if (!link_alive) return vertices;
    operation_name = "QOBopenBinTristrip";
    QOBcmd2(35, 0, vertices, 0);
    return vertices;
}

std::int32_t QOBopenBinPolystrip(std::int32_t vertices) {
    if (!link_alive) return vertices;
    operation_name = "QOBopenBinPolystrip";
    QOBcmd2(35, 1, vertices, 0);
    return vertices;
}

void QOBwriteBinVertices(const float* vertices, std::int32_t n, std::int32_t k) {
    if (!link_alive) return;
    operation_name = "QOBwriteBinVertices";
    // The upper limit keeps per_message at 1 or more. At 61 floats it would be 240 / 244 = 0, and
    // the loop below would never advance.
    if (k < 1 || k > max_floats_per_vertex) {
        printError("Vertex of %d floats refused in QOBwriteBinVertices\n", static_cast<int>(k));
        return;
    }
    // Whole vertices that fit in 240 bytes: 20 at 3 floats each, 7 at 8 floats. Fifty vertices of
    // 3 floats therefore go out as 20, 20 and 10.
    const std::int32_t per_message = 240 / (4 * k);
    std::uint8_t bytes[240];
    // The link is tested again on each round because it may die during a long transfer; the
    // remaining vertices are then dropped. A count of 0 or less sends nothing.
    while (n > 0 && link_alive) {
        const std::int32_t count = std::min(n, per_message);
        put_floats(bytes, vertices, static_cast<std::size_t>(count * k));
        QOBcmdData(36, count, bytes, static_cast<std::size_t>(4 * count * k));
        QOBsync(1);
        vertices += count * k;
        n -= count;
    }
}

std::int32_t QOBcloseBinObject() {
    if (!link_alive) return 0;
    operation_name = "QOBcloseBinObject";
    return QOBcmd1(37, 0, 1);
}

// ---- Geometry stream -------------------------------------------------------------

std::int32_t QOBopenGeometry(std::int32_t w0, std::int32_t w1, std::int32_t w2, std::int32_t w3) {
    if (!link_alive) return w0;
    operation_name = "QOBopenGeometry";
    // The sync precedes the opening, which goes out through QOBcmdUncounted, unlike the other
    // openings.
    QOBsync(0);
    QOBcmdUncounted(30, {w0, w1, w2, w3});
    return w0;
}

const std::int32_t* QOBwriteGeometry(const std::int32_t* words, std::int32_t n) {
    if (!link_alive || n < 0) return words;
    operation_name = "QOBwriteGeometry";
    const std::size_t bytes = 4 * static_cast<std::size_t>(n);
    // Checks the size before the local array is filled, counting 8 bytes beyond the data words. If
    // it does not fit, nothing is sent, and the return value is the same as on success.
    if (!message_fits(bytes + 8)) return words;
    std::uint8_t data[message_buffer_size];
    std::uint8_t* p = data;
    for (std::int32_t i = 0; i < n; ++i) p = put_int32(p, words[i]);
    QOBcmdData(31, n, data, bytes);
    return words;
}

void QOBcloseGeometry() {
    if (!link_alive) return;
    operation_name = "QOBcloseGeometry";
    QOBcmdWords(32, {}, 0);
}

// ---- Objects, pixels, picking, effects -------------------------------------------

std::int32_t QOBdeleteObj(std::int32_t object) {
    if (!link_alive) return 0;
    operation_name = "QOBdeleteObj";
    QOBsync(0);
    return QOBcmd1(13, object, 1);
}

// The caller's buffer must have room for bound_size bytes, 128, since that is the length handed to
// the read.
std::int32_t QOBreadBound(std::int32_t object, std::uint8_t* bound) {
    if (!link_alive) return object;
    operation_name = "QOBreadBound";
    QOBcmdRead(14, object, bound, bound_size);
    return object;
}

std::uint32_t* QOBpixels(std::uint32_t* pixels, std::int32_t x, std::int32_t y, std::int32_t n) {
    if (!link_alive) return pixels;
    operation_name = "QOBpixels";
    QOBcmdWords(51, {x, y, n}, 1);
    // Pixel i is word i + 1 of the reply, so it needs 4 * (i + 2) bytes. A reply of 16 bytes
    // yields three pixels even if n is larger, and the rest of the caller's array keeps its old
    // contents.
    for (std::int32_t i = 0; i < n && 4 * static_cast<std::size_t>(i + 2) <= static_cast<std::size_t>(reply_length);
         ++i)
        pixels[i] = static_cast<std::uint32_t>(reply_word(static_cast<std::size_t>(i) + 1));
    return pixels;
}

std::int32_t QOBsectPixel(float* point, std::int32_t x, std::int32_t y, std::int32_t third) {
    if (!link_alive) return 0;
    operation_name = "QOBsectPixel";
    const std::int32_t result = QOBcmdWords(52, {x, y, third}, 1);
    // The point comes from reply words 2 to 4 and is stored whatever the result is. On a dead link
    // the function returns earlier and leaves the point untouched.
    for (std::size_t i = 0; i < 3; ++i) point[i] = reply_float(i + 2);
    return result;
}

std::int32_t QOBsectVector(float* point, float px, float py, float pz, float dx, float dy, float dz) {
    if (!link_alive) return 0;
    operation_name = "QOBsectVector";
    const std::int32_t result = QOBcmdWords(53, {px, py, pz, dx, dy, dz}, 1);
    for (std::size_t i = 0; i < 3; ++i) point[i] = reply_float(i + 2);
    return result;
}

void QOBsfx(std::int32_t effect, std::int32_t second, const float* matrix) {
    if (!link_alive) return;
    operation_name = "QOBsfx";
    // The effect number travels where other commands put an id, so the data holds the second
    // number followed by the 16 floats of the matrix.
    std::uint8_t bytes[4 + 64];
    put_floats(put_int32(bytes, second), matrix, 16);
    QOBcmdData(54, effect, bytes, sizeof bytes);
    QOBcountCommand();
}

void QOBfog(std::int32_t mode, float start, float end, float r, float g, float b) {
    if (!link_alive) return;
    operation_name = "QOBfog";
    QOBcmdWords(55, {mode, start, end, r, g, b}, 0);
    QOBcountCommand();
}

}  // namespace cmdif
