/*
 * Decodes a binary skeleton into the same tree of values that a parsed JSON skeleton gives, then
 * lets SkeletonJson build the SkeletonData, so one reader serves both forms. Decoder walks the
 * bytes once, front to back, and its calls must follow the order of the format. Bones, slots,
 * constraints, skins and events leave their names in tables, and later sections turn indexes into
 * names through them. The first failure is kept and moves the read position to the end, so callers
 * test failed() where a loop or a table lookup depends on it.
 */
#include "editor-support/spine/runtime/SkeletonBinary.h"

#include "base/Log.h"
#include "editor-support/spine/runtime/EngineHooks.h"
#include "editor-support/spine/runtime/SkeletonData.h"
#include "editor-support/spine/runtime/SkeletonJson.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace spine {

namespace {

using Value = rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

// The position of a name in these tables is the number the format stores, so their order is fixed:
// transform mode 1 is onlyTranslation. The strings are static, which lets the document refer to
// them without a copy.
const char* const kTransformModes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                       "noScaleOrReflection"};
const char* const kBlendModes[] = {"normal", "additive", "multiply", "screen"};
const char* const kPositionModes[] = {"fixed", "percent"};
const char* const kSpacingModes[] = {"length", "fixed", "percent"};
const char* const kRotateModes[] = {"tangent", "chain", "chainScale"};
const char* const kAttachmentKinds[] = {"region", "boundingbox", "mesh", "linkedmesh", "path", "point", "clipping"};

// Turns the binary form into the document the JSON form parses to. Every
// read past the end, out-of-range integer or index fails the whole decoding;
// after a failure reads give zeros, so loops end at once.
class Decoder {
public:
    // The bytes are borrowed, so they must outlive the decoder. The allocator must outlive the
    // decoded values too, since their text and arrays live in it.
    Decoder(const unsigned char* bytes, std::size_t length, Allocator& allocator)
        : _begin(bytes), _p(bytes), _end(bytes + length), _a(allocator)
    {
    }

    bool decode(Value* root);
    const std::string& error() const { return _error; }

private:
    bool failed() const { return !_error.empty(); }
    void fail(const std::string& why)
    {
        // Later failures can follow from the first, so the first message and its position stay.
        // The position is taken before _p moves. The text doubles as the failure flag that
        // failed() tests.
        if (_error.empty())
            _error = why + " (byte " + std::to_string(_p - _begin) + ")";
        // With nothing left to read, byte() and u32() give 0, and count() and index() give 0 as
        // well, so no loop runs on stale numbers.
        _p = _end;
    }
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
        if (remaining() < 4) {
            fail("the data ends early");
            return 0;
        }
        // Big-endian: the bytes 00 00 01 2C are 300.
        const std::uint32_t v = (std::uint32_t(_p[0]) << 24) | (std::uint32_t(_p[1]) << 16) |
                                (std::uint32_t(_p[2]) << 8) | std::uint32_t(_p[3]);
        _p += 4;
        return v;
    }
    float f32()
    {
        // The four bytes hold the float's bits; memcpy reinterprets them without breaking the
        // aliasing rules.
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // Seven bits a byte, low first, at most five bytes.
    std::uint32_t raw()
    {
        // A set top bit means that another byte follows. AC 02 gives 0x2C + (2 << 7) = 44 + 256 =
        // 300.
        std::uint32_t v = 0;
        for (int i = 0; i < 5; ++i) {
            const unsigned char b = byte();
            // Four bytes fill 28 bits, so the fifth may add four more; a higher bit, the
            // continuation bit among them, would not fit in 32.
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
        const std::uint32_t v = raw();
        if (v > static_cast<std::uint32_t>(INT_MAX)) {
            fail(std::string("a negative or huge ") + what);
            return 0;
        }
        return static_cast<int>(v);
    }
    // Zigzag: 0, -1, 1, -2, …
    int signedVarint()
    {
        // The lowest bit is the sign: 3 gives 1 ^ 0xFFFFFFFF, which is -2, and 4 gives 2 ^ 0,
        // which is 2. The work is done unsigned, so the negation cannot overflow.
        const std::uint32_t v = raw();
        return static_cast<int>((v >> 1) ^ (~(v & 1) + 1));
    }
    // A count of items of at least bytesEach bytes each, all of which must
    // still be in the input.
    int count(const char* what, std::size_t bytesEach = 1)
    {
        const int n = natural(what);
        // Divides rather than multiplies, so a huge count cannot overflow the test. With 100 bytes
        // left, 3 bones at 34 bytes are refused, since 100 / 34 is 2. This bounds the callers'
        // loops by the size of the input.
        if (!failed() && static_cast<std::size_t>(n) > remaining() / bytesEach) {
            fail(std::string("a count of ") + std::to_string(n) + " " + what + " past the end of the data");
            return 0;
        }
        return failed() ? 0 : n;
    }
    // Takes a zero-based index below limit. With an empty table any index fails, and the 0 then
    // returned is no valid position, so callers check failed() before they use it on a table that
    // may be empty.
    int index(std::size_t limit, const char* what)
    {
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
        // The stored length is one more than the text's: 0 means no string, 1 an empty one, and 6
        // five bytes. The last two return true.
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
    // An index into the string table, 0 for none.
    bool stringRef(std::string* out)
    {
        const int i = natural("string index");
        out->clear();
        if (i == 0 || failed())
            return false;
        if (static_cast<std::size_t>(i) > _strings.size()) {
            fail("the string index " + std::to_string(i) + " is not one of " + std::to_string(_strings.size()));
            return false;
        }
        *out = _strings[static_cast<std::size_t>(i) - 1];
        return true;
    }

    // Names are copied wherever an index names them, so a small input could
    // ask for a huge document: the document's values and text are bounded.
    void spend(std::size_t values, std::size_t textBytes = 0)
    {
        // text() and number() call this before they make the value, so the bound trips ahead of
        // the allocation it guards: 16,777,216 values and 67,108,864 bytes of text.
        _values += values;
        _textBytes += textBytes;
        if (_values > kMaxValues || _textBytes > kMaxTextBytes)
            fail("the skeleton would take more than " + std::to_string(kMaxValues) + " values or " +
                 std::to_string(kMaxTextBytes) + " bytes of names");
    }
    Value text(const std::string& s)
    {
        spend(1, s.size());
        return failed() ? Value("") : Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), _a);
    }
    Value number(float f)
    {
        spend(1);
        return Value(static_cast<double>(f));
    }
    // The key is referenced, not copied, so it has to be a literal or another static string;
    // putName copies its key and suits names read from the input. Both append without looking for
    // an equal key, so a caller that must refuse duplicates tests HasMember first.
    void put(Value& object, const char* key, Value value) { object.AddMember(rapidjson::StringRef(key), value, _a); }
    void putFloat(Value& object, const char* key) { put(object, key, number(f32())); }
    void putName(Value& object, const std::string& key, Value value) { object.AddMember(text(key), value, _a); }
    Value colour(std::uint32_t rgba, bool withAlpha)
    {
        // Eight hex digits and the terminator. Without alpha the top byte is dropped: 0x00FF8040
        // becomes ff8040.
        char hex[9];
        std::snprintf(hex, sizeof hex, withAlpha ? "%08x" : "%06x",
                      static_cast<unsigned>(withAlpha ? rgba : (rgba & 0xFFFFFFu)));
        return text(hex);
    }
    // The name at an index read next; empty once decoding failed.
    const std::string& nameAt(const std::vector<std::string>& table, const char* what)
    {
        // Static, because the function returns a reference. After a failure the table is not
        // touched, as it may be empty.
        static const std::string kNone;
        const int i = index(table.size(), what);
        return failed() ? kNone : table[static_cast<std::size_t>(i)];
    }
    // n must be the length of names. A failed index gives 0, which is a valid entry here.
    const char* choice(const char* const* names, std::size_t n, const char* what) { return names[index(n, what)]; }

    Value names(const std::vector<std::string>& table, const char* what);
    bool header(Value& root);
    void bones(Value& root);
    void slots(Value& root);
    void constraints(Value& root);
    Value skin(bool isDefault);
    Value skinAttachments(int slotCount);
    Value attachment(const std::string& key);
    Value vertices(int vertexCount);
    void events(Value& root);
    Value animation();
    void curve(Value& key, int frame, int frameCount);
    template <class Fn> Value keys(int frameCount, Fn fn);

    const unsigned char* _begin;
    const unsigned char* _p;
    const unsigned char* _end;
    Allocator& _a;
    std::string _error;
    // Set by header(): whether the optional editor fields are present. They must be read past even
    // where their values are dropped.
    bool _nonessential = false;
    // Names in file order, filled by the section that defines them and looked up by index in later
    // ones. They stop growing before the animations, so references from nameAt() stay valid there.
    std::vector<std::string> _strings, _bones, _slots, _ik, _transform, _path, _skins, _events;
    // Runs parallel to _events: whether the event has audio, which decides if its keys carry
    // volume and balance.
    std::vector<bool> _eventAudio;
    static constexpr std::size_t kMaxValues = 16u << 20;
    static constexpr std::size_t kMaxTextBytes = 64u << 20;
    std::size_t _values = 0;
    std::size_t _textBytes = 0;
};

// Reads the time that starts a key, then lets fn read the rest in file order. fn gets the frame
// number because curve() must know which key is the last.
template <class Fn> Value Decoder::keys(int frameCount, Fn fn)
{
    Value list(rapidjson::kArrayType);
    for (int frame = 0; frame < frameCount && !failed(); ++frame) {
        Value key(rapidjson::kObjectType);
        put(key, "time", number(f32()));
        fn(key, frame);
        list.PushBack(key, _a);
    }
    return list;
}

void Decoder::curve(Value& key, int frame, int frameCount)
{
    // The last key has no following key to ease to, so the file holds no curve for it: with 3
    // keys, curves follow keys 0 and 1. Reading one here would shift the rest of the input.
    if (frame >= frameCount - 1)
        return;
    // Kind 0 is linear and writes no member. Kind 2 carries four floats, the two Bezier control
    // points. A failed read also gives 0 and so passes through quietly.
    const unsigned char kind = byte();
    if (kind == 1) {
        put(key, "curve", Value("stepped"));
    } else if (kind == 2) {
        Value c(rapidjson::kArrayType);
        for (int i = 0; i < 4; ++i)
            c.PushBack(number(f32()), _a);
        put(key, "curve", std::move(c));
    } else if (kind != 0) {
        fail("unknown curve kind " + std::to_string(kind));
    }
}

Value Decoder::names(const std::vector<std::string>& table, const char* what)
{
    Value list(rapidjson::kArrayType);
    const int n = count(what);
    for (int i = 0; i < n && !failed(); ++i)
        list.PushBack(text(nameAt(table, what)), _a);
    return list;
}

bool Decoder::decode(Value* root)
{
    root->SetObject();
    // The order of the calls is the order of the sections. A name table must be full before a
    // section that indexes it: slots name bones, skins name slots, and animations name slots,
    // bones, constraints, skins and events.
    if (!header(*root))
        return false;
    const int strings = count("strings");
    for (int i = 0; i < strings && !failed(); ++i) {
        _strings.emplace_back();
        string(&_strings.back());
    }
    bones(*root);
    slots(*root);
    constraints(*root);
    Value skins(rapidjson::kArrayType);
    // The default skin comes first and without a name of its own; a null value says that the file
    // has none.
    Value defaultSkin = skin(true);
    if (!defaultSkin.IsNull())
        skins.PushBack(defaultSkin, _a);
    const int skinCount = count("skins");
    for (int i = 0; i < skinCount && !failed(); ++i)
        skins.PushBack(skin(false), _a);
    put(*root, "skins", std::move(skins));
    events(*root);
    Value animations(rapidjson::kObjectType);
    const int animationCount = count("animations");
    for (int i = 0; i < animationCount && !failed(); ++i) {
        std::string name;
        string(&name);
        Value a = animation();
        // The object would take a second member of the same name, so the test comes before adding.
        if (!failed() && animations.HasMember(name.c_str())) {
            fail("a second animation named '" + name + "'");
            break;
        }
        putName(animations, name, std::move(a));
    }
    put(*root, "animations", std::move(animations));
    // Left-over bytes can mean that some field was read at the wrong size, so they fail the
    // decoding although each read succeeded.
    if (!failed() && _p != _end)
        fail(std::to_string(remaining()) + " bytes after the end of the skeleton");
    return !failed();
}

bool Decoder::header(Value& root)
{
    Value skeleton(rapidjson::kObjectType);
    std::string hash, version;
    string(&hash);
    string(&version);
    put(skeleton, "hash", text(hash));
    put(skeleton, "spine", text(version));
    f32(); // x and y of the bounds
    f32();
    putFloat(skeleton, "width");
    putFloat(skeleton, "height");
    // This flag changes the layout of later sections: bones gain four bytes each, for example, so
    // it must be read before them.
    _nonessential = boolean();
    if (_nonessential) {
        f32(); // frames per second, images and audio folders
        std::string ignored;
        string(&ignored);
        string(&ignored);
    }
    put(root, "skeleton", std::move(skeleton));
    return !failed();
}

void Decoder::bones(Value& root)
{
    Value list(rapidjson::kArrayType);
    // The second argument is a lower bound on a bone's size: its eight floats alone take 32 bytes.
    const int n = count("bones", 34);
    for (int i = 0; i < n && !failed(); ++i) {
        Value bone(rapidjson::kObjectType);
        std::string name;
        string(&name);
        put(bone, "name", text(name));
        // The first bone is the root and has no parent index. A later bone can name the bones
        // before it but not itself, because its own name is added below, after the parent is read:
        // bone 2 may name 0 or 1. Parents therefore come before their children in the document.
        if (i > 0)
            put(bone, "parent", text(nameAt(_bones, "parent bone")));
        for (const char* key : {"rotation", "x", "y", "scaleX", "scaleY", "shearX", "shearY", "length"})
            putFloat(bone, key);
        put(bone, "transform", Value(rapidjson::StringRef(choice(kTransformModes, 5, "transform mode"))));
        put(bone, "skin", Value(boolean()));
        if (_nonessential)
            u32(); // the editor's colour
        _bones.push_back(name);
        list.PushBack(bone, _a);
    }
    put(root, "bones", std::move(list));
}

void Decoder::slots(Value& root)
{
    Value list(rapidjson::kArrayType);
    const int n = count("slots", 11);
    for (int i = 0; i < n && !failed(); ++i) {
        Value slot(rapidjson::kObjectType);
        std::string name, attachmentName;
        string(&name);
        put(slot, "name", text(name));
        put(slot, "bone", text(nameAt(_bones, "slot bone")));
        put(slot, "color", colour(u32(), true));
        // All bits set means that the slot has no dark colour, so black, 0x00000000, is still a
        // usable value.
        const std::uint32_t dark = u32();
        if (dark != 0xFFFFFFFFu)
            put(slot, "dark", colour(dark, false));
        if (stringRef(&attachmentName))
            put(slot, "attachment", text(attachmentName));
        put(slot, "blend", Value(rapidjson::StringRef(choice(kBlendModes, 4, "blend mode"))));
        _slots.push_back(name);
        list.PushBack(slot, _a);
    }
    put(root, "slots", std::move(list));
}

void Decoder::constraints(Value& root)
{
    // Reads the fields with which the three constraint kinds begin. The name goes into the given
    // table, so skins and animation keys can find it by index.
    auto head = [&](Value& c, std::vector<std::string>& table) {
        std::string name;
        string(&name);
        put(c, "name", text(name));
        put(c, "order", Value(natural("constraint order")));
        put(c, "skin", Value(boolean()));
        put(c, "bones", names(_bones, "constrained bone"));
        table.push_back(name);
    };
    Value ik(rapidjson::kArrayType);
    int n = count("ik constraints", 16);
    for (int i = 0; i < n && !failed(); ++i) {
        Value c(rapidjson::kObjectType);
        head(c, _ik);
        put(c, "target", text(nameAt(_bones, "target bone")));
        putFloat(c, "mix");
        putFloat(c, "softness");
        // The direction is a signed byte: 1 counts as positive, and FF, which is -1, as negative.
        put(c, "bendPositive", Value(static_cast<signed char>(byte()) >= 0));
        for (const char* key : {"compress", "stretch", "uniform"})
            put(c, key, Value(boolean()));
        ik.PushBack(c, _a);
    }
    put(root, "ik", std::move(ik));
    Value transform(rapidjson::kArrayType);
    n = count("transform constraints", 46);
    for (int i = 0; i < n && !failed(); ++i) {
        Value c(rapidjson::kObjectType);
        head(c, _transform);
        put(c, "target", text(nameAt(_bones, "target bone")));
        put(c, "local", Value(boolean()));
        put(c, "relative", Value(boolean()));
        for (const char* key :
             {"rotation", "x", "y", "scaleX", "scaleY", "shearY", "rotateMix", "translateMix", "scaleMix", "shearMix"})
            putFloat(c, key);
        transform.PushBack(c, _a);
    }
    put(root, "transform", std::move(transform));
    Value path(rapidjson::kArrayType);
    n = count("path constraints", 28);
    for (int i = 0; i < n && !failed(); ++i) {
        Value c(rapidjson::kObjectType);
        head(c, _path);
        put(c, "target", text(nameAt(_slots, "target slot")));
        put(c, "positionMode", Value(rapidjson::StringRef(choice(kPositionModes, 2, "position mode"))));
        put(c, "spacingMode", Value(rapidjson::StringRef(choice(kSpacingModes, 3, "spacing mode"))));
        put(c, "rotateMode", Value(rapidjson::StringRef(choice(kRotateModes, 3, "rotate mode"))));
        for (const char* key : {"rotation", "position", "spacing", "rotateMix", "translateMix"})
            putFloat(c, key);
        path.PushBack(c, _a);
    }
    put(root, "path", std::move(path));
}

Value Decoder::skin(bool isDefault)
{
    Value skin(rapidjson::kObjectType);
    std::string name = "default";
    int slotCount = 0;
    // The default skin starts at its slot count and has no lists of bones or constraints, while a
    // named skin has both before its slots.
    if (isDefault) {
        // An empty default skin is not written.
        slotCount = count("skin slots", 2);
        // A null value also means no entry in _skins, so the skin indexes of deform timelines then
        // count from the first named skin.
        if (slotCount == 0)
            return Value();
        put(skin, "name", text(name));
        put(skin, "attachments", skinAttachments(slotCount));
        _skins.push_back(name);
        return skin;
    }
    if (!stringRef(&name) && !failed())
        fail("a skin without a name");
    put(skin, "name", text(name));
    put(skin, "bones", names(_bones, "skin bone"));
    put(skin, "ik", names(_ik, "skin ik constraint"));
    put(skin, "transform", names(_transform, "skin transform constraint"));
    put(skin, "path", names(_path, "skin path constraint"));
    slotCount = count("skin slots", 2);
    put(skin, "attachments", skinAttachments(slotCount));
    _skins.push_back(name);
    return skin;
}

Value Decoder::skinAttachments(int slotCount)
{
    Value attachments(rapidjson::kObjectType);
    for (int i = 0; i < slotCount && !failed(); ++i) {
        // The slot's name is looked up below, after failed() has been tested: a bad index comes
        // back as 0, and _slots may be empty.
        const int slotIndex = index(_slots.size(), "skin slot");
        Value slot(rapidjson::kObjectType);
        const int n = count("attachments", 2);
        for (int k = 0; k < n && !failed(); ++k) {
            std::string key;
            if (!stringRef(&key) && !failed())
                fail("an attachment without a name");
            Value a = attachment(key);
            if (!failed() && slot.HasMember(key.c_str()))
                fail("a second attachment named '" + key + "'");
            if (!failed())
                putName(slot, key, std::move(a));
        }
        if (!failed() && attachments.HasMember(_slots[static_cast<std::size_t>(slotIndex)].c_str()))
            fail("a slot listed twice in a skin");
        if (!failed())
            putName(attachments, _slots[static_cast<std::size_t>(slotIndex)], std::move(slot));
    }
    return attachments;
}

Value Decoder::vertices(int vertexCount)
{
    Value list(rapidjson::kArrayType);
    if (!boolean()) {
        // Plain vertices are two floats, 8 bytes each. A caller that counted vertices at one byte
        // each has not yet shown that these fit.
        if (static_cast<std::size_t>(vertexCount) > remaining() / 8) {
            fail("vertices past the end of the data");
            return list;
        }
        for (int i = 0; i < vertexCount * 2; ++i)
            list.PushBack(number(f32()), _a);
        return list;
    }
    for (int v = 0; v < vertexCount && !failed(); ++v) {
        // A bone entry is at least 13 bytes: an index of one byte or more and three floats.
        const int bones = count("vertex bones", 13);
        // Pays for the count and the bone indexes; number() pays for the floats. A vertex with 2
        // bones adds 9 values to the flat list: 1 count, 2 indexes and 6 floats.
        spend(1 + static_cast<std::size_t>(bones));
        list.PushBack(Value(bones), _a);
        for (int b = 0; b < bones && !failed(); ++b) {
            list.PushBack(Value(index(_bones.size(), "vertex bone")), _a);
            for (int k = 0; k < 3; ++k)
                list.PushBack(number(f32()), _a);
        }
    }
    return list;
}

Value Decoder::attachment(const std::string& key)
{
    Value a(rapidjson::kObjectType);
    std::string name, path;
    if (stringRef(&name))
        put(a, "name", text(name));
    const unsigned char kind = byte();
    // A failed read gives kind 0, which would pass for a region.
    if (failed())
        return a;
    if (kind >= sizeof kAttachmentKinds / sizeof kAttachmentKinds[0]) {
        fail("attachment '" + key + "' of unknown kind " + std::to_string(kind));
        return a;
    }
    put(a, "type", Value(rapidjson::StringRef(kAttachmentKinds[kind])));
    auto vertexList = [&]() {
        // One byte a vertex is the least possible, a weighted vertex with no bones; vertices()
        // makes the stricter test for plain ones.
        const int vertexCount = count("vertices", 1);
        put(a, "vertexCount", Value(vertexCount));
        put(a, "vertices", vertices(vertexCount));
        return vertexCount;
    };
    switch (kind) {
    case 0: // region
        if (stringRef(&path))
            put(a, "path", text(path));
        for (const char* k : {"rotation", "x", "y", "scaleX", "scaleY", "width", "height"})
            putFloat(a, k);
        put(a, "color", colour(u32(), true));
        break;
    case 1: // bounding box
        vertexList();
        if (_nonessential)
            u32();
        break;
    case 2: { // mesh
        if (stringRef(&path))
            put(a, "path", text(path));
        put(a, "color", colour(u32(), true));
        const int vertexCount = count("mesh vertices", 8);
        Value uvs(rapidjson::kArrayType);
        for (int i = 0; i < vertexCount * 2 && !failed(); ++i)
            uvs.PushBack(number(f32()), _a);
        put(a, "uvs", std::move(uvs));
        Value triangles(rapidjson::kArrayType);
        const int indices = count("triangle indices", 2);
        for (int i = 0; i < indices && !failed(); ++i) {
            spend(1);
            // Two bytes, high one first: 01 2C is 300. Separate declarators are evaluated left to
            // right, so hi takes the first byte; two reads in one expression would have no fixed
            // order.
            const unsigned hi = byte(), lo = byte();
            triangles.PushBack(Value(static_cast<int>((hi << 8) | lo)), _a);
        }
        put(a, "triangles", std::move(triangles));
        put(a, "vertices", vertices(vertexCount));
        put(a, "hull", Value(natural("hull length")));
        // Edge entries take two bytes each and are read past. Width and height are present under
        // this flag alone.
        if (_nonessential) {
            const int edges = count("edges", 2);
            for (int i = 0; i < edges * 2 && !failed(); ++i)
                byte();
            putFloat(a, "width");
            putFloat(a, "height");
        }
        break;
    }
    case 3: { // linked mesh
        std::string skinName, parent;
        if (stringRef(&path))
            put(a, "path", text(path));
        put(a, "color", colour(u32(), true));
        if (stringRef(&skinName))
            put(a, "skin", text(skinName));
        if (!stringRef(&parent) && !failed())
            fail("linked mesh '" + key + "' without a parent");
        put(a, "parent", text(parent));
        put(a, "deform", Value(boolean()));
        if (_nonessential) {
            putFloat(a, "width");
            putFloat(a, "height");
        }
        break;
    }
    case 4: { // path
        put(a, "closed", Value(boolean()));
        put(a, "constantSpeed", Value(boolean()));
        const int vertexCount = vertexList();
        Value lengths(rapidjson::kArrayType);
        // One length for three vertices: 12 vertices are followed by 4 floats, or 16 bytes.
        if (static_cast<std::size_t>(vertexCount / 3) > remaining() / 4)
            fail("path lengths past the end of the data");
        for (int i = 0; i < vertexCount / 3 && !failed(); ++i)
            lengths.PushBack(number(f32()), _a);
        put(a, "lengths", std::move(lengths));
        if (_nonessential)
            u32();
        break;
    }
    case 5: // point
        for (const char* k : {"rotation", "x", "y"})
            putFloat(a, k);
        if (_nonessential)
            u32();
        break;
    default: // clipping
        put(a, "end", text(nameAt(_slots, "clipping end slot")));
        vertexList();
        if (_nonessential)
            u32();
        break;
    }
    return a;
}

void Decoder::events(Value& root)
{
    Value map(rapidjson::kObjectType);
    const int n = count("events", 7);
    for (int i = 0; i < n && !failed(); ++i) {
        std::string name, words, audio;
        if (!stringRef(&name) && !failed())
            fail("an event without a name");
        Value e(rapidjson::kObjectType);
        put(e, "int", Value(signedVarint()));
        putFloat(e, "float");
        if (string(&words))
            put(e, "string", text(words));
        // Volume and balance follow if an audio path is present, and an empty path counts as
        // present.
        const bool hasAudio = string(&audio);
        if (hasAudio) {
            f32(); // volume and balance
            f32();
        }
        // Both tests come before the tables grow, so a refused event leaves _events and
        // _eventAudio the same length.
        if (!failed() && map.HasMember(name.c_str()))
            fail("a second event named '" + name + "'");
        if (failed())
            break;
        putName(map, name, std::move(e));
        _events.push_back(name);
        _eventAudio.push_back(hasAudio);
    }
    put(root, "events", std::move(map));
}

Value Decoder::animation()
{
    // Sections follow one another in a fixed order, each led by its count, and an absent section
    // is a count of 0. Slots, bones and path constraints nest further: owner index, timeline
    // count, then kind, key count and keys for each timeline. Ik and transform constraints go
    // straight from the owner to its keys.
    Value anim(rapidjson::kObjectType);
    // Slot timelines.
    Value slots(rapidjson::kObjectType);
    int n = count("slot timelines", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        const std::string& slot = nameAt(_slots, "timeline slot");
        Value timelines(rapidjson::kObjectType);
        const int kinds = count("slot timelines", 2);
        for (int k = 0; k < kinds && !failed(); ++k) {
            const unsigned char kind = byte();
            if (kind > 2 && !failed()) {
                fail("unknown slot timeline kind " + std::to_string(kind));
                break;
            }
            // Five bytes is the smallest key, a time and a one-byte string index.
            const int frames = count("keys", 5);
            if (kind == 0) {
                put(timelines, "attachment", keys(frames, [&](Value& key, int) {
                        std::string name;
                        if (stringRef(&name))
                            put(key, "name", text(name));
                    }));
            } else if (kind == 1) {
                put(timelines, "color", keys(frames, [&](Value& key, int frame) {
                        put(key, "color", colour(u32(), true));
                        curve(key, frame, frames);
                    }));
            } else if (kind == 2) {
                put(timelines, "twoColor", keys(frames, [&](Value& key, int frame) {
                        put(key, "light", colour(u32(), true));
                        put(key, "dark", colour(u32(), false));
                        curve(key, frame, frames);
                    }));
            }
        }
        if (!failed() && slots.HasMember(slot.c_str()))
            fail("slot '" + slot + "' keyed twice");
        if (!failed())
            putName(slots, slot, std::move(timelines));
    }
    put(anim, "slots", std::move(slots));
    // Bone timelines.
    Value bones(rapidjson::kObjectType);
    n = count("bone timelines", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        const std::string& bone = nameAt(_bones, "timeline bone");
        Value timelines(rapidjson::kObjectType);
        const int kinds = count("bone timelines", 2);
        for (int k = 0; k < kinds && !failed(); ++k) {
            // The kind indexes this table, and the names become the keys of the JSON form.
            static const char* const kKinds[] = {"rotate", "translate", "scale", "shear"};
            const unsigned char kind = byte();
            if (kind > 3 && !failed()) {
                fail("unknown bone timeline kind " + std::to_string(kind));
                break;
            }
            // The smallest key is a rotation: four bytes of time and four of angle. The last one
            // lacks the curve byte.
            const int frames = count("keys", 8);
            Value list = keys(frames, [&](Value& key, int frame) {
                if (kind == 0) {
                    putFloat(key, "angle");
                } else {
                    putFloat(key, "x");
                    putFloat(key, "y");
                }
                curve(key, frame, frames);
            });
            if (!failed() && timelines.HasMember(kKinds[kind]))
                fail(std::string("bone '") + bone + "' keyed twice by " + kKinds[kind]);
            if (!failed())
                put(timelines, kKinds[kind], std::move(list));
        }
        if (!failed() && bones.HasMember(bone.c_str()))
            fail("bone '" + bone + "' keyed twice");
        if (!failed())
            putName(bones, bone, std::move(timelines));
    }
    put(anim, "bones", std::move(bones));
    // Inverse-kinematics timelines.
    Value ik(rapidjson::kObjectType);
    n = count("ik timelines", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        const std::string& name = nameAt(_ik, "ik constraint");
        // 16 includes the curve byte, which the last key lacks, so n keys take 16n - 1 bytes at
        // least. The sections still to come hold at least one count byte each, so the test does
        // not refuse a timeline that is complete.
        const int frames = count("keys", 16);
        Value list = keys(frames, [&](Value& key, int frame) {
            putFloat(key, "mix");
            putFloat(key, "softness");
            put(key, "bendPositive", Value(static_cast<signed char>(byte()) >= 0));
            put(key, "compress", Value(boolean()));
            put(key, "stretch", Value(boolean()));
            curve(key, frame, frames);
        });
        if (!failed() && ik.HasMember(name.c_str()))
            fail("ik constraint '" + name + "' keyed twice");
        if (!failed())
            putName(ik, name, std::move(list));
    }
    put(anim, "ik", std::move(ik));
    // Transform constraint timelines.
    Value transform(rapidjson::kObjectType);
    n = count("transform timelines", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        const std::string& name = nameAt(_transform, "transform constraint");
        const int frames = count("keys", 20);
        Value list = keys(frames, [&](Value& key, int frame) {
            for (const char* k : {"rotateMix", "translateMix", "scaleMix", "shearMix"})
                putFloat(key, k);
            curve(key, frame, frames);
        });
        if (!failed() && transform.HasMember(name.c_str()))
            fail("transform constraint '" + name + "' keyed twice");
        if (!failed())
            putName(transform, name, std::move(list));
    }
    put(anim, "transform", std::move(transform));
    // Path constraint timelines.
    Value path(rapidjson::kObjectType);
    n = count("path timelines", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        const std::string& name = nameAt(_path, "path constraint");
        Value timelines(rapidjson::kObjectType);
        const int kinds = count("path timelines", 2);
        for (int k = 0; k < kinds && !failed(); ++k) {
            static const char* const kKinds[] = {"position", "spacing", "mix"};
            const unsigned char kind = byte();
            if (kind > 2 && !failed()) {
                fail("unknown path timeline kind " + std::to_string(kind));
                break;
            }
            const int frames = count("keys", 8);
            Value list = keys(frames, [&](Value& key, int frame) {
                // Position and spacing keys hold one float named after the kind; mix keys hold
                // two.
                if (kind == 2) {
                    putFloat(key, "rotateMix");
                    putFloat(key, "translateMix");
                } else {
                    putFloat(key, kKinds[kind]);
                }
                curve(key, frame, frames);
            });
            if (!failed() && timelines.HasMember(kKinds[kind]))
                fail("path constraint '" + name + "' keyed twice by " + kKinds[kind]);
            if (!failed())
                put(timelines, kKinds[kind], std::move(list));
        }
        if (!failed() && path.HasMember(name.c_str()))
            fail("path constraint '" + name + "' keyed twice");
        if (!failed())
            putName(path, name, std::move(timelines));
    }
    put(anim, "path", std::move(path));
    // Deform timelines, by skin, slot and attachment.
    Value deform(rapidjson::kObjectType);
    n = count("deform skins", 2);
    for (int i = 0; i < n && !failed(); ++i) {
        // Skin and slot are indexes into name tables, while the attachment is named by a string,
        // as attachments have no table of their own.
        const std::string& skin = nameAt(_skins, "deform skin");
        Value slots_(rapidjson::kObjectType);
        const int slotCount = count("deform slots", 2);
        for (int s = 0; s < slotCount && !failed(); ++s) {
            const std::string& slot = nameAt(_slots, "deform slot");
            Value attachments(rapidjson::kObjectType);
            const int m = count("deform timelines", 2);
            for (int k = 0; k < m && !failed(); ++k) {
                std::string attachmentName;
                if (!stringRef(&attachmentName) && !failed())
                    fail("deform keys without an attachment name");
                const int frames = count("keys", 5);
                Value list = keys(frames, [&](Value& key, int frame) {
                    const int end = count("deform values", 4);
                    // A key with no values is a bare time and has no offset; reading one would
                    // take the next field's bytes.
                    if (end > 0) {
                        put(key, "offset", Value(natural("deform offset")));
                        // Tested again because the offset took bytes after count() had made its
                        // test.
                        if (static_cast<std::size_t>(end) > remaining() / 4)
                            fail("deform values past the end of the data");
                        Value values(rapidjson::kArrayType);
                        for (int v = 0; v < end && !failed(); ++v)
                            values.PushBack(number(f32()), _a);
                        put(key, "vertices", std::move(values));
                    }
                    curve(key, frame, frames);
                });
                if (!failed() && attachments.HasMember(attachmentName.c_str()))
                    fail("attachment '" + attachmentName + "' deformed twice");
                if (!failed())
                    putName(attachments, attachmentName, std::move(list));
            }
            if (!failed() && slots_.HasMember(slot.c_str()))
                fail("slot '" + slot + "' deformed twice");
            if (!failed())
                putName(slots_, slot, std::move(attachments));
        }
        if (!failed() && deform.HasMember(skin.c_str()))
            fail("skin '" + skin + "' deformed twice");
        if (!failed())
            putName(deform, skin, std::move(slots_));
    }
    put(anim, "deform", std::move(deform));
    // Draw order.
    const int orders = count("draw order keys", 5);
    // An animation without draw order keys gets no member at all, unlike the sections above, which
    // leave an empty object.
    if (orders > 0) {
        Value list = keys(orders, [&](Value& key, int) {
            Value offsets(rapidjson::kArrayType);
            const int m = count("draw order offsets", 2);
            for (int k = 0; k < m && !failed(); ++k) {
                // The offset is plain two's complement, not zigzag: FF FF FF FF 0F is 0xFFFFFFFF,
                // or -1. natural() would refuse it.
                Value o(rapidjson::kObjectType);
                put(o, "slot", text(nameAt(_slots, "draw order slot")));
                // May be negative: the five-byte form of a negative int.
                put(o, "offset", Value(static_cast<int>(raw())));
                offsets.PushBack(o, _a);
            }
            put(key, "offsets", std::move(offsets));
        });
        put(anim, "drawOrder", std::move(list));
    }
    // Events.
    const int eventKeys = count("event keys", 7);
    if (eventKeys > 0) {
        Value list = keys(eventKeys, [&](Value& key, int) {
            const int e = index(_events.size(), "event");
            // Without events the table is empty, so e must not be used after a failure.
            if (failed())
                return;
            put(key, "name", text(_events[static_cast<std::size_t>(e)]));
            put(key, "int", Value(signedVarint()));
            putFloat(key, "float");
            if (boolean()) {
                std::string s;
                string(&s);
                put(key, "string", text(s));
            }
            // The key has volume and balance if its event has audio; leaving them unread would put
            // later keys out of step.
            if (!failed() && _eventAudio[static_cast<std::size_t>(e)]) {
                f32(); // volume and balance
                f32();
            }
        });
        put(anim, "events", std::move(list));
    }
    return anim;
}

} // namespace

SkeletonData* SkeletonBinary::readSkeletonDataFile(const std::string& path)
{
    int length = 0;
    // The buffer is owned here and released with free after decoding, whether or not that
    // succeeded. Decoded text is copied, so the document does not point into it.
    char* bytes = readSkeletalFile(path.c_str(), &length);
    if (!bytes) {
        _error = "the file cannot be read";
        e2d::log("Skeleton file '%s' refused: %s", path.c_str(), _error.c_str());
        return nullptr;
    }
    SkeletonData* data = readSkeletonData(reinterpret_cast<const unsigned char*>(bytes),
                                          static_cast<std::size_t>(length), "file '" + path + "'");
    std::free(bytes);
    return data;
}

SkeletonData* SkeletonBinary::readSkeletonData(const unsigned char* bytes, std::size_t length,
                                               const std::string& source)
{
    _error.clear();
    if (!bytes || length > kMaxFileBytes) {
        _error = "its size is over " + std::to_string(kMaxFileBytes) + " bytes";
        e2d::log("Skeleton %s refused: %s", source.c_str(), _error.c_str());
        return nullptr;
    }
    // The document lends its allocator and holds no tree itself. Locals are destroyed in reverse
    // order, so being declared first it outlives both decoder and root.
    rapidjson::Document document;
    Decoder decoder(bytes, length, document.GetAllocator());
    Value root;
    if (!decoder.decode(&root)) {
        _error = decoder.error();
        e2d::log("Skeleton %s refused: %s", source.c_str(), _error.c_str());
        return nullptr;
    }
    // Decoder writes positions and lengths as stored; the scale and the loader are handed to the
    // JSON reader instead.
    SkeletonJson json(_loader);
    json.setScale(_scale);
    SkeletonData* data = json.readSkeletonDocument(root, source);
    // The JSON reader can still refuse a tree that decoded well, and its message is then passed
    // on.
    if (!data)
        _error = json.getError();
    return data;
}

} // namespace spine
