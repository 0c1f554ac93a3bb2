/*
 * Turns a skeleton's JSON text into the binary form the reader under test takes, so that tests can
 * keep their skeletons as readable JSON. skeletonBinary parses the text and hands the tree to a
 * Writer, which walks it in the order of the format and appends bytes to one buffer. Names become
 * indices into tables filled as things are written, so whatever is referred to has to be written
 * first. Shared strings are collected on the way and their table stands near the front, which is
 * why the header is produced last and the pieces are joined at the end.
 */
#include "editor-support/spine/SkeletonBinaryWriter.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

namespace e2d::test::skeletons {

namespace {

using Value = rapidjson::Value;

// Thrown when a name isn't in the list or table it should be in. skeletonBinary catches it and
// returns an empty string, so callers see no exception.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Good for one skeleton: the tables, the string references and the extras flag build up during
// write() and are never reset.
class Writer {
public:
    std::string write(const Value& root);

private:
    // Output.
    void byte(int b) { _out.push_back(static_cast<char>(b)); }
    void boolean(bool b) { byte(b ? 1 : 0); }
    // Highest byte first, so the colour ff8040c0 is stored as FF 80 40 C0, in the order it is
    // spelled.
    void u32(std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            byte(static_cast<int>((v >> shift) & 0xFF));
    }
    // Stores the float's exact bits, so converting to binary adds no rounding beyond the cast from
    // the JSON double.
    void f32(float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        u32(bits);
    }
    // Seven bits to a byte, lowest first, with the high bit meaning that more follow: 300 becomes
    // AC 02. Values with the top bit set take the full five bytes.
    void varint(std::uint32_t v)
    {
        while (v >= 0x80) {
            byte(static_cast<int>((v & 0x7F) | 0x80));
            v >>= 7;
        }
        byte(static_cast<int>(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 3 becomes 6
    // and -7 becomes 13, each a single byte. The right shift yields 0 or all ones, and the latter
    // flips the doubled value.
    void zigzag(int v) { varint((static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31)); }
    // Writes a string in place. The length is stored plus one, so a null pointer (0) and an empty
    // string (1) remain distinct.
    void string(const std::string* s)
    {
        if (!s) {
            varint(0);
            return;
        }
        varint(static_cast<std::uint32_t>(s->size() + 1));
        _out += *s;
    }
    // Writes a string as its place in the shared table, adding it on first use and reusing the
    // number afterwards. The size is taken after the push, so numbering starts at 1 and 0 is left
    // for null. The table isn't complete until the last ref() has run.
    void ref(const std::string* s)
    {
        if (!s) {
            varint(0);
            return;
        }
        auto it = _refs.find(*s);
        if (it == _refs.end()) {
            _strings.push_back(*s);
            it = _refs.emplace(*s, static_cast<int>(_strings.size())).first;
        }
        varint(static_cast<std::uint32_t>(it->second));
    }

    // Input.
    static const Value* find(const Value& o, const char* key)
    {
        // FindMember may be called on objects alone, so anything else is treated as lacking the
        // key.
        if (!o.IsObject())
            return nullptr;
        auto it = o.FindMember(key);
        return it == o.MemberEnd() ? nullptr : &it->value;
    }
    // Falls back when the key is missing or isn't a number. Integers are accepted as well, since
    // GetDouble converts them.
    static float num(const Value& o, const char* key, float fallback)
    {
        const Value* v = find(o, key);
        return v && v->IsNumber() ? static_cast<float>(v->GetDouble()) : fallback;
    }
    static bool flag(const Value& o, const char* key, bool fallback)
    {
        const Value* v = find(o, key);
        return v && v->IsBool() ? v->GetBool() : fallback;
    }
    // Returns false and leaves *out alone when the key is missing or isn't a string, JSON null
    // included. Callers use the result to write "none" where an empty string would mean something
    // else.
    static bool text(const Value& o, const char* key, std::string* out)
    {
        const Value* v = find(o, key);
        if (!v || !v->IsString())
            return false;
        out->assign(v->GetString(), v->GetStringLength());
        return true;
    }
    static std::string textOr(const Value& o, const char* key, const std::string& fallback)
    {
        std::string s;
        return text(o, key, &s) ? s : fallback;
    }
    // Reads hexadecimal digits into one number. Six digits lack an alpha, so they are moved up and
    // given full alpha: "102030" becomes 102030FF. Callers that want a dark colour shift the
    // result right by 8 to drop that alpha again.
    static std::uint32_t colour(const Value& o, const char* key, const char* fallback)
    {
        const std::string s = textOr(o, key, fallback);
        std::uint32_t v = static_cast<std::uint32_t>(std::strtoul(s.c_str(), nullptr, 16));
        return s.size() == 6 ? (v << 8) | 0xFF : v;
    }
    // The position in the list is the code written to the file, so the order of names at each call
    // is part of the format. With the transform modes, "noScale" gives 3.
    static int pick(const std::string& name, std::initializer_list<const char*> names)
    {
        int i = 0;
        for (const char* n : names) {
            if (name == n)
                return i;
            ++i;
        }
        throw Bad("unknown name " + name);
    }
    // Gives the zero-based place of a name in a table. Since tables hold just what has been
    // written so far, a reference to something later throws Bad like an unknown name does.
    static int indexOf(const std::vector<std::string>& table, const std::string& name)
    {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i] == name)
                return static_cast<int>(i);
        throw Bad("unknown name " + name);
    }
    // A missing list is written as a count of 0, the same as an empty one.
    void nameList(const Value* list, const std::vector<std::string>& table)
    {
        if (!list || !list->IsArray()) {
            varint(0);
            return;
        }
        varint(list->Size());
        for (const Value& n : list->GetArray())
            varint(static_cast<std::uint32_t>(indexOf(table, n.GetString())));
    }
    // Writes 0 for linear, 1 for stepped, or 2 and four control values. JSON gives those four
    // either as an array or as a number with "c2", "c3" and "c4" beside it, where the omitted ones
    // become 0, 1 and 1. A curve of 0.3 on its own is thus stored as 2, 0.3, 0, 1, 1.
    void curve(const Value& key)
    {
        const Value* c = find(key, "curve");
        if (!c) {
            byte(0);
        } else if (c->IsString()) {
            byte(std::string(c->GetString()) == "stepped" ? 1 : 0);
        } else if (c->IsArray()) {
            byte(2);
            for (const Value& v : c->GetArray())
                f32(static_cast<float>(v.GetDouble()));
        } else {
            byte(2);
            f32(static_cast<float>(c->GetDouble()));
            f32(num(key, "c2", 0));
            f32(num(key, "c3", 1));
            f32(num(key, "c4", 1));
        }
    }
    // Keys: time, the values, and a curve for all but the last.
    template <class Fn> void keys(const Value& list, bool curves, Fn values)
    {
        varint(list.Size());
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            const Value& key = list[i];
            f32(num(key, "time", 0));
            values(key);
            // A curve describes the way to the next key, so three keys have two curves. Comparing
            // i + 1 with the size avoids subtracting from an unsigned size. The callback has to
            // write the same layout for each key, because nothing marks where a key ends.
            if (curves && i + 1 < list.Size())
                curve(key);
        }
    }
    // Tells the two layouts apart by length alone: plain vertices take exactly two numbers each,
    // while a weighted vertex with one bone already takes five. Four vertices with 24 numbers are
    // therefore weighted. The count has to be written by the caller beforehand, and "vertices" has
    // to be present.
    void vertices(const Value& a, int vertexCount)
    {
        const Value& v = *find(a, "vertices");
        const bool weighted = static_cast<int>(v.Size()) != vertexCount * 2;
        boolean(weighted);
        if (!weighted) {
            for (const Value& f : v.GetArray())
                f32(static_cast<float>(f.GetDouble()));
            return;
        }
        // The loop header has no step because the body moves i past each variable-length vertex: a
        // bone count, then an index, x, y and weight for each bone. Counts and indices go out as
        // varints and the other three as floats.
        for (rapidjson::SizeType i = 0; i < v.Size();) {
            const int bones = v[i++].GetInt();
            varint(static_cast<std::uint32_t>(bones));
            for (int b = 0; b < bones; ++b) {
                varint(static_cast<std::uint32_t>(v[i++].GetInt()));
                for (int k = 0; k < 3; ++k)
                    f32(static_cast<float>(v[i++].GetDouble()));
            }
        }
    }
    void attachment(const std::string& key, const Value& a);
    void skinAttachments(const Value& slots);
    void animation(const Value& a);

    // The section being built. write() swaps it out twice, so at any moment it holds one part
    // rather than the whole file.
    std::string _out;
    // The shared strings in the order of their numbers. _refs maps each one back to its number,
    // and the two have to grow together.
    std::vector<std::string> _strings;
    std::map<std::string, int> _refs;
    // Names in the order they were written. The position is the index that later sections store,
    // so a name has to be added exactly when its entry is written.
    std::vector<std::string> _bones, _slots, _ik, _transform, _path, _skins, _events;
    // The editor's extras are written when the skeleton states "fps".
    bool _nonessential = false;
    // Runs parallel to _events. Event keys consult it because volume and balance are stored for
    // events with audio and left out for the rest.
    std::vector<bool> _eventAudio;
    // The presence of this colour depends on the header flag alone, so it has to be left out
    // entirely when the flag is off; a placeholder would shift everything after it.
    void extraColour(const Value& a)
    {
        if (_nonessential)
            u32(colour(a, "color", "ffffffff"));
    }
};

// Writes the name, the kind and then the fields of that kind. Fields carry no labels, so their
// order here is the format, and a value absent from the JSON is still written as its default.
void Writer::attachment(const std::string& key, const Value& a)
{
    std::string name, path;
    // A name equal to the key adds nothing, so it is written as none.
    const bool named = text(a, "name", &name) && name != key;
    ref(named ? &name : nullptr);
    const std::string type = textOr(a, "type", "region");
    const bool hasPath = text(a, "path", &path);
    // The order of this list gives the numbers used in the switch below, and the two have to
    // change together. An unknown type throws before its kind byte is written.
    const int kind = pick(type, {"region", "boundingbox", "mesh", "linkedmesh", "path", "point", "clipping"});
    byte(kind);
    switch (kind) {
    case 0:
        ref(hasPath ? &path : nullptr);
        f32(num(a, "rotation", 0));
        f32(num(a, "x", 0));
        f32(num(a, "y", 0));
        f32(num(a, "scaleX", 1));
        f32(num(a, "scaleY", 1));
        f32(num(a, "width", 32));
        f32(num(a, "height", 32));
        u32(colour(a, "color", "ffffffff"));
        break;
    case 1: {
        const int n = static_cast<int>(num(a, "vertexCount", 0));
        varint(static_cast<std::uint32_t>(n));
        vertices(a, n);
        extraColour(a);
        break;
    }
    case 2: {
        ref(hasPath ? &path : nullptr);
        u32(colour(a, "color", "ffffffff"));
        // Meshes state no vertex count, so it comes from the uvs, two for each vertex: 8 numbers
        // make 4 vertices. The same count decides whether the vertices are weighted.
        const Value& uvs = *find(a, "uvs");
        const int n = static_cast<int>(uvs.Size() / 2);
        varint(static_cast<std::uint32_t>(n));
        for (const Value& f : uvs.GetArray())
            f32(static_cast<float>(f.GetDouble()));
        const Value& triangles = *find(a, "triangles");
        // This counts indices, not triangles, so two triangles write 6. Each index takes two
        // bytes, high byte first.
        varint(triangles.Size());
        for (const Value& t : triangles.GetArray()) {
            byte((t.GetInt() >> 8) & 0xFF);
            byte(t.GetInt() & 0xFF);
        }
        vertices(a, n);
        varint(static_cast<std::uint32_t>(num(a, "hull", 0)));
        if (_nonessential) {
            // With extras on, a mesh without edges still writes a count of 0, because the size
            // that follows has to sit at a predictable place.
            const Value* edges = find(a, "edges");
            varint(edges ? edges->Size() : 0);
            if (edges)
                for (const Value& e : edges->GetArray()) {
                    byte((e.GetInt() >> 8) & 0xFF);
                    byte(e.GetInt() & 0xFF);
                }
            f32(num(a, "width", 0));
            f32(num(a, "height", 0));
        }
        break;
    }
    case 3: {
        std::string skin, parent;
        ref(hasPath ? &path : nullptr);
        u32(colour(a, "color", "ffffffff"));
        // A linked mesh that names no skin is written with reference 0, whereas the parent always
        // gets a real reference.
        const bool hasSkin = text(a, "skin", &skin);
        ref(hasSkin ? &skin : nullptr);
        text(a, "parent", &parent);
        ref(&parent);
        boolean(flag(a, "deform", true));
        if (_nonessential) {
            f32(num(a, "width", 0));
            f32(num(a, "height", 0));
        }
        break;
    }
    case 4: {
        boolean(flag(a, "closed", false));
        boolean(flag(a, "constantSpeed", true));
        const int n = static_cast<int>(num(a, "vertexCount", 0));
        varint(static_cast<std::uint32_t>(n));
        vertices(a, n);
        // The lengths go out without a count, so a reader has to work it out from the vertices.
        // The test path has 6 vertices and 2 lengths, one for every three.
        const Value& lengths = *find(a, "lengths");
        for (const Value& f : lengths.GetArray())
            f32(static_cast<float>(f.GetDouble()));
        extraColour(a);
        break;
    }
    case 5:
        f32(num(a, "rotation", 0));
        f32(num(a, "x", 0));
        f32(num(a, "y", 0));
        extraColour(a);
        break;
    default: {
        // The end slot is stored as an index, which works because all slots are written before any
        // skin. A name that matches no slot throws.
        varint(static_cast<std::uint32_t>(indexOf(_slots, textOr(a, "end", ""))));
        const int n = static_cast<int>(num(a, "vertexCount", 0));
        varint(static_cast<std::uint32_t>(n));
        vertices(a, n);
        extraColour(a);
        break;
    }
    }
}

// Writes the slots of one skin, each as its index, a count and its attachments. The key goes in as
// a shared string ahead of the attachment, which is what lets attachment() leave out a name that
// repeats it.
void Writer::skinAttachments(const Value& slots)
{
    varint(slots.MemberCount());
    for (auto slot = slots.MemberBegin(); slot != slots.MemberEnd(); ++slot) {
        varint(static_cast<std::uint32_t>(indexOf(_slots, slot->name.GetString())));
        varint(slot->value.MemberCount());
        for (auto a = slot->value.MemberBegin(); a != slot->value.MemberEnd(); ++a) {
            const std::string key = a->name.GetString();
            ref(&key);
            attachment(key, a->value);
        }
    }
}

// Timeline groups go out in a fixed order, whatever their order in the JSON: slots, bones, ik,
// transform, path, deform, draw order, events. A missing group still writes a count of 0. All the
// name tables have to be complete by now, since every group refers to its targets by index.
void Writer::animation(const Value& anim)
{
    static const Value kEmpty(rapidjson::kObjectType);
    const Value* slots = find(anim, "slots");
    if (!slots)
        slots = &kEmpty;
    varint(slots->MemberCount());
    for (auto s = slots->MemberBegin(); s != slots->MemberEnd(); ++s) {
        varint(static_cast<std::uint32_t>(indexOf(_slots, s->name.GetString())));
        varint(s->value.MemberCount());
        for (auto t = s->value.MemberBegin(); t != s->value.MemberEnd(); ++t) {
            const std::string kind = t->name.GetString();
            const int k = pick(kind, {"attachment", "color", "twoColor"});
            byte(k);
            // Attachment keys switch at once and have no curve; both colour kinds do.
            keys(t->value, k != 0, [&](const Value& key) {
                if (k == 0) {
                    std::string name;
                    // A null or missing name becomes reference 0, which is how a key hides the
                    // slot's attachment.
                    const bool has = text(key, "name", &name);
                    ref(has ? &name : nullptr);
                } else if (k == 1) {
                    u32(colour(key, "color", "ffffffff"));
                } else {
                    u32(colour(key, "light", "ffffffff"));
                    // The dark colour has no alpha, so "00ff00" is read as 00FF00FF and stored as
                    // 0000FF00.
                    u32(colour(key, "dark", "000000") >> 8);
                }
            });
        }
    }
    const Value* bones = find(anim, "bones");
    if (!bones)
        bones = &kEmpty;
    varint(bones->MemberCount());
    for (auto b = bones->MemberBegin(); b != bones->MemberEnd(); ++b) {
        varint(static_cast<std::uint32_t>(indexOf(_bones, b->name.GetString())));
        varint(b->value.MemberCount());
        for (auto t = b->value.MemberBegin(); t != b->value.MemberEnd(); ++t) {
            const int k = pick(t->name.GetString(), {"rotate", "translate", "scale", "shear"});
            byte(k);
            keys(t->value, true, [&](const Value& key) {
                if (k == 0) {
                    f32(num(key, "angle", 0));
                } else {
                    // An omitted scale has to mean 1, since 0 would collapse the bone; for
                    // translate and shear the neutral value is 0.
                    const float fallback = k == 2 ? 1.0f : 0.0f;
                    f32(num(key, "x", fallback));
                    f32(num(key, "y", fallback));
                }
            });
        }
    }
    const Value* ik = find(anim, "ik");
    if (!ik)
        ik = &kEmpty;
    varint(ik->MemberCount());
    for (auto c = ik->MemberBegin(); c != ik->MemberEnd(); ++c) {
        varint(static_cast<std::uint32_t>(indexOf(_ik, c->name.GetString())));
        keys(c->value, true, [&](const Value& key) {
            f32(num(key, "mix", 1));
            f32(num(key, "softness", 0));
            // The bend direction is a signed byte, where FF reads as -1.
            byte(flag(key, "bendPositive", true) ? 1 : 0xFF);
            boolean(flag(key, "compress", false));
            boolean(flag(key, "stretch", false));
        });
    }
    const Value* transform = find(anim, "transform");
    if (!transform)
        transform = &kEmpty;
    varint(transform->MemberCount());
    for (auto c = transform->MemberBegin(); c != transform->MemberEnd(); ++c) {
        varint(static_cast<std::uint32_t>(indexOf(_transform, c->name.GetString())));
        keys(c->value, true, [&](const Value& key) {
            for (const char* k : {"rotateMix", "translateMix", "scaleMix", "shearMix"})
                f32(num(key, k, 1));
        });
    }
    const Value* path = find(anim, "path");
    if (!path)
        path = &kEmpty;
    varint(path->MemberCount());
    for (auto c = path->MemberBegin(); c != path->MemberEnd(); ++c) {
        varint(static_cast<std::uint32_t>(indexOf(_path, c->name.GetString())));
        varint(c->value.MemberCount());
        for (auto t = c->value.MemberBegin(); t != c->value.MemberEnd(); ++t) {
            const int k = pick(t->name.GetString(), {"position", "spacing", "mix"});
            byte(k);
            keys(t->value, true, [&](const Value& key) {
                if (k == 0) {
                    f32(num(key, "position", 0));
                } else if (k == 1) {
                    f32(num(key, "spacing", 0));
                } else {
                    f32(num(key, "rotateMix", 1));
                    f32(num(key, "translateMix", 1));
                }
            });
        }
    }
    const Value* deform = find(anim, "deform");
    if (!deform)
        deform = &kEmpty;
    varint(deform->MemberCount());
    for (auto skin = deform->MemberBegin(); skin != deform->MemberEnd(); ++skin) {
        // Skins are numbered in the order write() stored them, with the default one, if there is
        // any, at 0 wherever it stood in the JSON.
        varint(static_cast<std::uint32_t>(indexOf(_skins, skin->name.GetString())));
        varint(skin->value.MemberCount());
        for (auto slot = skin->value.MemberBegin(); slot != skin->value.MemberEnd(); ++slot) {
            varint(static_cast<std::uint32_t>(indexOf(_slots, slot->name.GetString())));
            varint(slot->value.MemberCount());
            for (auto a = slot->value.MemberBegin(); a != slot->value.MemberEnd(); ++a) {
                const std::string name = a->name.GetString();
                ref(&name);
                keys(a->value, true, [&](const Value& key) {
                    const Value* v = find(key, "vertices");
                    // A key without vertices is written as a bare 0, with no offset after it. The
                    // return leaves just this callback, so keys() still adds the curve. In the
                    // test mesh the first key is a time, 0 and a curve, while the last is a time,
                    // 4, offset 2 and four floats.
                    if (!v || v->Empty()) {
                        varint(0);
                        return;
                    }
                    varint(v->Size());
                    varint(static_cast<std::uint32_t>(num(key, "offset", 0)));
                    for (const Value& f : v->GetArray())
                        f32(static_cast<float>(f.GetDouble()));
                });
            }
        }
    }
    const Value* drawOrder = find(anim, "drawOrder");
    // Both spellings of the key are accepted.
    if (!drawOrder)
        drawOrder = find(anim, "draworder");
    if (!drawOrder) {
        varint(0);
    } else {
        keys(*drawOrder, false, [&](const Value& key) {
            const Value* offsets = find(key, "offsets");
            if (!offsets) {
                varint(0);
                return;
            }
            varint(offsets->Size());
            for (const Value& o : offsets->GetArray()) {
                varint(static_cast<std::uint32_t>(indexOf(_slots, textOr(o, "slot", ""))));
                // Offsets can be negative but aren't zigzagged: -5 becomes FFFFFFFB and takes five
                // bytes. The step through int is needed because converting a negative float
                // straight to an unsigned type is undefined.
                varint(static_cast<std::uint32_t>(static_cast<int>(num(o, "offset", 0))));
            }
        });
    }
    const Value* events = find(anim, "events");
    if (!events) {
        varint(0);
    } else {
        keys(*events, false, [&](const Value& key) {
            const int e = indexOf(_events, textOr(key, "name", ""));
            varint(static_cast<std::uint32_t>(e));
            zigzag(static_cast<int>(num(key, "int", 0)));
            f32(num(key, "float", 0));
            std::string s;
            const bool has = text(key, "string", &s);
            boolean(has);
            if (has)
                string(&s);
            // The event key doesn't say whether these two floats follow, so the test has to match
            // what was written with the event itself.
            if (_eventAudio[static_cast<std::size_t>(e)]) {
                f32(num(key, "volume", 1));
                f32(num(key, "balance", 0));
            }
        });
    }
}

// Sections are written so that names exist before they are used: bones, slots, constraints, skins,
// events, animations. The header and string table come last in time but first in the result. The
// JSON tree has to stay alive throughout, since skins are handled through pointers into it.
std::string Writer::write(const Value& root)
{
    static const Value kEmptyObject(rapidjson::kObjectType);
    static const Value kEmptyArray(rapidjson::kArrayType);
    // A missing list gives a shared empty array, so sections can write its size and loop over it
    // without a separate check.
    auto list = [&](const char* key) -> const Value& {
        const Value* v = find(root, key);
        return v && v->IsArray() ? *v : kEmptyArray;
    };
    const Value* skeleton = find(root, "skeleton");
    if (!skeleton)
        skeleton = &kEmptyObject;
    const std::string hash = textOr(*skeleton, "hash", ""), version = textOr(*skeleton, "spine", "3.8.99");
    // Has to be settled before the first bone, because bones and attachments both add fields
    // according to it.
    _nonessential = find(*skeleton, "fps") != nullptr;
    // The body, then the header and string table in front of it.
    for (const Value& b : list("bones").GetArray()) {
        const std::string name = b["name"].GetString();
        string(&name);
        // The first bone is the root and stores no parent. Every other parent has to be listed
        // earlier, and because a bone's own name is added at the end of the loop, it can't name
        // itself.
        if (!_bones.empty())
            varint(static_cast<std::uint32_t>(indexOf(_bones, b["parent"].GetString())));
        for (const char* k : {"rotation", "x", "y"})
            f32(num(b, k, 0));
        f32(num(b, "scaleX", 1));
        f32(num(b, "scaleY", 1));
        f32(num(b, "shearX", 0));
        f32(num(b, "shearY", 0));
        f32(num(b, "length", 0));
        varint(static_cast<std::uint32_t>(
            pick(textOr(b, "transform", "normal"),
                 {"normal", "onlyTranslation", "noRotationOrReflection", "noScale", "noScaleOrReflection"})));
        boolean(flag(b, "skin", false));
        if (_nonessential)
            u32(colour(b, "color", "9b9b9bff"));
        _bones.push_back(name);
    }
    std::string body;
    // Sets the bones aside and leaves the buffer empty for the sections after them. Their count
    // isn't in these bytes; it is written after the string table, directly in front of them.
    body.swap(_out);
    const std::size_t boneCount = _bones.size();
    varint(list("slots").Size());
    for (const Value& s : list("slots").GetArray()) {
        const std::string name = s["name"].GetString();
        string(&name);
        varint(static_cast<std::uint32_t>(indexOf(_bones, s["bone"].GetString())));
        u32(colour(s, "color", "ffffffff"));
        std::string dark;
        // All ones means no dark colour. A real one has 00 as its top byte after the shift, as in
        // 00102030, so the two can't be confused.
        u32(text(s, "dark", &dark) ? colour(s, "dark", "000000") >> 8 : 0xFFFFFFFFu);
        std::string attachmentName;
        const bool has = text(s, "attachment", &attachmentName);
        ref(has ? &attachmentName : nullptr);
        varint(static_cast<std::uint32_t>(
            pick(textOr(s, "blend", "normal"), {"normal", "additive", "multiply", "screen"})));
        _slots.push_back(name);
    }
    // The part that all three constraint kinds begin with. Adding the name to the given table is
    // what later lets skins and animations refer to the constraint by index.
    auto head = [&](const Value& c, std::vector<std::string>& table) {
        const std::string name = c["name"].GetString();
        string(&name);
        varint(static_cast<std::uint32_t>(num(c, "order", 0)));
        boolean(flag(c, "skin", false));
        nameList(find(c, "bones"), _bones);
        table.push_back(name);
    };
    const Value& ik = list("ik");
    varint(ik.Size());
    for (const Value& c : ik.GetArray()) {
        head(c, _ik);
        varint(static_cast<std::uint32_t>(indexOf(_bones, c["target"].GetString())));
        f32(num(c, "mix", 1));
        f32(num(c, "softness", 0));
        byte(flag(c, "bendPositive", true) ? 1 : 0xFF);
        boolean(flag(c, "compress", false));
        boolean(flag(c, "stretch", false));
        boolean(flag(c, "uniform", false));
    }
    const Value& transform = list("transform");
    varint(transform.Size());
    for (const Value& c : transform.GetArray()) {
        head(c, _transform);
        varint(static_cast<std::uint32_t>(indexOf(_bones, c["target"].GetString())));
        boolean(flag(c, "local", false));
        boolean(flag(c, "relative", false));
        for (const char* k : {"rotation", "x", "y", "scaleX", "scaleY", "shearY"})
            f32(num(c, k, 0));
        for (const char* k : {"rotateMix", "translateMix", "scaleMix", "shearMix"})
            f32(num(c, k, 1));
    }
    const Value& path = list("path");
    varint(path.Size());
    for (const Value& c : path.GetArray()) {
        head(c, _path);
        // A path constraint aims at a slot, since the path is an attachment shown there, while the
        // ik and transform targets are bones.
        varint(static_cast<std::uint32_t>(indexOf(_slots, c["target"].GetString())));
        // The default isn't always code 0: a missing position mode is "percent", which is written
        // as 1.
        varint(static_cast<std::uint32_t>(pick(textOr(c, "positionMode", "percent"), {"fixed", "percent"})));
        varint(static_cast<std::uint32_t>(pick(textOr(c, "spacingMode", "length"), {"length", "fixed", "percent"})));
        varint(
            static_cast<std::uint32_t>(pick(textOr(c, "rotateMode", "tangent"), {"tangent", "chain", "chainScale"})));
        for (const char* k : {"rotation", "position", "spacing"})
            f32(num(c, k, 0));
        f32(num(c, "rotateMix", 1));
        f32(num(c, "translateMix", 1));
    }
    // Skins: as an object (name to slots) or a list; the default one first.
    struct SkinEntry {
        std::string name;
        const Value* slots;
        // The skin's own object, where its bones and constraints are listed. It is null when skins
        // are given as name to slots, a form with no place for those lists.
        const Value* extra;
    };
    std::vector<SkinEntry> skins;
    if (const Value* s = find(root, "skins")) {
        if (s->IsObject())
            for (auto it = s->MemberBegin(); it != s->MemberEnd(); ++it)
                skins.push_back({it->name.GetString(), &it->value, nullptr});
        else
            for (const Value& skin : s->GetArray()) {
                const Value* attachments = find(skin, "attachments");
                skins.push_back({skin["name"].GetString(), attachments ? attachments : &kEmptyObject, &skin});
            }
    }
    // Taken once the vector is full, because growing it would move the entries and leave this
    // pointer dangling. If several skins are called "default", the last one is chosen.
    const SkinEntry* defaultSkin = nullptr;
    for (const SkinEntry& skin : skins)
        if (skin.name == "default")
            defaultSkin = &skin;
    if (defaultSkin) {
        // The default skin is written with neither a name nor lists of bones and constraints, so
        // its place at the front is what identifies it.
        _skins.push_back("default");
        skinAttachments(*defaultSkin->slots);
    } else {
        // Without a default skin just a slot count of 0 is written and no name is added, so the
        // next skin takes index 0.
        varint(0);
    }
    varint(static_cast<std::uint32_t>(skins.size() - (defaultSkin ? 1 : 0)));
    for (const SkinEntry& skin : skins) {
        // Compares addresses rather than names, so exactly the entry already written is skipped
        // and the count above stays right.
        if (&skin == defaultSkin)
            continue;
        ref(&skin.name);
        const Value& extra = skin.extra ? *skin.extra : kEmptyObject;
        nameList(find(extra, "bones"), _bones);
        nameList(find(extra, "ik"), _ik);
        nameList(find(extra, "transform"), _transform);
        nameList(find(extra, "path"), _path);
        _skins.push_back(skin.name);
        skinAttachments(*skin.slots);
    }
    const Value* events = find(root, "events");
    varint(events ? events->MemberCount() : 0);
    if (events)
        for (auto e = events->MemberBegin(); e != events->MemberEnd(); ++e) {
            const std::string name = e->name.GetString();
            ref(&name);
            zigzag(static_cast<int>(num(e->value, "int", 0)));
            f32(num(e->value, "float", 0));
            std::string s;
            const bool has = text(e->value, "string", &s);
            // The name goes through the shared table, but the text and audio path are written in
            // place, with 0 when absent.
            string(has ? &s : nullptr);
            std::string audio;
            const bool hasAudio = text(e->value, "audio", &audio);
            string(hasAudio ? &audio : nullptr);
            if (hasAudio) {
                f32(num(e->value, "volume", 1));
                f32(num(e->value, "balance", 0));
            }
            // Added along with the name below, so one index serves both tables when the animations
            // are written.
            _eventAudio.push_back(hasAudio);
            _events.push_back(name);
        }
    const Value* animations = find(root, "animations");
    varint(animations ? animations->MemberCount() : 0);
    if (animations)
        for (auto a = animations->MemberBegin(); a != animations->MemberEnd(); ++a) {
            const std::string name = a->name.GetString();
            string(&name);
            animation(a->value);
        }
    std::string rest;
    // Everything from the slots to the last animation is now set aside. No ref() runs after this
    // point, so the string table can be written in full.
    rest.swap(_out);
    // Header, strings, bones, then the rest.
    string(&hash);
    string(&version);
    f32(num(*skeleton, "x", 0));
    f32(num(*skeleton, "y", 0));
    f32(num(*skeleton, "width", 0));
    f32(num(*skeleton, "height", 0));
    boolean(_nonessential);
    if (_nonessential) {
        // Follows the flag directly. If "fps" is present but isn't a number, the extras are still
        // on and 30 is written.
        f32(num(*skeleton, "fps", 30));
        std::string images, audio;
        const bool hasImages = text(*skeleton, "images", &images), hasAudio = text(*skeleton, "audio", &audio);
        string(hasImages ? &images : nullptr);
        string(hasAudio ? &audio : nullptr);
    }
    varint(static_cast<std::uint32_t>(_strings.size()));
    for (const std::string& s : _strings)
        string(&s);
    // The count taken earlier goes last, so that it meets the bones when the parts are joined.
    varint(static_cast<std::uint32_t>(boneCount));
    return _out + body + rest;
}

} // namespace

// Returns an empty string when the text doesn't parse, its root isn't an object, or a name can't
// be resolved, so callers have to check for empty bytes. Each call uses a new Writer, and so no
// names or references carry over between skeletons.
std::string skeletonBinary(const std::string& json)
{
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject())
        return std::string();
    try {
        return Writer().write(document);
    } catch (const Bad&) {
        return std::string();
    }
}

} // namespace e2d::test::skeletons
