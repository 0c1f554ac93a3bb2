/*
 * Turns the bytes of a binary skeleton into SkeletonData in one forward pass. readSkeletonData
 * makes the data, a SkeletonBuilder that checks and adds pieces, and a Reader that walks the
 * bytes; the parts are read in file order because later ones refer to earlier ones by index. The
 * format has no markers between fields, so one field read too many or too few shifts everything
 * after it. The first failure is kept and moves the position to the end, so the caller gets a
 * refusal instead of half-filled data. looksBinary works apart from this and inspects only the
 * first bytes.
 */
#include "editor-support/spine/runtime/data/SkeletonBinary.h"

#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/animation/AttachmentTimeline.h"
#include "editor-support/spine/runtime/animation/ColorTimeline.h"
#include "editor-support/spine/runtime/animation/DeformTimeline.h"
#include "editor-support/spine/runtime/animation/DrawOrderTimeline.h"
#include "editor-support/spine/runtime/animation/EventTimeline.h"
#include "editor-support/spine/runtime/animation/IkConstraintTimeline.h"
#include "editor-support/spine/runtime/animation/PathConstraintTimeline.h"
#include "editor-support/spine/runtime/animation/RotateTimeline.h"
#include "editor-support/spine/runtime/animation/ScaleTimeline.h"
#include "editor-support/spine/runtime/animation/ShearTimeline.h"
#include "editor-support/spine/runtime/animation/TransformConstraintTimeline.h"
#include "editor-support/spine/runtime/animation/TranslateTimeline.h"
#include "editor-support/spine/runtime/animation/TwoColorTimeline.h"
#include "editor-support/spine/runtime/attachments/BoundingBoxAttachment.h"
#include "editor-support/spine/runtime/attachments/ClippingAttachment.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/PathAttachment.h"
#include "editor-support/spine/runtime/attachments/PointAttachment.h"
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"
#include "editor-support/spine/runtime/attachments/VertexAttachment.h"
#include "editor-support/spine/runtime/data/AttachmentLoader.h"
#include "editor-support/spine/runtime/data/SkeletonBuilder.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"
#include "editor-support/spine/runtime/data/Skin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace spine {

namespace {

// Red is in the top byte and alpha in the lowest: 0xFF8000FF gives r 1, g 128/255 (about 0.5), b
// 0, a 1.
Color toColor(std::uint32_t rgba)
{
    return Color(static_cast<float>(rgba >> 24) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f);
}

// "3.8.99", "4.0.64": digits, a dot, a digit.
bool looksLikeVersion(const std::string& text)
{
    // At most four digits are taken, so "12345.6" stops at the '5', which is not a dot, and is
    // refused.
    std::size_t i = 0;
    while (i < text.size() && i < 4 && text[i] >= '0' && text[i] <= '9')
        ++i;
    // The size test comes before text[i + 1] is looked at; "3." ends there and is refused. For
    // "3.8.99" i is 1, the dot is at 1 and the '8' at 2; what follows is not examined.
    return i > 0 && i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9';
}

// Files of format 4 and later begin with an eight-byte hash, then the
// version as a string: that version when it is one of them, else empty.
std::string laterVersion(const unsigned char* begin, const unsigned char* end)
{
    const unsigned char* p = begin + 8;
    if (end - begin < 10)
        return std::string();
    // The length has seven bits a byte, low bits first, and is stored plus one: "4.0.64" has six
    // characters and is written as 7.
    std::uint32_t n = 0;
    for (int shift = 0; shift < 35 && p < end; shift += 7) {
        const unsigned char b = *p++;
        n |= std::uint32_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
    }
    // 0 is no string and 1 an empty one. Refusing both first also keeps n - 1 from wrapping below
    // zero. Text of more than 31 characters is not taken for a version.
    if (n < 2 || n - 1 > static_cast<std::uint32_t>(end - p) || n > 32)
        return std::string();
    const std::string version(reinterpret_cast<const char*>(p), n - 1);
    // A major version below 4 gives an empty result too, so only the later layout is recognised
    // here and format 3 is left to the caller.
    return looksLikeVersion(version) && SkeletonBuilder::majorVersion(version) >= 4 ? version : std::string();
}

using Timelines = std::vector<std::unique_ptr<Timeline>>;

// Reads the bytes straight into skeleton data; the builder checks each piece
// as the JSON reader's pieces are checked. Every read past the end or
// out-of-range integer or index fails the whole reading; after a failure
// reads give zeros, so loops end at once.
class Reader {
public:
    // Only pointers and references are kept: the bytes, the builder, the loader and the data must
    // outlive the Reader. build must add to the same data, since the indices in the file are
    // looked up in data's lists.
    Reader(const unsigned char* bytes, std::size_t length, SkeletonBuilder& build, AttachmentLoader* loader,
           SkeletonData& data)
        : _begin(bytes), _p(bytes), _end(bytes + length), _build(build), _loader(loader), _data(data)
    {
    }

    // Call it once: the position, the string table and the error are not reset. When it returns
    // false, error() has the reason and the data may be partly filled.
    bool read();
    const std::string& error() const { return _error; }

private:
    // The error text doubles as the failure flag. fail() adds the byte position to every reason,
    // so the text is not empty even when the reason is.
    bool failed() const { return !_error.empty(); }
    bool fail(const std::string& why)
    {
        // Only the first reason is kept, because later ones may merely follow from the zeros read
        // after it. The position must be put in the text before _p moves; it counts from 0 and
        // lies after the bytes already consumed.
        if (_error.empty())
            _error = why + " (byte " + std::to_string(_p - _begin) + ")";
        // With nothing remaining, each later byte() or u32() takes its failure path and gives 0,
        // so code between two failed() tests can go on reading without passing the end.
        _p = _end;
        return false;
    }
    // Fails with what the builder found wrong, unless ok.
    bool built(bool ok) { return ok || fail(_build.why()); }
    // _p never goes past _end, so the difference is not negative and the cast is exact.
    std::size_t remaining() const { return static_cast<std::size_t>(_end - _p); }

    unsigned char byte()
    {
        if (_p >= _end) {
            fail("the data ends early");
            return 0;
        }
        return *_p++;
    }
    bool boolean() { return byte() != 0; }
    std::uint32_t u32()
    {
        // The four bytes are tested together, so the indexing below stays inside the input even
        // when one to three bytes are left.
        if (remaining() < 4) {
            fail("the data ends early");
            return 0;
        }
        // High byte first: 00 00 01 02 gives 258. Each byte is widened before the shift, since
        // shifting a promoted int by 24 could reach its sign bit.
        const std::uint32_t v = (std::uint32_t(_p[0]) << 24) | (std::uint32_t(_p[1]) << 16) |
                                (std::uint32_t(_p[2]) << 8) | std::uint32_t(_p[3]);
        _p += 4;
        return v;
    }
    float f32()
    {
        // The bits are copied, not converted: 0x3F800000 becomes 1.0. memcpy does this without
        // breaking the aliasing rules.
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // A finite number: the JSON form has no others.
    float number()
    {
        // NaN and infinity stop here, so the fields and keys read through number() start from
        // finite values.
        const float v = f32();
        if (!std::isfinite(v)) {
            fail("a number that is not finite");
            return 0.0f;
        }
        return v;
    }
    // Seven bits a byte, low first, at most five bytes.
    std::uint32_t raw()
    {
        // The bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300. If the data ends inside a value,
        // the bits read so far are returned, not zero, so callers must test failed() before using
        // the result as a size or an index.
        std::uint32_t v = 0;
        for (int i = 0; i < 5; ++i) {
            const unsigned char b = byte();
            // Four bytes have given 28 bits, so the fifth may add only four. The mask also covers
            // the continuation bit, so a sixth byte is refused as well.
            if (i == 4 && (b & 0xF0) != 0) {
                fail("a variable-length integer longer than 32 bits");
                return 0;
            }
            v |= std::uint32_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80))
                return v;
        }
        return v;
    }
    // A count or an index: never negative.
    int natural(const char* what)
    {
        // A negative int has its top bit set when written this way, so -1 arrives as 0xFFFFFFFF
        // and is refused instead of turning into a negative size.
        const std::uint32_t v = raw();
        if (v > static_cast<std::uint32_t>(INT_MAX)) {
            fail(std::string("a negative or huge ") + what);
            return 0;
        }
        return static_cast<int>(v);
    }
    // Zigzag: 0, -1, 1, -2, ...
    int signedVarint()
    {
        // The lowest bit is the sign. For v = 3, 3 >> 1 is 1 and the mask is all ones, which gives
        // -2; for v = 4 the mask is zero, which gives 2.
        const std::uint32_t v = raw();
        return static_cast<int>((v >> 1) ^ (~(v & 1) + 1));
    }
    // A count of items of at least bytesEach bytes each, all of which must
    // still be in the input, and at most most of them.
    int count(const char* what, std::size_t bytesEach = 1, std::size_t most = INT_MAX)
    {
        // Callers size their containers from this result, so it is bounded by the input first.
        // bytesEach must not be more than the smallest possible item, or valid files would be
        // refused; a lower figure only loosens the bound.
        const int n = natural(what);
        if (failed())
            return 0;
        // Dividing the remaining bytes avoids the overflow that n * bytesEach could have. With 100
        // bytes left and 34 each, two items pass and three are refused.
        if (static_cast<std::size_t>(n) > remaining() / bytesEach) {
            fail(std::string("a count of ") + std::to_string(n) + " " + what + " past the end of the data");
            return 0;
        }
        if (static_cast<std::size_t>(n) > most) {
            fail(std::string("more than ") + std::to_string(most) + " " + what);
            return 0;
        }
        return n;
    }
    // A timeline's keys: at least one.
    int keyCount(std::size_t bytesEach)
    {
        // count() also returns 0 after a failure, so the zero is reported as an empty timeline
        // only when nothing failed before.
        const int n = count("keys", bytesEach);
        if (n == 0 && !failed())
            fail("a timeline without keys");
        return n;
    }
    int index(std::size_t limit, const char* what)
    {
        // With a limit of 0 every index fails. The 0 returned on failure is then no valid index,
        // so callers must test failed() before they use it on a list that may be empty; fixed
        // tables can take it directly.
        const int i = natural(what);
        if (!failed() && static_cast<std::size_t>(i) >= limit) {
            fail(std::string("the ") + what + " " + std::to_string(i) + " is not one of " + std::to_string(limit));
            return 0;
        }
        return failed() ? 0 : i;
    }
    // False for no string.
    bool string(std::string* out)
    {
        // The length is stored plus one: 0 is no string, 1 an empty string, and 3 is followed by
        // two bytes. An empty string returns true, so the result tells it from an absent one; out
        // is left empty in both cases.
        const int n = natural("string length");
        out->clear();
        if (n == 0 || failed())
            return false;
        if (static_cast<std::size_t>(n - 1) > remaining()) {
            fail("a string past the end of the data");
            return false;
        }
        out->assign(reinterpret_cast<const char*>(_p), static_cast<std::size_t>(n - 1));
        _p += n - 1;
        return true;
    }
    // An entry of the string table, null for none. Copies of it are bounded
    // (see spend).
    const std::string* stringRef()
    {
        // Indices start at 1, and 0 means none: index 1 is _strings[0]. Null is also returned on
        // failure, so a caller that requires a name tests failed() to tell the two apart.
        const int i = natural("string index");
        if (i == 0 || failed())
            return nullptr;
        if (static_cast<std::size_t>(i) > _strings.size()) {
            fail("the string index " + std::to_string(i) + " is not one of " + std::to_string(_strings.size()));
            return nullptr;
        }
        // The pointer stays good because read() fills the table before anything refers to it, and
        // it does not grow afterwards.
        const std::string* s = &_strings[static_cast<std::size_t>(i) - 1];
        // Each reference is charged, whether or not the caller goes on to copy the text, and going
        // over the limit makes this call return null.
        spend(s->size());
        return failed() ? nullptr : s;
    }
    // Gives a copy for fields that own their text. None and failure both leave out empty.
    bool stringRef(std::string* out)
    {
        const std::string* s = stringRef();
        if (s)
            *out = *s;
        else
            out->clear();
        return s != nullptr;
    }
    // A name of the string table is copied wherever an index names it, so a
    // small input could ask for huge copies: their bytes are bounded.
    void spend(std::size_t textBytes)
    {
        // Text stored inline through string() is not counted, as it uses up its own bytes of
        // input. A table entry can be named again for one or two bytes: a name of 1,000,000 bytes
        // passes 67 times and fails at the 68th, since the limit is 67,108,864.
        _textBytes += textBytes;
        if (_textBytes > kMaxTextBytes)
            fail("the skeleton would take more than " + std::to_string(kMaxTextBytes) + " bytes of names");
    }
    void curve(CurveTimeline& timeline, int frame, int frameCount);

    bool header();
    void bones();
    void slots();
    void constraints();
    std::vector<int> indices(std::size_t limit, const char* what);
    void skin(bool isDefault);
    void skinAttachments(Skin& skin, int slotCount);
    void attachment(Skin& skin, int slotIndex, const std::string& key);
    // The vertex count and vertices of a box, clipping polygon or path.
    int vertexList(std::vector<int>* bones, std::vector<float>* out);
    void vertices(int vertexCount, std::vector<int>* bones, std::vector<float>* out);
    void events();
    void animation();
    void slotTimelines(Timelines& out, float* duration);
    void boneTimelines(Timelines& out, float* duration);
    void constraintTimelines(Timelines& out, float* duration);
    void deformTimelines(Timelines& out, float* duration);
    void drawOrderTimeline(Timelines& out, float* duration);
    void eventTimeline(Timelines& out, float* duration);
    // The time of the next key, checked against the previous one's.
    float keyTime(float* previous)
    {
        // previous must start at 0 for each timeline, and it is updated here, so callers only pass
        // it along.
        const float time = number();
        if (!failed() && !_build.checkKeyTime(*previous, time))
            fail(_build.why());
        *previous = time;
        return time;
    }
    template <class T> void curveKeys(T& timeline, int frames, int values, float scale, float* duration);

    // _begin <= _p <= _end holds throughout. _begin is kept for the positions in error messages
    // and for a second look at the header.
    const unsigned char* _begin;
    const unsigned char* _p;
    const unsigned char* _end;
    SkeletonBuilder& _build;
    AttachmentLoader* _loader;
    SkeletonData& _data;
    std::string _error;
    // Set by header() and read by the later parts, because it decides whether the extra fields are
    // in the stream at all. Testing it wrongly would shift every field that follows.
    bool _nonessential = false;
    // The file's shared names, written once and named by index afterwards. stringRef() hands out
    // pointers into it, so it must not grow after read() has filled it.
    std::vector<std::string> _strings;
    // One entry per event, in the order of the data's event list. It tells eventTimeline() whether
    // a key of that event carries a volume and a balance.
    std::vector<bool> _eventAudio;
    static constexpr std::size_t kMaxTextBytes = 64u << 20;
    std::size_t _textBytes = 0;
};

// Reads how the value moves from this key to the next one. The choice is one byte, followed by
// four floats only for kind 2.
void Reader::curve(CurveTimeline& timeline, int frame, int frameCount)
{
    // The last key has no next one, so no byte is stored for it. With 3 keys only keys 0 and 1
    // have a curve, and reading one for key 2 would consume the start of the next field.
    if (frame >= frameCount - 1)
        return;
    const unsigned char kind = byte();
    if (kind == 1) {
        timeline.setStepped(frame);
    } else if (kind == 2) {
        // The numbers go through an array because the order in which call arguments are evaluated
        // is not fixed, while these must be read in file order.
        float c[4];
        for (float& v : c)
            v = number();
        // Kind 0 makes no call, so the frame keeps the state the timeline gave it.
        timeline.setCurve(frame, c[0], c[1], c[2], c[3]);
    } else if (kind != 0) {
        fail("unknown curve kind " + std::to_string(kind));
    }
}

// The order of the calls is the order of the file and of the dependencies: slots name bones, path
// constraints name slots, skins name constraints, and animations name all of these as well as
// skins and events.
bool Reader::read()
{
    if (!header())
        return false;
    const int strings = count("strings");
    _strings.reserve(static_cast<std::size_t>(strings));
    for (int i = 0; i < strings && !failed(); ++i) {
        // An absent string still takes its place as an empty entry; skipping it would shift the
        // indices of the entries after it.
        _strings.emplace_back();
        string(&_strings.back());
    }
    bones();
    slots();
    constraints();
    skin(true);
    const int skinCount = count("skins", 5);
    for (int i = 0; i < skinCount && !failed(); ++i)
        skin(false);
    // A linked mesh names its parent by skin and attachment name, and that skin may come later in
    // the file, so links wait until every skin is read. They come before the animations, whose
    // deform keys look up attachments in the skins.
    if (!failed())
        built(_build.resolveLinks());
    events();
    const int animationCount = count("animations", 2);
    for (int i = 0; i < animationCount && !failed(); ++i)
        animation();
    // Leftover bytes mean the fields were not read as they were written, even if each value passed
    // its check, so the file is refused.
    if (!failed() && _p != _end)
        fail(std::to_string(remaining()) + " bytes after the end of the skeleton");
    return !failed();
}

// Reads the format 3 header and sets _nonessential for everything after it. It returns false when
// the rest must not be read.
bool Reader::header()
{
    std::string version;
    string(&_data.hash);
    string(&version);
    // A later file begins with raw hash bytes, so read as two strings it either fails or gives a
    // strange version. Only then are the first bytes looked at again in the later layout.
    if (failed() || !looksLikeVersion(version)) {
        const std::string later = laterVersion(_begin, _end);
        if (!later.empty()) {
            // The failure came from trying the wrong layout. built() keeps an earlier error, so it
            // is cleared here to let checkVersion's reason be the one reported.
            _error.clear();
            return built(_build.checkVersion(later));
        }
    }
    if (failed() || !built(_build.checkVersion(version)))
        return false;
    _data.x = number();
    _data.y = number();
    _data.width = number();
    _data.height = number();
    _nonessential = boolean();
    // These three fields exist only when the flag is set; without it the next byte already belongs
    // to the string table.
    if (_nonessential) {
        _data.fps = number();
        string(&_data.imagesPath);
        string(&_data.audioPath);
    }
    return !failed();
}

void Reader::bones()
{
    // The number in the file is the position in this table, so its order belongs to the format and
    // must stay even if the enum's changes. The 5 given to index() below must match its length.
    static const TransformMode kModes[] = {TransformMode::Normal, TransformMode::OnlyTranslation,
                                           TransformMode::NoRotationOrReflection, TransformMode::NoScale,
                                           TransformMode::NoScaleOrReflection};
    // The smallest bone is a root without a name, 35 bytes: one for the name length, 32 for eight
    // floats and two single bytes. 34 is below that, so no valid count is refused.
    const int n = count("bones", 34, SkeletonBuilder::kMaxBones);
    for (int i = 0; i < n && !failed(); ++i) {
        auto bone = std::make_unique<BoneData>();
        string(&bone->name);
        // The root has no parent field. The limit is the number of bones added so far, so a parent
        // must come before its children. From the second bone on the list is not empty, so the 0
        // that index() gives on failure can still be looked up.
        if (i > 0)
            bone->parent =
                _data.getBones()[static_cast<std::size_t>(index(_data.getBones().size(), "parent bone"))].get();
        bone->rotation = number();
        bone->x = number();
        bone->y = number();
        bone->scaleX = number();
        bone->scaleY = number();
        bone->shearX = number();
        bone->shearY = number();
        bone->length = number();
        bone->transformMode = kModes[index(5, "transform mode")];
        bone->skinRequired = boolean();
        if (_nonessential)
            bone->color = toColor(u32());
        // After a failure the fields hold zeros, so the bone is dropped instead of handed to the
        // builder, whose complaint would be beside the point.
        if (!failed())
            built(_build.addBone(std::move(bone)));
    }
}

void Reader::slots()
{
    // The file's number picks the entry, so the order is fixed by the format, and the 4 given to
    // index() below is the table's length.
    static const BlendMode kBlends[] = {BlendMode::Normal, BlendMode::Additive, BlendMode::Multiply, BlendMode::Screen};
    const int n = count("slots", 11, SkeletonBuilder::kMaxSlots);
    for (int i = 0; i < n && !failed(); ++i) {
        auto slot = std::make_unique<SlotData>();
        string(&slot->name);
        const auto& bones = _data.getBones();
        const int bone = index(bones.size(), "slot bone");
        // Without any bones index() fails and returns 0, which would not be a valid element, so
        // failed() is tested before the lookup.
        slot->boneData = failed() ? nullptr : bones[static_cast<std::size_t>(bone)].get();
        slot->color = toColor(u32());
        const std::uint32_t dark = u32();
        // All ones means that the slot has no dark colour. Otherwise 0x00FF8000 is shifted to
        // 0xFF8000FF, which toColor reads as r 1, g about 0.5, b 0.
        if (dark != 0xFFFFFFFFu) {
            // rgb in the low three bytes; the alpha is unused.
            slot->darkColor = toColor((dark << 8) | 0xFFu);
            slot->hasDarkColor = true;
        }
        stringRef(&slot->attachmentName);
        slot->blendMode = kBlends[index(4, "blend mode")];
        if (!failed())
            built(_build.addSlot(std::move(slot)));
    }
}

// The limit serves twice: each index must be below it, and the list may not have more entries than
// there are items to name. Repeats are not looked for here.
std::vector<int> Reader::indices(std::size_t limit, const char* what)
{
    std::vector<int> out;
    const int n = count(what, 1, limit);
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n && !failed(); ++i)
        out.push_back(index(limit, what));
    return out;
}

void Reader::constraints()
{
    const std::size_t boneCount = _data.getBones().size();
    // The four fields that begin all three kinds of constraint. The lambda is generic, so the data
    // types need only have the same member names.
    auto head = [&](auto& c) {
        string(&c.name);
        c.order = natural("constraint order");
        c.skinRequired = boolean();
        c.bones = indices(boneCount, "constrained bone");
    };
    int n = count("ik constraints", 16, SkeletonBuilder::kMaxConstraints);
    for (int i = 0; i < n && !failed(); ++i) {
        auto c = std::make_unique<IkConstraintData>();
        head(*c);
        // The constraint is moved into the builder before the message can be put together, so the
        // name has to be copied first.
        const std::string name = c->name;
        c->target = index(boneCount, "target bone");
        c->mix = number();
        c->softness = number();
        // The byte is taken as signed and only its sign counts: 0 to 127 gives 1, while 128 to
        // 255, such as 0xFF for -1, gives -1.
        c->bendDirection = static_cast<signed char>(byte()) >= 0 ? 1 : -1;
        c->compress = boolean();
        c->stretch = boolean();
        c->uniform = boolean();
        if (!failed() && !_build.addIkConstraint(std::move(c)))
            fail("ik constraint '" + name + "': " + _build.why());
    }
    n = count("transform constraints", 46, SkeletonBuilder::kMaxConstraints);
    for (int i = 0; i < n && !failed(); ++i) {
        auto c = std::make_unique<TransformConstraintData>();
        head(*c);
        const std::string name = c->name;
        c->target = index(boneCount, "target bone");
        c->local = boolean();
        c->relative = boolean();
        // The list is in file order and the loop reads in list order, so moving an entry would put
        // numbers into the wrong fields.
        for (float* v : {&c->offsetRotation, &c->offsetX, &c->offsetY, &c->offsetScaleX, &c->offsetScaleY,
                         &c->offsetShearY, &c->rotateMix, &c->translateMix, &c->scaleMix, &c->shearMix})
            *v = number();
        if (!failed() && !_build.addTransformConstraint(std::move(c)))
            fail("transform constraint '" + name + "': " + _build.why());
    }
    n = count("path constraints", 28, SkeletonBuilder::kMaxConstraints);
    for (int i = 0; i < n && !failed(); ++i) {
        // As with the other tables, the file stores positions in these, and the limits given to
        // index() below are their lengths.
        static const PositionMode kPositions[] = {PositionMode::Fixed, PositionMode::Percent};
        static const SpacingMode kSpacings[] = {SpacingMode::Length, SpacingMode::Fixed, SpacingMode::Percent};
        static const RotateMode kRotates[] = {RotateMode::Tangent, RotateMode::Chain, RotateMode::ChainScale};
        auto c = std::make_unique<PathConstraintData>();
        head(*c);
        const std::string name = c->name;
        // Unlike the other two kinds, a path constraint targets a slot, which is why slots are
        // read before constraints.
        c->target = index(_data.getSlots().size(), "target slot");
        c->positionMode = kPositions[index(2, "position mode")];
        c->spacingMode = kSpacings[index(3, "spacing mode")];
        c->rotateMode = kRotates[index(3, "rotate mode")];
        for (float* v : {&c->offsetRotation, &c->position, &c->spacing, &c->rotateMix, &c->translateMix})
            *v = number();
        if (!failed() && !_build.addPathConstraint(std::move(c)))
            fail("path constraint '" + name + "': " + _build.why());
    }
}

// The default skin comes first and has neither a name nor lists of bones and constraints, only its
// slots. Every other skin has all of them.
void Reader::skin(bool isDefault)
{
    Skin* skin = nullptr;
    if (isDefault) {
        // An empty default skin is not written.
        const int slotCount = count("skin slots", 2);
        // A count of zero is all there is in this case: no skin is added, and reading goes on with
        // the number of named skins.
        if (slotCount == 0 || failed())
            return;
        skin = _build.addSkin("default");
        if (!skin) {
            fail(_build.why());
            return;
        }
        skinAttachments(*skin, slotCount);
        return;
    }
    std::string name;
    if (!stringRef(&name) && !failed())
        fail("a skin without a name");
    if (failed())
        return;
    skin = _build.addSkin(name);
    if (!skin) {
        fail(_build.why());
        return;
    }
    // The lists are written straight into the skin the builder has already added. They are checked
    // below, before attachments are read into it.
    skin->getBones() = indices(_data.getBones().size(), "skin bone");
    skin->getIkConstraints() = indices(_data.getIkConstraints().size(), "skin ik constraint");
    skin->getTransformConstraints() = indices(_data.getTransformConstraints().size(), "skin transform constraint");
    skin->getPathConstraints() = indices(_data.getPathConstraints().size(), "skin path constraint");
    if (failed() || !built(_build.checkSkinLists(*skin)))
        return;
    // If count() fails it gives 0, so the loop inside does nothing and the error is left for
    // read() to return.
    skinAttachments(*skin, count("skin slots", 2));
}

void Reader::skinAttachments(Skin& skin, int slotCount)
{
    // One flag per slot, so a slot that is listed again is refused even if its attachments have
    // other names.
    std::vector<bool> seen(_data.getSlots().size());
    for (int i = 0; i < slotCount && !failed(); ++i) {
        const int slotIndex = index(_data.getSlots().size(), "skin slot");
        if (!failed() && seen[static_cast<std::size_t>(slotIndex)])
            fail("a slot listed twice in a skin");
        if (!failed())
            seen[static_cast<std::size_t>(slotIndex)] = true;
        const int n = count("attachments", 2);
        for (int k = 0; k < n && !failed(); ++k) {
            const std::string* key = stringRef();
            if (!key && !failed())
                fail("an attachment without a name");
            // key is not null here: a missing name has just been turned into a failure.
            if (!failed())
                attachment(skin, slotIndex, *key);
        }
    }
}

// Reads one of two forms, chosen by the first byte. Plain vertices are number pairs and leave
// bones empty; weighted ones fill both lists. Callers pass both to finishVertices afterwards.
void Reader::vertices(int vertexCount, std::vector<int>* bones, std::vector<float>* out)
{
    if (!boolean()) {
        // A caller may have checked the count against one byte per vertex only, while a pair of
        // floats takes eight. Testing again before the resize keeps the allocation within what the
        // input can fill.
        if (static_cast<std::size_t>(vertexCount) > remaining() / 8) {
            fail("vertices past the end of the data");
            return;
        }
        out->resize(static_cast<std::size_t>(vertexCount) * 2);
        for (float& v : *out)
            v = number();
        return;
    }
    const std::size_t boneCount = _data.getBones().size();
    for (int v = 0; v < vertexCount && !failed(); ++v) {
        // Each influence takes at least 13 bytes, one for the index and 12 for three floats. A
        // vertex bound to bones 2 and 5 appends 2, 2, 5 to bones (the count first) and six numbers
        // to out.
        const int n = count("vertex bones", 13, boneCount);
        bones->push_back(n);
        for (int b = 0; b < n && !failed(); ++b) {
            bones->push_back(index(boneCount, "vertex bone"));
            for (int k = 0; k < 3; ++k)
                out->push_back(number());
        }
    }
}

// The count is returned even after a failure, so callers test failed() before handing it to the
// builder.
int Reader::vertexList(std::vector<int>* bones, std::vector<float>* out)
{
    const int vertexCount = count("vertices", 1, SkeletonBuilder::kMaxMeshVertices);
    vertices(vertexCount, bones, out);
    if (!failed())
        built(_build.finishVertices(vertexCount, bones, out));
    return vertexCount;
}

// Reads one attachment and puts it into the skin under key. The loader makes the object, this
// method fills it, and the builder's finish call for its kind decides whether it is accepted.
void Reader::attachment(Skin& skin, int slotIndex, const std::string& key)
{
    const std::string* nameRef = stringRef();
    // The attachment's own name is stored only when it has one; otherwise the key serves. Both are
    // string table entries, so the references stay good throughout.
    const std::string& name = nameRef ? *nameRef : key;
    const unsigned char kind = byte();
    if (failed())
        return;
    // Tested before the number is cast to the enum. The cast below relies on the enum having the
    // file's numbers, except for 3, a linked mesh, which is made as a Mesh.
    if (kind > static_cast<unsigned char>(AttachmentType::Clipping)) {
        fail("attachment '" + key + "' of unknown kind " + std::to_string(kind));
        return;
    }
    // Duplicates are refused before the loader is asked, so no object has been made that would
    // have to be given up.
    if (skin.getAttachment(slotIndex, key)) {
        fail("a second attachment named '" + key + "'");
        return;
    }
    const std::string* pathRef = nullptr;
    // The path names the atlas region; it comes before the loader is asked.
    if (kind == 0 || kind == 2 || kind == 3)
        pathRef = stringRef();
    if (failed())
        return;
    // The fallback runs from path to name to key, so a region stored with neither a name nor a
    // path is looked for under its key.
    const std::string& path = pathRef ? *pathRef : name;
    const AttachmentType type = kind == 3 ? AttachmentType::Mesh : static_cast<AttachmentType>(static_cast<int>(kind));
    // The guard holds the new attachment across the early returns below. release() is reached only
    // once the builder has accepted it.
    AttachmentGuard guard{_loader->createAttachment(skin, type, name, path)};
    // The static_casts in the switch rely on this: the loader may be the caller's own, and its
    // result must be of the kind that was asked for.
    if (!built(_build.checkMadeAttachment(guard.attachment, type)))
        return;
    bool ok = false;
    switch (kind) {
    case 0: { // region
        auto* region = static_cast<RegionAttachment*>(guard.attachment);
        for (float* v : {&region->rotation, &region->x, &region->y, &region->scaleX, &region->scaleY, &region->width,
                         &region->height})
            *v = number();
        region->color = toColor(u32());
        // failed() comes first, so a region filled with the zeros of a failed read does not reach
        // the builder.
        ok = !failed() && built(_build.finishRegion(skin, slotIndex, key, region));
        break;
    }
    case 1: { // bounding box
        auto* box = static_cast<BoundingBoxAttachment*>(guard.attachment);
        // The vertices stand before the colour in the stream, and the count has to be kept for the
        // finish call after it.
        const int vertexCount = vertexList(&box->bones, &box->vertices);
        if (_nonessential)
            box->color = toColor(u32());
        ok = !failed() && built(_build.finishBoundingBox(skin, slotIndex, key, box, vertexCount));
        break;
    }
    case 2: { // mesh
        auto* mesh = static_cast<MeshAttachment*>(guard.attachment);
        mesh->color = toColor(u32());
        // Eight bytes each, for the pair of texture coordinates that follows. The vertices further
        // down have no count of their own and reuse this one.
        const int vertexCount = count("mesh vertices", 8, SkeletonBuilder::kMaxMeshVertices);
        mesh->regionUVs.resize(static_cast<std::size_t>(vertexCount) * 2);
        for (float& v : mesh->regionUVs)
            v = number();
        const int indices = count("triangle indices", 2);
        mesh->triangles.resize(static_cast<std::size_t>(indices));
        for (unsigned short& t : mesh->triangles) {
            // High byte first: 01 02 gives 258. Two declarators are evaluated in order, whereas
            // both calls in one expression could run in either order and swap the bytes.
            const unsigned hi = byte(), lo = byte();
            t = static_cast<unsigned short>((hi << 8) | lo);
        }
        vertices(vertexCount, &mesh->bones, &mesh->vertices);
        if (!failed())
            built(_build.finishVertices(vertexCount, &mesh->bones, &mesh->vertices));
        // The hull length follows the vertices in the stream, so it is read here and only checked
        // with the rest in finishMesh.
        const int hull = natural("hull length");
        if (_nonessential) {
            mesh->edges.resize(static_cast<std::size_t>(count("edges", 2)));
            for (unsigned short& e : mesh->edges) {
                const unsigned hi = byte(), lo = byte();
                e = static_cast<unsigned short>((hi << 8) | lo);
            }
            mesh->width = number();
            mesh->height = number();
        }
        ok = !failed() && built(_build.finishMesh(skin, slotIndex, key, mesh, hull));
        break;
    }
    case 3: { // linked mesh
        auto* mesh = static_cast<MeshAttachment*>(guard.attachment);
        mesh->color = toColor(u32());
        std::string skinName, parent;
        // An empty skin name stands for none given. The parent's name is required, because this
        // kind has no vertices or triangles of its own in the file.
        stringRef(&skinName);
        if (!stringRef(&parent) && !failed())
            fail("linked mesh '" + key + "' without a parent");
        const bool inheritDeform = boolean();
        if (_nonessential) {
            mesh->width = number();
            mesh->height = number();
        }
        if (failed())
            return;
        // The parent may not have been read yet, so the builder keeps the mesh until
        // resolveLinks(). It has taken the mesh over, so the guard lets go here and not at the end
        // of the method.
        _build.addLinkedMesh(skin, slotIndex, key, mesh, std::move(skinName), std::move(parent), inheritDeform);
        guard.release();
        return;
    }
    case 4: { // path
        auto* p = static_cast<PathAttachment*>(guard.attachment);
        p->closed = boolean();
        p->constantSpeed = boolean();
        // Read with natural() and not count(), so the builder's rule for path vertex counts is
        // tested first and its reason is the one reported. The check against the remaining bytes
        // then follows by hand.
        const int vertexCount = natural("vertices");
        if (!failed() && !_build.checkPathVertexCount(vertexCount)) {
            fail(_build.why());
            return;
        }
        if (static_cast<std::size_t>(vertexCount) > remaining()) {
            fail("a count of " + std::to_string(vertexCount) + " vertices past the end of the data");
            return;
        }
        vertices(vertexCount, &p->bones, &p->vertices);
        if (!failed())
            built(_build.finishVertices(vertexCount, &p->bones, &p->vertices));
        // Counts floats, not vertices: 12 vertices have a world length of 24, an x and a y each.
        p->worldVerticesLength = vertexCount * 2;
        // The file has one length for every three vertices and no count of its own: 12 vertices
        // are followed by 4 floats, 16 bytes. The size is tested before the resize.
        const std::size_t segments = static_cast<std::size_t>(vertexCount / 3);
        if (segments > remaining() / 4) {
            fail("path lengths past the end of the data");
            return;
        }
        p->lengths.resize(segments);
        for (float& v : p->lengths)
            v = number();
        if (_nonessential)
            p->color = toColor(u32());
        ok = !failed() && built(_build.finishPath(skin, slotIndex, key, p));
        break;
    }
    case 5: { // point
        auto* point = static_cast<PointAttachment*>(guard.attachment);
        point->rotation = number();
        point->x = number();
        point->y = number();
        if (_nonessential)
            point->color = toColor(u32());
        ok = !failed() && built(_build.finishPoint(skin, slotIndex, key, point));
        break;
    }
    default: { // clipping
        auto* clip = static_cast<ClippingAttachment*>(guard.attachment);
        // The slot where clipping ends is stored ahead of the vertices, unlike the colour, which
        // comes last.
        clip->endSlot = index(_data.getSlots().size(), "clipping end slot");
        const int vertexCount = vertexList(&clip->bones, &clip->vertices);
        if (_nonessential)
            clip->color = toColor(u32());
        ok = !failed() && built(_build.finishClipping(skin, slotIndex, key, clip, vertexCount));
        break;
    }
    }
    // A failed read or a refusal by the builder leaves the attachment with the guard.
    if (ok)
        guard.release();
}

void Reader::events()
{
    const int n = count("events", 7);
    for (int i = 0; i < n && !failed(); ++i) {
        auto event = std::make_unique<EventData>();
        if (!stringRef(&event->name) && !failed())
            fail("an event without a name");
        event->intValue = signedVarint();
        event->floatValue = number();
        string(&event->stringValue);
        // An audio path that is present but empty also counts as audio, because string() returns
        // true for it. The volume and balance are in the stream exactly when this is true.
        const bool hasAudio = string(&event->audioPath);
        if (hasAudio) {
            event->volume = number();
            event->balance = number();
        }
        // Returning before the push keeps _eventAudio in step with the event list, which
        // eventTimeline() relies on when it uses one index for both.
        if (failed() || !built(_build.addEvent(std::move(event))))
            return;
        _eventAudio.push_back(hasAudio);
    }
}

// Reads the keys of a timeline whose key is a time, a fixed number of floats and a curve. values
// may be at most 4, the size of v. Each value is multiplied by scale: with 0.5 a stored 20 becomes
// 10. duration only ever grows, to the longest timeline so far.
template <class T> void Reader::curveKeys(T& timeline, int frames, int values, float scale, float* duration)
{
    float previous = 0.0f;
    float v[4] = {};
    for (int frame = 0; frame < frames && !failed(); ++frame) {
        const float time = keyTime(&previous);
        for (int i = 0; i < values; ++i)
            v[i] = number() * scale;
        timeline.setFrame(frame, time, v);
        curve(timeline, frame, frames);
    }
    *duration = std::max(*duration, timeline.getDuration());
}

// Keys are grouped by slot, then by kind, and each kind becomes a timeline of its own. Its keys
// are read here because names and packed colours do not fit curveKeys().
void Reader::slotTimelines(Timelines& out, float* duration)
{
    const int n = count("slot timelines", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        const int slotIndex = index(_data.getSlots().size(), "timeline slot");
        const int kinds = count("slot timelines", 2);
        for (int k = 0; k < kinds && !failed(); ++k) {
            const unsigned char kind = byte();
            if (kind > 2 && !failed()) {
                fail("unknown slot timeline kind " + std::to_string(kind));
                return;
            }
            // Five bytes is the smallest key of the three kinds: a float time and a one-byte name
            // index. Colour keys are longer, so for them this is only a first bound.
            const int frames = keyCount(5);
            if (failed())
                return;
            float previous = 0.0f;
            if (kind == 0) {
                auto timeline = std::make_unique<AttachmentTimeline>(slotIndex, frames);
                for (int frame = 0; frame < frames && !failed(); ++frame) {
                    const float time = keyTime(&previous);
                    // No name becomes an empty string, so a key can say that the slot shows
                    // nothing from then on. A failed read looks the same, but the loop then ends
                    // and the animation is not added.
                    const std::string* name = stringRef();
                    timeline->setFrame(frame, time, name ? *name : std::string());
                }
                *duration = std::max(*duration, timeline->getDuration());
                out.push_back(std::move(timeline));
            } else if (kind == 1) {
                auto timeline = std::make_unique<ColorTimeline>(slotIndex, frames);
                for (int frame = 0; frame < frames && !failed(); ++frame) {
                    const float time = keyTime(&previous);
                    // A key stores the four channels packed in one integer, but the timeline takes
                    // floats, so they are spread out here.
                    const Color c = toColor(u32());
                    const float values[4] = {c.r, c.g, c.b, c.a};
                    timeline->setFrame(frame, time, values);
                    curve(*timeline, frame, frames);
                }
                *duration = std::max(*duration, timeline->getDuration());
                out.push_back(std::move(timeline));
            } else {
                auto timeline = std::make_unique<TwoColorTimeline>(slotIndex, frames);
                for (int frame = 0; frame < frames && !failed(); ++frame) {
                    const float time = keyTime(&previous);
                    const Color light = toColor(u32());
                    // The dark colour has no alpha. Its three low bytes are moved up as for a
                    // slot, and the alpha filled in is left out of the seven values.
                    const Color dark = toColor((u32() << 8) | 0xFFu);
                    const float values[7] = {light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b};
                    timeline->setFrame(frame, time, values);
                    curve(*timeline, frame, frames);
                }
                *duration = std::max(*duration, timeline->getDuration());
                out.push_back(std::move(timeline));
            }
        }
    }
}

void Reader::boneTimelines(Timelines& out, float* duration)
{
    const int n = count("bone timelines", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        const int bone = index(_data.getBones().size(), "timeline bone");
        const int kinds = count("bone timelines", 2);
        for (int k = 0; k < kinds && !failed(); ++k) {
            const unsigned char kind = byte();
            if (kind > 3 && !failed()) {
                fail("unknown bone timeline kind " + std::to_string(kind));
                return;
            }
            // Eight bytes is the smallest key here, a time and one angle.
            const int frames = keyCount(8);
            if (failed())
                return;
            if (kind == 0) {
                auto timeline = std::make_unique<RotateTimeline>(bone, frames);
                curveKeys(*timeline, frames, 1, 1.0f, duration);
                out.push_back(std::move(timeline));
            } else if (kind == 1) {
                auto timeline = std::make_unique<TranslateTimeline>(bone, frames);
                // Only translation is a distance, so only it takes the reading scale; angles,
                // scale factors and shear keep their stored values.
                curveKeys(*timeline, frames, 2, _build.scale(), duration);
                out.push_back(std::move(timeline));
            } else if (kind == 2) {
                auto timeline = std::make_unique<ScaleTimeline>(bone, frames);
                curveKeys(*timeline, frames, 2, 1.0f, duration);
                out.push_back(std::move(timeline));
            } else {
                auto timeline = std::make_unique<ShearTimeline>(bone, frames);
                curveKeys(*timeline, frames, 2, 1.0f, duration);
                out.push_back(std::move(timeline));
            }
        }
    }
}

// Three groups in file order: ik, transform and path constraints. Each group has its count even
// when it is empty.
void Reader::constraintTimelines(Timelines& out, float* duration)
{
    int n = count("ik timelines", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        const int c = index(_data.getIkConstraints().size(), "ik constraint");
        // A key has 15 bytes and a curve byte, except the last, which has no curve. Asking 16 for
        // each still fits, because the counts of the groups that follow in the animation fill the
        // missing byte.
        const int frames = keyCount(16);
        if (failed())
            return;
        auto timeline = std::make_unique<IkConstraintTimeline>(c, frames);
        float previous = 0.0f;
        for (int frame = 0; frame < frames && !failed(); ++frame) {
            const float time = keyTime(&previous);
            float values[2];
            values[0] = number();
            values[1] = number() * _build.scale();
            // Only the sign of the byte counts, as in the constraint itself, and 0 bends the
            // positive way.
            const int bend = static_cast<signed char>(byte()) >= 0 ? 1 : -1;
            const bool compress = boolean();
            const bool stretch = boolean();
            timeline->setFrame(frame, time, values);
            timeline->setFlags(frame, bend, compress, stretch);
            curve(*timeline, frame, frames);
        }
        *duration = std::max(*duration, timeline->getDuration());
        out.push_back(std::move(timeline));
    }
    n = count("transform timelines", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        const int c = index(_data.getTransformConstraints().size(), "transform constraint");
        const int frames = keyCount(20);
        if (failed())
            return;
        auto timeline = std::make_unique<TransformConstraintTimeline>(c, frames);
        curveKeys(*timeline, frames, 4, 1.0f, duration);
        out.push_back(std::move(timeline));
    }
    n = count("path timelines", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        const int c = index(_data.getPathConstraints().size(), "path constraint");
        const int kinds = count("path timelines", 2);
        if (failed())
            return;
        // Which unit the keys have depends on the modes of the constraint itself, so it must have
        // been read before its timelines.
        const PathConstraintData& data = *_data.getPathConstraints()[static_cast<std::size_t>(c)];
        for (int k = 0; k < kinds && !failed(); ++k) {
            const unsigned char kind = byte();
            if (kind > 2 && !failed()) {
                fail("unknown path timeline kind " + std::to_string(kind));
                return;
            }
            const int frames = keyCount(8);
            if (failed())
                return;
            if (kind == 0) {
                auto timeline =
                    std::make_unique<PathConstraintTimeline>(TimelineKind::PathConstraintPosition, c, frames);
                // A Fixed position is a distance and takes the reading scale; a Percent one is a
                // fraction of the path and must not.
                curveKeys(*timeline, frames, 1, data.positionMode == PositionMode::Fixed ? _build.scale() : 1.0f,
                          duration);
                out.push_back(std::move(timeline));
            } else if (kind == 1) {
                auto timeline =
                    std::make_unique<PathConstraintTimeline>(TimelineKind::PathConstraintSpacing, c, frames);
                // Length and Fixed spacing are both distances, so everything but Percent is
                // scaled.
                curveKeys(*timeline, frames, 1, data.spacingMode != SpacingMode::Percent ? _build.scale() : 1.0f,
                          duration);
                out.push_back(std::move(timeline));
            } else {
                auto timeline = std::make_unique<PathConstraintTimeline>(TimelineKind::PathConstraintMix, c, frames);
                curveKeys(*timeline, frames, 2, 1.0f, duration);
                out.push_back(std::move(timeline));
            }
        }
    }
}

void Reader::deformTimelines(Timelines& out, float* duration)
{
    const int n = count("deform skins", 2);
    // Shared by all the timelines here to save allocations: read has the floats a key stores,
    // values the full set for the attachment.
    std::vector<float> read, values;
    for (int i = 0; i < n && !failed(); ++i) {
        const int skinIndex = index(_data.getSkins().size(), "deform skin");
        if (failed())
            return;
        const Skin& skin = *_data.getSkins()[static_cast<std::size_t>(skinIndex)];
        const int slotCount = count("deform slots", 2);
        for (int s = 0; s < slotCount && !failed(); ++s) {
            const int slotIndex = index(_data.getSlots().size(), "deform slot");
            const int m = count("deform timelines", 2);
            for (int k = 0; k < m && !failed(); ++k) {
                const std::string* name = stringRef();
                if (!name && !failed())
                    fail("deform keys without an attachment name");
                const int frames = keyCount(5);
                if (failed())
                    return;
                std::size_t length = 0;
                // Finds the attachment and gives in length how many floats a full key has. A null
                // result means the builder refused; the pointer is only borrowed by the timeline.
                const VertexAttachment* target =
                    _build.deformTarget(skin, slotIndex, *name, static_cast<std::size_t>(frames), &length);
                if (!target) {
                    fail(_build.why());
                    return;
                }
                auto timeline = std::make_unique<DeformTimeline>(slotIndex, target, static_cast<int>(length), frames);
                values.resize(length);
                float previous = 0.0f;
                for (int frame = 0; frame < frames && !failed(); ++frame) {
                    const float time = keyTime(&previous);
                    // Despite its name this is how many floats are stored, not where they end.
                    // With a length of 8, a count of 2 and an offset of 4, only elements 4 and 5
                    // are in the file; deformKey makes the full set from them.
                    const int end = count("deform values", 4, length);
                    int offset = 0;
                    read.resize(static_cast<std::size_t>(end));
                    // A count of zero has no offset after it, so reading one would consume the
                    // curve byte.
                    if (end > 0) {
                        offset = natural("deform offset");
                        for (float& v : read)
                            v = number();
                    }
                    if (failed())
                        return;
                    if (!_build.deformKey(target, offset, read.data(), read.size(), values.data())) {
                        fail(_build.why());
                        return;
                    }
                    timeline->setFrame(frame, time, values.data());
                    curve(*timeline, frame, frames);
                }
                *duration = std::max(*duration, timeline->getDuration());
                out.push_back(std::move(timeline));
            }
        }
    }
}

void Reader::drawOrderTimeline(Timelines& out, float* duration)
{
    const int frames = count("draw order keys", 5);
    // Most animations do not change the draw order, so zero keys is valid here and adds no
    // timeline, unlike keyCount().
    if (frames == 0 || failed())
        return;
    auto timeline = std::make_unique<DrawOrderTimeline>(frames);
    const std::size_t slotCount = _data.getSlots().size();
    std::vector<std::pair<int, int>> moves;
    float previous = 0.0f;
    for (int frame = 0; frame < frames && !failed(); ++frame) {
        const float time = keyTime(&previous);
        const int m = count("draw order offsets", 2, slotCount);
        moves.clear();
        for (int k = 0; k < m && !failed(); ++k) {
            const int slot = index(slotCount, "draw order slot");
            // May be negative: the five-byte form of a negative int.
            moves.emplace_back(slot, static_cast<int>(raw()));
        }
        // Made anew for each key, since it is moved into the timeline. The builder turns the list
        // of moved slots into a full order and may refuse it.
        std::vector<int> order;
        if (!failed() && !built(_build.drawOrder(moves, &order)))
            return;
        timeline->setFrame(frame, time, std::move(order));
    }
    *duration = std::max(*duration, timeline->getDuration());
    out.push_back(std::move(timeline));
}

void Reader::eventTimeline(Timelines& out, float* duration)
{
    const int frames = count("event keys", 7);
    if (frames == 0 || failed())
        return;
    auto timeline = std::make_unique<EventTimeline>();
    float previous = 0.0f;
    for (int frame = 0; frame < frames && !failed(); ++frame) {
        auto event = std::make_unique<spEvent>();
        event->time = keyTime(&previous);
        const int e = index(_data.getEvents().size(), "event");
        // After a failure e is 0, and there may be no event at all, so the method leaves before
        // looking it up.
        if (failed())
            return;
        const EventData& data = *_data.getEvents()[static_cast<std::size_t>(e)];
        event->data = &data;
        event->intValue = signedVarint();
        event->floatValue = number();
        // The flag says whether the key has its own text. Without it the event's text is copied,
        // so a key can also override it with an empty string.
        if (boolean())
            string(&event->stringValue);
        else
            event->stringValue = data.stringValue;
        // Both sources pass through the builder, as a long default text would otherwise be copied
        // for every key at no cost in input.
        if (!failed() && !built(_build.eventKeyText(event->stringValue)))
            return;
        // The event's values are the defaults. The pair that may replace them is in the stream
        // only if the event has audio, and must be read in that case to stay in step.
        event->volume = data.volume;
        event->balance = data.balance;
        if (_eventAudio[static_cast<std::size_t>(e)]) {
            event->volume = number();
            event->balance = number();
        }
        timeline->addEvent(std::move(event));
    }
    *duration = std::max(*duration, timeline->getDuration());
    out.push_back(std::move(timeline));
}

// Reads the groups in file order into one list. After a failure the remaining calls find no counts
// and add nothing, so one test before handing the list over is enough.
void Reader::animation()
{
    std::string name;
    string(&name);
    Timelines timelines;
    float duration = 0.0f;
    slotTimelines(timelines, &duration);
    boneTimelines(timelines, &duration);
    constraintTimelines(timelines, &duration);
    deformTimelines(timelines, &duration);
    drawOrderTimeline(timelines, &duration);
    eventTimeline(timelines, &duration);
    if (!failed())
        built(_build.addAnimation(name, std::move(timelines), duration));
}

} // namespace

// A guess from the first bytes only: true does not mean that the whole file can be read. Files of
// format 4 and later also count as binary, so they reach the reader and its version check.
bool SkeletonBinary::looksBinary(const unsigned char* bytes, std::size_t length)
{
    if (!bytes)
        return false;
    const unsigned char* end = bytes + length;
    if (!laterVersion(bytes, end).empty())
        return true;
    // Format 3: the hash and the version, each a length + 1 and its bytes.
    const unsigned char* p = bytes;
    std::string version;
    for (int field = 0; field < 2; ++field) {
        // A length byte of 0x80 or more would continue in a second byte; hashes and versions are
        // short, so that is refused. A JSON text starting with '{' reads as length 123, and then a
        // version would have to follow 122 bytes later.
        if (p >= end || *p >= 0x80)
            return false;
        const std::size_t n = *p++;
        if (n == 0 || n - 1 > static_cast<std::size_t>(end - p))
            return false;
        if (field == 1)
            version.assign(reinterpret_cast<const char*>(p), n - 1);
        p += n - 1;
    }
    return looksLikeVersion(version);
}

// The reading of the file is left to SkeletonBuilder::readFile, which gives the bytes to the same
// method that callers with bytes in memory use. _error is shared by both steps.
SkeletonData* SkeletonBinary::readSkeletonDataFile(const std::string& path)
{
    return SkeletonBuilder::readFile(
        path, &_error, [this](const char* bytes, std::size_t length, const std::string& source) {
            return readSkeletonData(reinterpret_cast<const unsigned char*>(bytes), length, source);
        });
}

SkeletonData* SkeletonBinary::readSkeletonData(const unsigned char* bytes, std::size_t length,
                                               const std::string& source)
{
    // The object can be used for several files, so the error of an earlier one must not remain.
    _error.clear();
    if (!bytes || length > kMaxFileBytes)
        return SkeletonBuilder::refuse(source, "its size is over " + std::to_string(kMaxFileBytes) + " bytes", &_error);
    // The scale is multiplied into positions, so zero would collapse them all to one point, and
    // NaN or infinity would spoil values that were checked as finite.
    if (!std::isfinite(_scale) || _scale == 0.0f)
        return SkeletonBuilder::refuse(source, "the reading scale is zero or not finite", &_error);
    // Owned here until the reading succeeds, so a refusal deletes whatever was filled in. The
    // builder and the reader only refer to it.
    std::unique_ptr<SkeletonData> data(new SkeletonData());
    SkeletonBuilder build(data.get(), _loader, _scale, length);
    Reader reader(bytes, length, build, _loader, *data);
    if (!reader.read())
        return SkeletonBuilder::refuse(source, reader.error(), &_error);
    // The caller owns the result and must delete it.
    return data.release();
}

} // namespace spine
