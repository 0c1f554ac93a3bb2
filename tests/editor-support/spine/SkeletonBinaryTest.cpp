// Binary skeleton files: the same skeleton in its JSON and binary forms poses
// alike, and bad binary input is refused whole with one log line.

#include "editor-support/spine/SkeletonBinaryWriter.h"
#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/animation/EventTimeline.h"
#include "editor-support/spine/runtime/attachments/BoundingBoxAttachment.h"
#include "editor-support/spine/runtime/attachments/ClippingAttachment.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/PathAttachment.h"
#include "editor-support/spine/runtime/attachments/PointAttachment.h"
#include "editor-support/spine/runtime/data/SkeletonBinary.h"
#include "editor-support/spine/runtime/data/Skin.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace e2d {
namespace {

using test::skeletons::skeletonBinary;

// Opens the file in binary mode so its bytes arrive unchanged. A file that can't be opened yields
// an empty string here, and the test's own assertions then stop the case, since skeletonBinary
// also returns nothing for empty text.
std::string readReferenceFile(const std::string& name)
{
    std::ifstream in(std::string(E2D_SPINE_REFERENCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every kind the reader knows: transform modes, a skin-only bone, a dark
// colour, the three constraint kinds, region, weighted mesh, linked mesh,
// bounding box, point, clipping and path attachments, a second skin with its
// bones and constraints, events, and an animation keying all timeline kinds.
std::string everyKind()
{
    // The "sheet" mesh is weighted: its 8 uv numbers mean 4 vertices, but its vertex list holds 24
    // numbers instead of 8. They read as a bone count followed by bone, x, y and weight for each
    // bone, so the second vertex is shared half and half by bones 1 and 4. Changing the order of
    // "bones" would therefore change which bones pull the mesh. The draw order key moves "copy"
    // from place 6 to place 1.
    return R"({
 "skeleton": {"spine": "3.8.99", "width": 100, "height": 120, "hash": "h"},
 "bones": [
  {"name": "root"},
  {"name": "hip", "parent": "root", "y": 10, "scaleX": 1.2},
  {"name": "leg", "parent": "hip", "x": 30, "rotation": -90, "length": 40, "transform": "noScale"},
  {"name": "foot", "parent": "leg", "x": 40, "shearY": 5},
  {"name": "arm", "parent": "root", "x": 10, "length": 30},
  {"name": "hand", "parent": "arm", "x": 30, "length": 10, "transform": "onlyTranslation"},
  {"name": "tgt", "parent": "root", "x": 50, "y": -30},
  {"name": "b1", "parent": "root", "length": 20},
  {"name": "b2", "parent": "root", "length": 20},
  {"name": "extra", "parent": "root", "x": 5, "skin": true}
 ],
 "slots": [
  {"name": "body", "bone": "root", "attachment": "red", "dark": "102030", "color": "ff8040c0"},
  {"name": "mesh", "bone": "hip", "attachment": "sheet", "blend": "additive"},
  {"name": "box", "bone": "root", "attachment": "box"},
  {"name": "tip", "bone": "hand", "attachment": "pt"},
  {"name": "clip", "bone": "root", "attachment": "clip"},
  {"name": "rail", "bone": "root", "attachment": "rail"},
  {"name": "copy", "bone": "leg", "attachment": "copy"},
  {"name": "more", "bone": "extra", "attachment": "green"}
 ],
 "ik": [{"name": "reach", "order": 1, "bones": ["arm", "hand"], "target": "tgt", "bendPositive": false,
         "mix": 0.8, "softness": 2}],
 "transform": [{"name": "follow", "order": 2, "bones": ["foot"], "target": "hand", "rotateMix": 0.5,
                "translateMix": 0.2, "x": 3},
               {"name": "skinned", "order": 4, "skin": true, "bones": ["extra"], "target": "tgt", "local": true}],
 "path": [{"name": "along", "order": 3, "bones": ["b1", "b2"], "target": "rail", "position": 0.2,
           "rotateMode": "chain", "spacingMode": "fixed", "spacing": 5}],
 "skins": [
  {"name": "default", "attachments": {
   "body": {"red": {"width": 8, "height": 8, "x": 2, "rotation": 10}},
   "mesh": {"sheet": {"type": "mesh", "path": "blue", "uvs": [0,0, 1,0, 1,1, 0,1], "triangles": [0,1,2, 2,3,0],
            "hull": 4, "vertices": [1, 1, 0, 0, 1, 2, 1, 10, 0, 0.5, 4, 10, 0, 0.5, 1, 1, 10, 10, 1, 1, 2, 0, 10, 1]},
            "linked": {"type": "linkedmesh", "path": "red", "parent": "sheet", "skin": "default", "deform": true}},
   "box": {"box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0,0, 10,0, 0,10]}},
   "tip": {"pt": {"type": "point", "x": 3, "y": 4, "rotation": 30}},
   "clip": {"clip": {"type": "clipping", "end": "copy", "vertexCount": 4, "vertices": [-50,-50, 50,-50, 50,50, -50,50]}},
   "rail": {"rail": {"type": "path", "vertexCount": 6, "lengths": [100, 200],
            "vertices": [0,-30, 0,0, 0,30, 100,30, 100,0, 100,-30]}},
   "copy": {"copy": {"path": "tall", "width": 8, "height": 16}}
  }},
  {"name": "extra", "bones": ["extra"], "transform": ["skinned"], "attachments": {
   "more": {"green": {"width": 8, "height": 8}}
  }}
 ],
 "events": {"step": {"int": 3, "float": 0.5, "string": "left"}, "bare": {}},
 "animations": {
  "all": {
   "bones": {
    "hip": {"rotate": [{"time": 0, "angle": 0, "curve": "stepped"}, {"time": 0.5, "angle": 40,
                       "curve": [0.25, 0, 0.75, 1]}, {"time": 1, "angle": -20}],
            "translate": [{"time": 0, "x": 0, "y": 0, "curve": 0.3, "c2": 0.1, "c3": 0.6, "c4": 0.9},
                          {"time": 1, "x": 10, "y": -5}],
            "scale": [{"time": 0.2, "x": 1, "y": 1}, {"time": 0.8, "x": 1.5, "y": 0.5}],
            "shear": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": 5}]},
    "tgt": {"translate": [{"time": 0}, {"time": 1, "x": -20, "y": 30}]}
   },
   "slots": {
    "body": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00ff0080"}],
             "twoColor": [{"time": 0, "light": "ffffffff", "dark": "000000"},
                          {"time": 1, "light": "ff0000ff", "dark": "00ff00"}]},
    "box": {"attachment": [{"time": 0.5, "name": null}, {"time": 0.9, "name": "box"}]},
    "mesh": {"attachment": [{"time": 0}, {"time": 0.8, "name": "linked"}]}
   },
   "ik": {"reach": [{"time": 0, "mix": 1, "bendPositive": true}, {"time": 1, "mix": 0.2, "softness": 4,
                     "compress": true, "stretch": true}]},
   "transform": {"follow": [{"time": 0}, {"time": 1, "rotateMix": 0, "translateMix": 1, "scaleMix": 0.5,
                             "shearMix": 0.2}]},
   "path": {"along": {"position": [{"time": 0, "position": 0.1}, {"time": 1, "position": 0.7}],
                      "spacing": [{"time": 0, "spacing": 0}, {"time": 1, "spacing": 20}],
                      "mix": [{"time": 0}, {"time": 1, "rotateMix": 0.5, "translateMix": 0.5}]}},
   "deform": {"default": {"mesh": {"sheet": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [3, 4, 5, 6]}]},
                          "rail": {"rail": [{"time": 0}, {"time": 1, "offset": 6, "vertices": [0, 20, 0, 20]}]}}},
   "drawOrder": [{"time": 0.3, "offsets": [{"slot": "copy", "offset": -5}]}, {"time": 0.7}],
   "events": [{"time": 0.1, "name": "step"}, {"time": 0.6, "name": "bare", "int": -7, "float": 2.5,
               "string": "right"}]
  },
  "quiet": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 10}, {"time": 2, "angle": 90}]}}}
 }
})";
}

// Adds the binary route beside the fixture's load(), so one test can build both forms and check
// them against the same logCapture.
class SkeletonBinaryTest : public test::SkeletonRuntimeFixture {
protected:
    // Builds the atlas, the loader over it and then the reader over the loader, since each takes a
    // pointer to the one before. The atlas and loader are returned along with the data so that
    // they share its lifetime, while the reader ends here. When the reader refuses the bytes, data
    // is null and the caller has to check it before use.
    static test::LoadedSkeleton loadBinary(const std::string& bytes, const std::string& atlasText = standardAtlas())
    {
        test::LoadedSkeleton out;
        out.atlas.reset(spine::Atlas::createFromMemory(atlasText.data(), atlasText.size(), "", nullptr, false));
        out.loader = std::make_unique<spine::AtlasAttachmentLoader>(out.atlas.get());
        spine::SkeletonBinary reader(out.loader.get());
        // The size is passed separately because the bytes hold zeros and can't be treated as a
        // terminated string.
        out.data.reset(reader.readSkeletonData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                               "test skeleton"));
        return out;
    }
};

// Poses both skeletons at the time and compares everything a pose holds.
void expectSamePose(spine::SkeletonData& jsonData, spine::SkeletonData& binaryData, const std::string& skin)
{
    // Animations are paired by name, so the two forms needn't keep them in the same order.
    for (const auto& animation : jsonData.getAnimations()) {
        const spine::Animation* other = binaryData.findAnimation(animation->getName());
        ASSERT_NE(other, nullptr) << animation->getName();
        // Equal durations matter for the samples below, whose times come from the JSON side and
        // are applied to both.
        EXPECT_EQ(other->getDuration(), animation->getDuration());
        for (int step = 0; step < 10; ++step) {
            // Ten samples divided by nine cover both ends: a duration of 2 gives 0, 0.22, 0.44 and
            // so on up to 2. A duration of 0 gives time 0 ten times over.
            const float time = animation->getDuration() * static_cast<float>(step) / 9.0f;
            SCOPED_TRACE(animation->getName() + " at " + std::to_string(time));
            // Each sample starts from two fresh skeletons, so a pose can't inherit anything from
            // the sample before it, and a failure belongs to the time named in the trace.
            spine::Skeleton a(&jsonData), b(&binaryData);
            std::vector<spine::spEvent*> eventsA, eventsB;
            for (spine::Skeleton* s : {&a, &b}) {
                if (!skin.empty()) {
                    // The skin goes on before the slots are reset, because the reset looks up
                    // setup attachments through the current skin. In the other order "more" would
                    // miss its "green", which lives in the skin "extra". A failed assertion
                    // returns from this function alone, and the calling test goes on.
                    ASSERT_TRUE(s->setSkin(skin));
                }
                s->setSlotsToSetupPose();
            }
            // Starting from -1 rather than 0 lets an event keyed at time 0 count as passed. Full
            // alpha with the setup blend makes the result depend on the keys and the setup pose,
            // with nothing mixed in from earlier.
            animation->apply(a, -1.0f, time, true, &eventsA, 1.0f, spine::MixBlend::Setup, spine::MixDirection::In);
            other->apply(b, -1.0f, time, true, &eventsB, 1.0f, spine::MixBlend::Setup, spine::MixDirection::In);
            // Animations change local values and constraint settings. The world matrices compared
            // below are stale until this call works them out.
            a.updateWorldTransform();
            b.updateWorldTransform();
            // Events are compared by how many fired; their values are checked in the test of event
            // sounds.
            EXPECT_EQ(eventsA.size(), eventsB.size());
            // Floats are compared exactly, with no tolerance. Both forms should hand the runtime
            // the same numbers, so the same arithmetic has to end in the same bits, and even a
            // last-digit difference points to a value read differently.
            for (std::size_t i = 0; i < a.getBones().size(); ++i) {
                const spine::Bone& x = *a.getBones()[i];
                const spine::Bone& y = *b.getBones()[i];
                SCOPED_TRACE(x.data.name);
                EXPECT_EQ(x.active, y.active);
                EXPECT_EQ(x.a, y.a);
                EXPECT_EQ(x.b, y.b);
                EXPECT_EQ(x.c, y.c);
                EXPECT_EQ(x.d, y.d);
                EXPECT_EQ(x.worldX, y.worldX);
                EXPECT_EQ(x.worldY, y.worldY);
            }
            for (std::size_t i = 0; i < a.getSlots().size(); ++i) {
                const spine::Slot& x = *a.getSlots()[i];
                const spine::Slot& y = *b.getSlots()[i];
                SCOPED_TRACE(x.data.name);
                // Whether a slot shows anything is compared first. Names are compared when both
                // sides have an attachment, which keeps a mismatch from becoming a null
                // dereference.
                EXPECT_EQ(x.attachment == nullptr, y.attachment == nullptr);
                if (x.attachment && y.attachment) {
                    EXPECT_EQ(x.attachment->getName(), y.attachment->getName());
                }
                EXPECT_EQ(x.color.r, y.color.r);
                EXPECT_EQ(x.color.a, y.color.a);
                EXPECT_EQ(x.darkColor.g, y.darkColor.g);
                // The deform vectors are compared whole, so a different length fails as well as a
                // different offset.
                EXPECT_EQ(x.deform, y.deform);
                // The draw order has one entry for each slot, which lets it share this loop. Here
                // i is a drawing position, not the slot's own index.
                EXPECT_EQ(a.getDrawOrder()[i]->data.index, b.getDrawOrder()[i]->data.index);
            }
        }
    }
}

// Both sides of a case come from one JSON text: one is loaded directly, the other goes through
// skeletonBinary and the binary reader. The built-in skeleton runs twice, without a skin and with
// "extra", so its skin-only bone and constraint are posed both inactive and active. The reference
// files add skeletons that weren't written for this test.
TEST_F(SkeletonBinaryTest, TheSameSkeletonInBothFormsPosesAlike)
{
    const struct {
        std::string json;
        std::string atlas;
        std::string skin;
    } cases[] = {
        {everyKind(), standardAtlas(), ""},
        {everyKind(), standardAtlas(), "extra"},
        {readReferenceFile("modes.json"), readReferenceFile("lab.atlas"), ""},
        {readReferenceFile("curve.json"), readReferenceFile("lab.atlas"), ""},
        {readReferenceFile("mixlab.json"), readReferenceFile("lab.atlas"), ""},
        {readReferenceFile("tint.json"), readReferenceFile("lab.atlas"), ""},
        {readReferenceFile("skinbones.json"), readReferenceFile("lab.atlas"), ""},
        {readReferenceFile("trim.json"), readReferenceFile("trim.atlas"), ""},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(index++));
        test::LoadedSkeleton fromJson = load(c.json, c.atlas);
        // A refused load prints the last log line as the failure text, with a guard because last()
        // needs at least one line.
        ASSERT_NE(fromJson.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        const std::string bytes = skeletonBinary(c.json);
        // Empty bytes mean the writer turned the JSON down, for instance over a name it couldn't
        // resolve. Stopping here keeps that apart from a fault in the reader.
        ASSERT_FALSE(bytes.empty());
        test::LoadedSkeleton fromBinary = loadBinary(bytes, c.atlas);
        ASSERT_NE(fromBinary.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        // Counts catch losses that poses may not show, such as a skin that this case never puts
        // on.
        EXPECT_EQ(fromBinary.data->getBones().size(), fromJson.data->getBones().size());
        EXPECT_EQ(fromBinary.data->getSkins().size(), fromJson.data->getSkins().size());
        EXPECT_EQ(fromBinary.data->getPathConstraints().size(), fromJson.data->getPathConstraints().size());
        expectSamePose(*fromJson.data, *fromBinary.data, c.skin);
    }
}

// What the editor keeps for itself (frames per second, folders, bone and
// attachment colours, mesh edges and size) and event sounds are read from
// both forms alike.
TEST_F(SkeletonBinaryTest, EditorExtrasAndEventSoundsAreReadFromBothForms)
{
    // The "fps" entry is what makes the writer include the extras at all; without it the binary
    // side would carry no colours, edges or paths. Each attachment has a slot of its own, numbered
    // 0 to 4 in list order, and those are the numbers passed to getAttachment below.
    const std::string json = R"({
 "skeleton": {"spine": "3.8.99", "hash": "abc", "x": -5, "y": -6, "width": 50, "height": 60, "fps": 24,
              "images": "./images/", "audio": "./audio/"},
 "bones": [{"name": "root", "color": "ff000080"}],
 "slots": [{"name": "m", "bone": "root"}, {"name": "b", "bone": "root"}, {"name": "p", "bone": "root"},
           {"name": "t", "bone": "root"}, {"name": "c", "bone": "root"}],
 "skins": [{"name": "default", "attachments": {
  "m": {"m": {"type": "mesh", "path": "blue", "uvs": [0,0, 1,0, 1,1], "triangles": [0,1,2], "hull": 3,
              "vertices": [0,0, 10,0, 10,10], "edges": [0,2, 2,4, 4,0], "width": 12, "height": 14}},
  "b": {"b": {"type": "boundingbox", "vertexCount": 3, "vertices": [0,0, 1,0, 0,1], "color": "00ff00ff"}},
  "p": {"p": {"type": "path", "vertexCount": 6, "lengths": [10, 20], "vertices": [0,0, 0,0, 0,0, 10,0, 10,0, 10,0],
              "color": "0000ffff"}},
  "t": {"t": {"type": "point", "color": "ffff00ff"}},
  "c": {"c": {"type": "clipping", "end": "c", "vertexCount": 3, "vertices": [0,0, 1,0, 0,1], "color": "ff00ffff"}}
 }}],
 "events": {"boom": {"audio": "boom.ogg", "volume": 0.5, "balance": -0.25}},
 "animations": {"go": {"events": [{"time": 0.5, "name": "boom", "volume": 0.75, "balance": 1}]}}
})";
    test::LoadedSkeleton fromJson = load(json);
    ASSERT_NE(fromJson.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    test::LoadedSkeleton fromBinary = loadBinary(skeletonBinary(json));
    ASSERT_NE(fromBinary.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    for (const test::LoadedSkeleton* loaded : {&fromJson, &fromBinary}) {
        SCOPED_TRACE(loaded == &fromJson ? "JSON" : "binary");
        const spine::SkeletonData& data = *loaded->data;
        EXPECT_EQ(data.hash, "abc");
        EXPECT_EQ(data.x, -5.0f);
        EXPECT_EQ(data.y, -6.0f);
        EXPECT_EQ(data.fps, 24.0f);
        EXPECT_EQ(data.imagesPath, "./images/");
        EXPECT_EQ(data.audioPath, "./audio/");
        EXPECT_EQ(data.getBones()[0]->color.r, 1.0f);
        // The alpha digits 80 are 128 of 255, about 0.502. That has no exact float, so a small
        // tolerance allows for how the division is rounded.
        EXPECT_NEAR(data.getBones()[0]->color.a, 128.0f / 255.0f, 1e-6f);
        const spine::Skin& skin = *data.getDefaultSkin();
        // A skin finds an attachment by slot index and name together. The cast is unchecked and
        // relies on the type given in the JSON above, so changing a type there means changing the
        // cast here.
        const auto* mesh = static_cast<const spine::MeshAttachment*>(skin.getAttachment(0, "m"));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->edges, (std::vector<unsigned short>{0, 2, 2, 4, 4, 0}));
        EXPECT_EQ(mesh->width, 12.0f);
        EXPECT_EQ(mesh->height, 14.0f);
        // Each colour is tested on a channel that differs from opaque white. If the colour were
        // skipped and white kept, red would be 1 here instead of 0; the point's blue and the
        // clipping's green serve the same purpose.
        EXPECT_EQ(static_cast<const spine::BoundingBoxAttachment*>(skin.getAttachment(1, "b"))->color.g, 1.0f);
        EXPECT_EQ(static_cast<const spine::BoundingBoxAttachment*>(skin.getAttachment(1, "b"))->color.r, 0.0f);
        EXPECT_EQ(static_cast<const spine::PathAttachment*>(skin.getAttachment(2, "p"))->color.b, 1.0f);
        EXPECT_EQ(static_cast<const spine::PathAttachment*>(skin.getAttachment(2, "p"))->color.r, 0.0f);
        EXPECT_EQ(static_cast<const spine::PointAttachment*>(skin.getAttachment(3, "t"))->color.b, 0.0f);
        EXPECT_EQ(static_cast<const spine::ClippingAttachment*>(skin.getAttachment(4, "c"))->color.g, 0.0f);
        const spine::EventData& boom = *data.getEvents()[0];
        EXPECT_EQ(boom.audioPath, "boom.ogg");
        EXPECT_EQ(boom.volume, 0.5f);
        EXPECT_EQ(boom.balance, -0.25f);
        spine::Skeleton skeleton(loaded->data.get());
        std::vector<spine::spEvent*> fired;
        // The window from 0 to 1 contains the key at 0.5 and doesn't loop, so exactly one event is
        // due.
        data.findAnimation("go")->apply(skeleton, 0.0f, 1.0f, false, &fired, 1.0f, spine::MixBlend::Setup,
                                        spine::MixDirection::In);
        ASSERT_EQ(fired.size(), 1u);
        // The key's 0.75 and 1 differ from the event's own 0.5 and -0.25, so a reader that ignored
        // the key and kept the event's defaults would fail here.
        EXPECT_EQ(fired[0]->volume, 0.75f);
        EXPECT_EQ(fired[0]->balance, 1.0f);
    }
}

// Bytes of the binary form, piece by piece.
struct Bytes {
    // Every method appends here and returns the object, so a chain of calls reads in the order of
    // the format.
    std::string out;
    // Keeps the low eight bits of the value.
    Bytes& b(int v)
    {
        out.push_back(static_cast<char>(v));
        return *this;
    }
    // Writes seven bits at a time, lowest first, with the high bit set on every byte but the last.
    // 1000000 becomes C0 84 3D, and anything below 128 is a single byte.
    Bytes& v(std::uint32_t n)
    {
        for (; n >= 0x80; n >>= 7)
            b(static_cast<int>((n & 0x7F) | 0x80));
        return b(static_cast<int>(n));
    }
    // Copies the float's bits and writes them highest byte first, whatever the machine's own
    // order, so 1.0 becomes 3F 80 00 00.
    Bytes& f(float x)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        for (int shift = 24; shift >= 0; shift -= 8)
            b(static_cast<int>((bits >> shift) & 0xFF));
        return *this;
    }
    // The stored length is one more than the text's, which leaves 0 free to mean no string: "a" is
    // 2 and the letter, while an empty text is a lone 1.
    Bytes& s(const std::string& text)
    {
        v(static_cast<std::uint32_t>(text.size() + 1));
        out += text;
        return *this;
    }
    // Adds bytes untouched, which is how the tests insert sequences that v() would never produce.
    Bytes& raw(const std::string& bytes)
    {
        out += bytes;
        return *this;
    }
};

// Header, the strings "a" and "rail", bones "root" and "child" (under
// root), a slot "s" on root; what follows is the constraints' part.
Bytes twoBones()
{
    Bytes x;
    // Hash, version, x, y, width and height, then 0 for no editor extras. With that flag off, no
    // frame rate or paths follow and the bones carry no colour.
    x.s("").s("3.8.99").f(0).f(0).f(10).f(10).b(0);
    // References into this table count from 1, so "a" is 1 and "rail" is 2, and 0 stands for no
    // string.
    x.v(2).s("a").s("rail");
    // The first bone has no parent index, whereas "child" starts with its parent's index, 0. After
    // that come rotation, x, y, two scales, two shears, length, transform mode and the skin flag.
    x.v(2).s("root").f(0).f(0).f(0).f(1).f(1).f(0).f(0).f(10).v(0).b(0);
    x.s("child").v(0).f(0).f(5).f(0).f(1).f(1).f(0).f(0).f(10).v(0).b(0);
    // Slot "s" on bone 0: a white colour, a dark colour of all ones meaning none, no setup
    // attachment, and blend mode 0.
    x.v(1).s("s").v(0).raw(std::string(4, '\xff')).raw(std::string(4, '\xff')).v(0).v(0);
    return x;
}

// Every row starts from the same hand-written prefix and spoils one thing after it. The unspoiled
// form is loaded first, because otherwise a mistake in the prefix could make rows fail for the
// wrong reason. Each bad row has to give no data at all and exactly one log line that names its
// cause.
TEST_F(SkeletonBinaryTest, BadInputIsRefusedWholeWithALogLine)
{
    // No constraints, then a default skin of one attachment "a" in slot 0
    // of the given kind and members, no other skins, events or animations.
    auto withAttachment = [](int kind, const std::string& members) {
        Bytes x = twoBones();
        x.v(0).v(0).v(0);
        // One slot, slot 0, one attachment, key "a" by reference 1, and no separate name; then the
        // kind and whatever members the row supplies.
        x.v(1).v(0).v(1).v(1).v(0).b(kind).raw(members);
        x.v(0).v(0).v(0);
        return x.out;
    };
    // No constraints or skins; one animation "go" with the given slot
    // timelines part.
    auto withAnimation = [](const std::string& slotTimelines) {
        Bytes x = twoBones();
        // Six empty counts: ik, transform and path constraints, the default skin, other skins and
        // events.
        x.v(0).v(0).v(0).v(0).v(0).v(0);
        x.v(1).s("go").raw(slotTimelines);
        return x.out;
    };
    Bytes ik;
    ik = twoBones();
    // Seven empty counts finish the smallest complete skeleton, the last being the number of
    // animations. Dropping that one byte makes the "cut short" row, and adding one makes the
    // "bytes after the end" row.
    const std::string good = Bytes(ik).v(0).v(0).v(0).v(0).v(0).v(0).v(0).out;
    const std::string pastEnd = Bytes(twoBones()).v(1000000).out;
    // Five bytes carrying 32 set bits, which is -1 when read as a signed count.
    const std::string negative = Bytes(twoBones()).raw("\xff\xff\xff\xff\x0f").out;
    // Five bytes already carry 35 bits, more than the 32 allowed, and the fifth still announces
    // another.
    const std::string longVarint = Bytes(twoBones()).raw("\x80\x80\x80\x80\x80\x01").out;
    // An ik constraint on "root" whose target is bone 7 (there are two), or
    // "child", which hangs under the bone it moves.
    auto ikOn = [](int target) {
        Bytes x = twoBones();
        // Name, order, skin flag, one bone (root), the target, mix 1, softness 0, bend direction,
        // then compress, stretch and uniform all off. Target 1 is a real bone but the child of the
        // one being moved, so it has to fail for a different reason than target 7.
        x.v(1).s("reach").v(0).b(0).v(1).v(0).v(static_cast<std::uint32_t>(target)).f(1).f(0).b(1).b(0).b(0).b(0);
        x.v(0).v(0).v(0).v(0).v(0).v(0);
        return x.out;
    };
    // A 1 MB name that 70 attachment keys show: 70 MB of names from 1 MB
    // of input.
    Bytes amplified;
    amplified.s("").s("3.8.99").f(0).f(0).f(10).f(10).b(0).v(1).s(std::string(1u << 20, 'n'));
    amplified.v(1).s("root").f(0).f(0).f(0).f(1).f(1).f(0).f(0).f(0).v(0).b(0);
    amplified.v(1).s("s").v(0).raw(std::string(8, '\xff')).v(0).v(0);
    // After six empty counts, animation "go" has one slot with one attachment timeline of 70 keys.
    // Each key is a four-byte time and a one-byte reference, so 350 bytes ask for 70 copies of a
    // name of 1048576 bytes.
    amplified.v(0).v(0).v(0).v(0).v(0).v(0).v(1).s("go").v(1).v(0).v(1).b(0).v(70);
    for (int i = 0; i < 70; ++i)
        amplified.f(0).v(1);
    // The seven other timeline groups, from bones to events, are empty, which leaves the size of
    // the names as the sole reason to refuse.
    amplified.v(0).v(0).v(0).v(0).v(0).v(0).v(0);
    // A later format: an eight-byte hash, then its version.
    const std::string later = Bytes().raw("\x01\x02\x03\x04\x05\x06\x07\x08").s("4.0.64").f(0).f(0).out;
    // A major number past every integer.
    const std::string huge = Bytes().s("").s("99999999999999999999.1").f(0).f(0).f(10).f(10).b(0).out;
    const struct {
        const char* what;
        std::string bytes;
        // A piece of the expected log line, matched anywhere in it, so the text around it may
        // change freely.
        const char* logged;
    } rows[] = {
        {"names copied past the bound", amplified.out, "bytes of names"},
        {"a later format version", later, "format version 4.0.64 is not read"},
        {"a major version past every integer", huge, "format version 99999999999999999999.1 is not read"},
        {"cut short", good.substr(0, good.size() - 1), "the data ends early"},
        {"a count past the end", pastEnd, "a count of 1000000 ik constraints past the end of the data"},
        {"a negative count", negative, "a negative or huge ik constraints"},
        {"a varint of six bytes", longVarint, "a variable-length integer longer than 32 bits"},
        {"bytes after the end", good + "x", "1 bytes after the end of the skeleton"},
        {"an unknown attachment kind", withAttachment(9, ""), "attachment 'a' of unknown kind 9"},
        {"a path without vertices", withAttachment(4, Bytes().b(0).b(1).v(0).b(0).out),
         "a path needs whole segments of vertices"},
        {"an unknown timeline kind", withAnimation(Bytes().v(1).v(0).v(1).b(7).v(1).f(0).out),
         "unknown slot timeline kind 7"},
        {"an unknown curve kind",
         withAnimation(
             Bytes().v(1).v(0).v(1).b(1).v(2).f(0).raw(std::string(4, '\0')).b(5).raw(std::string(16, '\0')).out),
         "unknown curve kind 5"},
        {"a target that is no bone", ikOn(7), "the target bone 7 is not one of 2"},
        {"a target under its own bones", ikOn(1), "hangs under the bones it moves"},
    };
    {
        test::LoadedSkeleton loaded = loadBinary(good);
        ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        EXPECT_EQ(loaded.data->getBones().size(), 2u);
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Cleared for each row, so the count below covers this load alone.
        logCapture->clear();
        EXPECT_EQ(loadBinary(row.bytes).data, nullptr);
        ASSERT_EQ(logCapture->size(), 1u);
        EXPECT_NE(logCapture->line(0).find(row.logged), std::string::npos) << logCapture->line(0);
    }
}

} // namespace
} // namespace e2d
