// Skeleton files of format 3.8 (in reference/) with the values the format
// means for them: each case is driven frame by frame at 30 frames a second
// (actions of a frame, then one update, apply and world transform; a case
// may add a millisecond to every frame that sets an entry, to keep frames
// off key times) and the sampled frames compared with the table within
// 1e-3. A frame's attachment depends on whether a mix has run its whole
// time: the clock reads k / 30 s at frame k as the reference did, without
// the drift of adding up rounded steps.

#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/runtime/animation/AnimationState.h"
#include "editor-support/spine/runtime/animation/AnimationStateData.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"
#include "editor-support/spine/runtime/attachments/SkeletonBounds.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>

namespace e2d {
namespace {

struct Action {
    int step;
    bool add; // queue after the track's entries instead of setting
    const char* animation;
    bool loop;
    float delay;
    int track = 0;
    bool additive = false;
    float alpha = 1.0f;
};

struct Mix {
    const char* from;
    const char* to;
    float duration;
};

// "bone.field": x, y, rot, sx, sy (local pose), a, b, c, d, wx, wy (world),
// tx, ty (the world end of the bone's length), active (0/1); "slot.field": lr, lg, lb,
// la (light colour), dr, dg, db (dark colour), shown (0/1: an attachment
// that is drawn), v0 … v7 (world vertex values of the attachment shown).
struct Probe {
    std::string what;
    float expected;
};

// Bones' world a, b, c, d, x, y, in the order the reference tables list
// them, then their pose scale x and y where a row goes on that far.
std::vector<Probe> world(std::initializer_list<std::pair<const char*, std::vector<float>>> rows)
{
    static const char* const fields[] = {"a", "b", "c", "d", "wx", "wy", "sx", "sy"};
    std::vector<Probe> out;
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.second.size() && i < std::size(fields); ++i)
            out.push_back({std::string(row.first) + "." + fields[i], row.second[i]});
    return out;
}

struct Sample {
    int step;
    std::vector<Probe> probes;
    // Slot and the name of the attachment it shows ("" for none).
    std::vector<std::pair<const char*, const char*>> shown = {};
};

struct ReferenceCase {
    const char* name;
    const char* file;
    const char* skin;
    float defaultMix;
    std::vector<Mix> mixes;
    std::vector<Action> actions;
    std::vector<Sample> samples;
    // Added to the update of every frame that sets an entry (frame 0's
    // update is this alone).
    float offset = 0.0f;
};

std::string readReference(const std::string& name)
{
    std::ifstream in(std::string(E2D_SPINE_REFERENCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

float wrappedDegrees(float degrees)
{
    return degrees - 360.0f * std::floor(degrees / 360.0f + 0.5f);
}

// World vertices of the attachment a slot shows (none for kinds without).
std::vector<float> worldVertices(const spine::Slot& slot)
{
    std::vector<float> out;
    if (!slot.attachment)
        return out;
    if (slot.attachment->getType() == spine::AttachmentType::Region) {
        out.resize(8);
        static_cast<const spine::RegionAttachment*>(slot.attachment)->computeWorldVertices(slot.bone, out.data());
    } else if (const spine::VertexAttachment* vertices = spine::VertexAttachment::of(slot.attachment)) {
        out.resize(static_cast<std::size_t>(vertices->worldVerticesLength));
        vertices->computeWorldVertices(slot, out.data());
    }
    return out;
}

// The value a probe reads; false when it names nothing.
bool readProbe(const spine::Skeleton& skeleton, const std::string& what, float* out)
{
    const std::size_t dot = what.find('.');
    const std::string name = what.substr(0, dot), field = what.substr(dot + 1);
    if (const spine::Bone* bone = skeleton.findBone(name)) {
        const float length = bone->data.length;
        const std::pair<const char*, float> fields[] = {{"x", bone->x},
                                                        {"y", bone->y},
                                                        {"rot", bone->rotation},
                                                        {"sx", bone->scaleX},
                                                        {"sy", bone->scaleY},
                                                        {"a", bone->a},
                                                        {"b", bone->b},
                                                        {"c", bone->c},
                                                        {"d", bone->d},
                                                        {"active", bone->active ? 1.0f : 0.0f},
                                                        {"wx", bone->worldX},
                                                        {"wy", bone->worldY},
                                                        {"tx", bone->worldX + length * bone->a},
                                                        {"ty", bone->worldY + length * bone->c}};
        for (const auto& f : fields)
            if (field == f.first) {
                *out = f.second;
                return true;
            }
        return false;
    }
    if (const spine::Slot* slot = skeleton.findSlot(name)) {
        const std::pair<const char*, float> fields[] = {
            {"lr", slot->color.r},     {"lg", slot->color.g},
            {"lb", slot->color.b},     {"la", slot->color.a},
            {"dr", slot->darkColor.r}, {"dg", slot->darkColor.g},
            {"db", slot->darkColor.b}, {"shown", slot->attachment && slot->bone.active ? 1.0f : 0.0f}};
        for (const auto& f : fields)
            if (field == f.first) {
                *out = f.second;
                return true;
            }
        if (field.size() >= 2 && field[0] == 'v') {
            const std::vector<float> vertices = worldVertices(*slot);
            const std::size_t i = static_cast<std::size_t>(std::stoi(field.substr(1)));
            if (i >= vertices.size())
                return false;
            *out = vertices[i];
            return true;
        }
    }
    return false;
}

class SkeletonReferenceTest : public test::SkeletonRuntimeFixture, public testing::WithParamInterface<ReferenceCase> {};

TEST_P(SkeletonReferenceTest, GivesTheValuesTheFormatMeans)
{
    const ReferenceCase& c = GetParam();
    test::LoadedSkeleton loaded = load(readReference(c.file), readReference("lab.atlas"));
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    if (c.skin) {
        ASSERT_TRUE(skeleton.setSkin(c.skin));
        skeleton.setSlotsToSetupPose();
    }
    spine::AnimationStateData stateData(loaded.data.get());
    ASSERT_TRUE(stateData.setDefaultMix(c.defaultMix));
    for (const Mix& mix : c.mixes)
        ASSERT_TRUE(stateData.setMix(mix.from, mix.to, mix.duration));
    spine::AnimationState state(&stateData);

    // Each update takes the difference of two readings of a clock at k / 30
    // s (plus the offsets so far): after k steps the state has run k / 30 s
    // as near as a float holds it, not k rounded steps.
    auto clock = [&](int step) {
        int offsets = 0;
        for (int s = 0; s <= step; ++s)
            offsets += std::any_of(c.actions.begin(), c.actions.end(), [s](const Action& a) { return a.step == s; });
        return static_cast<float>(offsets * static_cast<double>(c.offset) + step / 30.0);
    };
    const int lastStep = c.samples.back().step;
    auto sample = c.samples.begin();
    for (int step = 0; step <= lastStep; ++step) {
        for (const Action& action : c.actions) {
            if (action.step != step)
                continue;
            spine::Animation* animation = loaded.data->findAnimation(action.animation);
            ASSERT_NE(animation, nullptr) << action.animation;
            spine::spTrackEntry* entry = action.add
                                             ? state.addAnimation(action.track, animation, action.loop, action.delay)
                                             : state.setAnimation(action.track, animation, action.loop);
            ASSERT_NE(entry, nullptr);
            if (action.additive)
                entry->mixBlend = spine::MixBlend::Add;
            entry->alpha = action.alpha;
        }
        state.update(step == 0 ? clock(0) : clock(step) - clock(step - 1));
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        if (sample == c.samples.end() || sample->step != step)
            continue;
        for (const auto& shown : sample->shown) {
            const spine::Slot* slot = skeleton.findSlot(shown.first);
            ASSERT_NE(slot, nullptr) << shown.first;
            EXPECT_EQ(slot->attachment ? slot->attachment->getName() : std::string(), shown.second)
                << "frame " << step << ", slot " << shown.first;
        }
        for (const Probe& probe : sample->probes) {
            float value = 0.0f;
            ASSERT_TRUE(readProbe(skeleton, probe.what, &value)) << probe.what;
            const std::string what = probe.what;
            const bool angle = what.size() > 4 && what.compare(what.size() - 4, 4, ".rot") == 0;
            const float difference = angle ? wrappedDegrees(value - probe.expected) : value - probe.expected;
            EXPECT_NEAR(difference, 0.0f, 1e-3f) << "frame " << step << ", " << probe.what << " is " << value;
        }
        ++sample;
    }
}

// A parent mirrored by scaleX -1 (and stretched by scaleY 3): noScale keeps
// the mirror, noScaleOrReflection turns it into a half turn; the skeleton's
// own mirror is not the parent's.
TEST_F(SkeletonReferenceTest, ReflectionIsKeptOnlyWhereTheModeSaysSo)
{
    test::skeletons::SkeletonJsonWriter w;
    w.bone("root").bone("mirror", "root").boneExtra("\"scaleX\": -1, \"scaleY\": 3");
    for (const char* mode : {"noScale", "noScaleOrReflection", "noRotationOrReflection", "onlyTranslation"})
        w.bone(mode, "mirror", 10, 0).boneExtra(std::string("\"transform\": \"") + mode + "\"");
    test::LoadedSkeleton loaded = load(w.str());
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    const struct {
        float skeletonScaleX;
        const char* bone;
        float a, b, c, d, worldX;
    } rows[] = {
        {1, "noScale", -1, 0, 0, 1, -10},
        {1, "noScaleOrReflection", -1, 0, 0, -1, -10},
        {1, "noRotationOrReflection", 1, 0, 0, 3, -10},
        {1, "onlyTranslation", 1, 0, 0, 1, -10},
        // Mirrored twice: the whole skeleton by -1 as well.
        {-1, "noScale", 1, 0, 0, 1, 10},
        {-1, "noScaleOrReflection", 1, 0, 0, -1, 10},
        {-1, "onlyTranslation", -1, 0, 0, 1, 10},
    };
    for (const auto& row : rows) {
        spine::Skeleton skeleton(loaded.data.get());
        skeleton.scaleX = row.skeletonScaleX;
        skeleton.updateWorldTransform();
        const spine::Bone& bone = *skeleton.findBone(row.bone);
        SCOPED_TRACE(std::string(row.bone) + " at skeleton scale " + std::to_string(row.skeletonScaleX));
        EXPECT_NEAR(bone.a, row.a, 1e-5f);
        EXPECT_NEAR(bone.b, row.b, 1e-5f);
        EXPECT_NEAR(bone.c, row.c, 1e-5f);
        EXPECT_NEAR(bone.d, row.d, 1e-5f);
        EXPECT_NEAR(bone.worldX, row.worldX, 1e-5f);
    }
}

// Meshes on regions packed with their whitespace stripped (8 x 6 of a 10 x 10
// image): the texture coordinates span the whole original image, in page
// pixels of the 64 x 64 page.
TEST_F(SkeletonReferenceTest, MeshesOnTrimmedRegionsSpanTheOriginalImage)
{
    test::LoadedSkeleton loaded = load(readReference("trim.json"), readReference("trim.atlas"));
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    const struct {
        const char* slot;
        float pixels[8];
    } rows[] = {
        {"m", {-1, 8, 9, 8, 9, -2, -1, -2}},
        // Packed a quarter turn round at (20, 0).
        {"r", {28, 9, 28, -1, 18, -1, 18, 9}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slot);
        const auto* mesh = static_cast<const spine::MeshAttachment*>(skeleton.findSlot(row.slot)->attachment);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->uvs.size(), 8u);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(mesh->uvs[static_cast<std::size_t>(i)] * 64.0f, row.pixels[i], 1e-3f) << i;
    }
}

// Deform keys on a bounding box: the box grows from the setup square (5
// each way) to twice its size over a second, and bounds queries follow it.
TEST_F(SkeletonReferenceTest, BoundsFollowADeformedBox)
{
    test::LoadedSkeleton loaded = load(readReference("bbox-deform.json"), readReference("lab.atlas"));
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    spine::AnimationStateData stateData(loaded.data.get());
    spine::AnimationState state(&stateData);
    state.setAnimation(0, loaded.data->findAnimation("grow"), true);
    spine::SkeletonBounds bounds;
    const struct {
        float delta;   // since the row before
        float half;    // of the box's side
        bool hitAtSix; // (6, 6) inside
    } rows[] = {{0.0f, 5.0f, false}, {0.001f, 5.005f, false}, {0.5f, 7.505f, true}, {0.25f, 8.755f, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.half);
        state.update(row.delta);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        const std::vector<float> box = worldVertices(*skeleton.findSlot("box"));
        const float expected[8] = {-row.half, -row.half, row.half, -row.half, row.half, row.half, -row.half, row.half};
        ASSERT_EQ(box.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(box[i], expected[i], 1e-3f) << i;
        bounds.update(skeleton);
        EXPECT_NEAR(bounds.minX, -row.half, 1e-3f);
        EXPECT_NEAR(bounds.maxY, row.half, 1e-3f);
        EXPECT_EQ(bounds.containsPoint(6, 6) != nullptr, row.hitAtSix);
    }
}

// A file of a later major version is refused by its version, with a line.
TEST_F(SkeletonReferenceTest, LaterFormatVersionsAreRefused)
{
    const struct {
        const char* version;
        bool read;
    } rows[] = {{"3.8.99", true},
                {"3.7.94", true},
                {"4.0.31", false},
                {"4.1.00", false},
                {"10.0", false},
                // A major number past every integer is still a later one.
                {"99999999999999999999.1", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        logCapture->clear();
        test::LoadedSkeleton loaded = load(std::string("{\"skeleton\": {\"spine\": \"") + row.version +
                                           "\"}, \"bones\": [{\"name\": \"root\"}]}");
        EXPECT_EQ(loaded.data != nullptr, row.read);
        if (!row.read) {
            ASSERT_EQ(logCapture->size(), 1u);
            EXPECT_NE(logCapture->line(0).find(std::string("version ") + row.version + " is not read"),
                      std::string::npos)
                << logCapture->line(0);
        }
    }
}

const ReferenceCase kCases[] = {
    {"modes",
     "modes.json",
     nullptr,
     0.0f,
     {},
     {{0, false, "still", true, 0.0f}},
     {{0,
       {{"normal.a", 0},
        {"normal.b", -1},
        {"normal.c", 2},
        {"normal.d", 0},
        {"onlyTranslation.a", 1},
        {"onlyTranslation.b", 0},
        {"onlyTranslation.c", 0},
        {"onlyTranslation.d", 1},
        {"noRotationOrReflection.a", 1},
        {"noRotationOrReflection.b", 0},
        {"noRotationOrReflection.c", 0},
        {"noRotationOrReflection.d", 2},
        {"noScale.a", 0},
        {"noScale.b", -1},
        {"noScale.c", 1},
        {"noScale.d", 0},
        {"noScaleOrReflection.a", 0},
        {"noScaleOrReflection.b", -1},
        {"noScaleOrReflection.c", 1},
        {"noScaleOrReflection.d", 0}}}}},
    // One Bezier (0.25, 0, 0.75, 1) over a second: rotation 0 to 90, x 0 to
    // 100, read through the ten-step polyline.
    {"curve",
     "curve.json",
     nullptr,
     0.0f,
     {},
     {{0, false, "ease", false, 0.0f}},
     {{0, {{"b.rot", 0}, {"b.x", 0}}},
      {3, {{"b.rot", 3.82979f}, {"b.x", 4.25532f}}},
      {6, {{"b.rot", 11.70874f}, {"b.x", 13.00971f}}},
      {9, {{"b.rot", 21.79817f}, {"b.x", 24.22018f}}},
      {12, {{"b.rot", 33.10714f}, {"b.x", 36.78571f}}},
      {15, {{"b.rot", 45}, {"b.x", 50}}},
      {18, {{"b.rot", 56.89286f}, {"b.x", 63.21429f}}},
      {21, {{"b.rot", 68.20183f}, {"b.x", 75.77982f}}},
      {24, {{"b.rot", 78.29126f}, {"b.x", 86.99029f}}},
      {27, {{"b.rot", 86.17021f}, {"b.x", 95.74468f}}},
      {30, {{"b.rot", 90}, {"b.x", 100}}}}},
    // A keys p.x 100, q.x 50, s 170 degrees; B keys p.x -100, r.y 80, s -170;
    // C keys p.y 60. Set at frame 10, mixed over 0.2 s: s passes 180, not 0,
    // and q (keyed only by A) returns to its setup pose.
    {"mix_shortest_way_and_back_to_setup",
     "mixlab.json",
     nullptr,
     0.0f,
     {{"A", "B", 0.2f}},
     {{0, false, "A", true, 0.0f}, {10, false, "B", true, 0.0f}},
     {{9, {{"p.x", 100}, {"p.y", 0}, {"q.x", 50}, {"r.y", 0}, {"s.rot", 170}}},
      {10, {{"p.x", 66.6667f}, {"p.y", 0}, {"q.x", 41.6667f}, {"r.y", 13.3333f}, {"s.rot", 173.3333f}}},
      {11, {{"p.x", 33.3333f}, {"p.y", 0}, {"q.x", 33.3333f}, {"r.y", 26.6667f}, {"s.rot", 176.6667f}}},
      {12, {{"p.x", 0}, {"p.y", 0}, {"q.x", 25}, {"r.y", 40}, {"s.rot", -180}}},
      {13, {{"p.x", -33.3333f}, {"p.y", 0}, {"q.x", 16.6667f}, {"r.y", 53.3333f}, {"s.rot", -176.6667f}}},
      {14, {{"p.x", -66.6667f}, {"p.y", 0}, {"q.x", 8.3333f}, {"r.y", 66.6667f}, {"s.rot", -173.3333f}}},
      {15, {{"p.x", -100}, {"p.y", 0}, {"q.x", 0}, {"r.y", 80}, {"s.rot", -170}}},
      {16, {{"p.x", -100}, {"p.y", 0}, {"q.x", 0}, {"r.y", 80}, {"s.rot", -170}}},
      {17, {{"p.x", -100}, {"p.y", 0}, {"q.x", 0}, {"r.y", 80}, {"s.rot", -170}}},
      {18, {{"p.x", -100}, {"p.y", 0}, {"q.x", 0}, {"r.y", 80}, {"s.rot", -170}}},
      {19, {{"p.x", -100}, {"p.y", 0}, {"q.x", 0}, {"r.y", 80}, {"s.rot", -170}}},
      {20, {{"p.x", -100}, {"p.y", 0}, {"q.x", 0}, {"r.y", 80}, {"s.rot", -170}}}}},
    // C interrupts the A to B mix at frame 12: B stays at the weight it had
    // reached while C mixes in over it. s, keyed by A and B but not by C,
    // fades from A's hold to its setup pose over C's mix.
    {"interrupted_mix",
     "mixlab.json",
     nullptr,
     0.2f,
     {},
     {{0, false, "A", true, 0.0f}, {10, false, "B", true, 0.0f}, {12, false, "C", true, 0.0f}},
     {{10, {{"p.x", 66.6667f}, {"p.y", 0}, {"q.x", 41.6667f}, {"r.y", 13.3333f}, {"s.rot", 173.3333f}}},
      {11, {{"p.x", 33.3333f}, {"p.y", 0}, {"q.x", 33.3333f}, {"r.y", 26.6667f}, {"s.rot", 176.6667f}}},
      {12, {{"p.x", 37.037f}, {"p.y", 10}, {"q.x", 25}, {"r.y", 22.2222f}, {"s.rot", 155.0926f}}},
      {13, {{"p.x", 37.037f}, {"p.y", 20}, {"q.x", 16.6667f}, {"r.y", 17.7778f}, {"s.rot", 130.3704f}}},
      {14, {{"p.x", 33.3333f}, {"p.y", 30}, {"q.x", 8.3333f}, {"r.y", 13.3333f}, {"s.rot", 102.5f}}},
      {15, {{"p.x", 25.9259f}, {"p.y", 40}, {"q.x", 0}, {"r.y", 8.8889f}, {"s.rot", 71.4815f}}},
      {16, {{"p.x", 14.8148f}, {"p.y", 50}, {"q.x", 0}, {"r.y", 4.4444f}, {"s.rot", 37.3148f}}},
      {17, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}},
      {18, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}},
      {19, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}},
      {20, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}},
      {21, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}},
      {22, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}},
      {23, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}},
      {24, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}}}},
    // B and C set in the same frame: B was never applied and is dropped; C
    // mixes from A.
    {"entry_never_applied_is_dropped",
     "mixlab.json",
     nullptr,
     0.2f,
     {},
     {{0, false, "A", true, 0.0f}, {10, false, "B", true, 0.0f}, {10, false, "C", true, 0.0f}},
     {{10, {{"p.x", 83.3333f}, {"p.y", 10}, {"q.x", 41.6667f}, {"r.y", 0}, {"s.rot", 141.6667f}}},
      {11, {{"p.x", 66.6667f}, {"p.y", 20}, {"q.x", 33.3333f}, {"r.y", 0}, {"s.rot", 113.3333f}}},
      {12, {{"p.x", 50}, {"p.y", 30}, {"q.x", 25}, {"r.y", 0}, {"s.rot", 85}}},
      {13, {{"p.x", 33.3333f}, {"p.y", 40}, {"q.x", 16.6667f}, {"r.y", 0}, {"s.rot", 56.6667f}}},
      {14, {{"p.x", 16.6667f}, {"p.y", 50}, {"q.x", 8.3333f}, {"r.y", 0}, {"s.rot", 28.3333f}}},
      {15, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}},
      {16, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}},
      {17, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}},
      {18, {{"p.x", 0}, {"p.y", 60}, {"q.x", 0}, {"r.y", 0}, {"s.rot", 0}}}}},
    // Once (1 s) held past its end; Slow queued at 2 s with no delay starts
    // from its beginning, counted from the track time.
    {"queued_after_held_entry",
     "mixlab.json",
     nullptr,
     0.0f,
     {},
     {{0, false, "Once", false, 0.0f}, {60, true, "Slow", false, 0.0f}},
     {{59, {{"t.x", 100}, {"t.y", 0}}},
      {60, {{"t.x", 0}, {"t.y", 3.3333f}}},
      {61, {{"t.x", 0}, {"t.y", 6.6667f}}},
      {62, {{"t.x", 0}, {"t.y", 10}}},
      {63, {{"t.x", 0}, {"t.y", 13.3333f}}},
      {64, {{"t.x", 0}, {"t.y", 16.6667f}}},
      {65, {{"t.x", 0}, {"t.y", 20}}},
      {66, {{"t.x", 0}, {"t.y", 23.3333f}}}}},
    {"queued_after_held_entry_with_mix",
     "mixlab.json",
     nullptr,
     0.2f,
     {},
     {{0, false, "Once", false, 0.0f}, {60, true, "Slow", false, 0.0f}},
     {{59, {{"t.x", 100}, {"t.y", 0}}},
      {61, {{"t.x", 66.6667f}, {"t.y", 8.8889f}}},
      {63, {{"t.x", 33.3333f}, {"t.y", 22.2222f}}},
      {65, {{"t.x", 0}, {"t.y", 40}}},
      {67, {{"t.x", 0}, {"t.y", 46.6667f}}},
      {69, {{"t.x", 0}, {"t.y", 53.3333f}}},
      {71, {{"t.x", 0}, {"t.y", 60}}}}},
    // A two-colour key from white on black to (1, 0, 0, 0x80) on green.
    {"two_colour_tint",
     "tint.json",
     nullptr,
     0.0f,
     {},
     {{0, false, "fade", false, 0.0f}},
     {{0, {{"s.lr", 1}, {"s.lg", 1}, {"s.lb", 1}, {"s.la", 1}, {"s.dr", 0}, {"s.dg", 0}, {"s.db", 0}}},
      {15, {{"s.lr", 1}, {"s.lg", 0.5f}, {"s.lb", 0.5f}, {"s.la", 0.75098f}, {"s.dr", 0}, {"s.dg", 0.5f}, {"s.db", 0}}},
      {30, {{"s.lr", 1}, {"s.lg", 0}, {"s.lb", 0}, {"s.la", 0.50196f}, {"s.dr", 0}, {"s.dg", 1}, {"s.db", 0}}}}},
    // "sword" belongs to the skin "armed": under "unarmed" it is neither
    // posed nor is its slot shown.
    {"skin_bone_inactive",
     "skinbones.json",
     "unarmed",
     0.0f,
     {},
     {{0, false, "still", true, 0.0f}},
     {{0,
       {{"sword.active", 0},
        {"sword.a", 0},
        {"sword.b", 0},
        {"sword.c", 0},
        {"sword.d", 0},
        {"sword.wx", 0},
        {"sword.wy", 0},
        {"blade.shown", 0}}}}},
    {"skin_bone_active",
     "skinbones.json",
     "armed",
     0.0f,
     {},
     {{0, false, "still", true, 0.0f}},
     {{0,
       {{"sword.active", 1}, {"sword.a", 1}, {"sword.d", 1}, {"sword.wx", 20}, {"sword.wy", 0}, {"blade.shown", 1}}}}},
    // Once (1 s, x 0 to 100) with Slow (2 s, y 0 to 200) queued 0.51 s
    // after it, mixed over 0.2 s.
    {"queued_delay_off_frame",
     "mixlab.json",
     nullptr,
     0.2f,
     {},
     {{0, false, "Once", false, 0.0f}, {0, true, "Slow", false, 0.51f}},
     {{14, {{"t.x", 46.6667f}, {"t.y", 0}}},
      {15, {{"t.x", 50}, {"t.y", 0}}},
      {16, {{"t.x", 53.3333f}, {"t.y", 0}}},
      {17, {{"t.x", 47.2222f}, {"t.y", 0.9444f}}},
      {18, {{"t.x", 40}, {"t.y", 3}}},
      {19, {{"t.x", 31.6667f}, {"t.y", 6.1667f}}},
      {20, {{"t.x", 22.2222f}, {"t.y", 10.4444f}}},
      {21, {{"t.x", 11.6667f}, {"t.y", 15.8333f}}},
      {22, {{"t.x", 0}, {"t.y", 22.3333f}}},
      {23, {{"t.x", 0}, {"t.y", 25.6667f}}},
      {24, {{"t.x", 0}, {"t.y", 29}}}}},
    // Two-bone chains under parents scaled 2 in x only, mirrored in x and
    // mirrored in y: every chain's end reaches its target.
    {"ik_parent_scale",
     "ik-parent-scale.json",
     nullptr,
     0.0f,
     {},
     {{0, false, "still", true, 0.0f}},
     {{0,
       {{"uniform1.a", 0.531f},      {"uniform1.b", -0.847f},     {"uniform1.c", 0.847f},    {"uniform1.d", 0.531f},
        {"uniform2.a", 0.969f},      {"uniform2.b", 0.247f},      {"uniform2.c", -0.247f},   {"uniform2.d", 0.969f},
        {"uniform2.wx", 53.107f},    {"uniform2.wy", 84.733f},    {"uniform2.tx", 150},      {"uniform2.ty", 60},
        {"stretched1.a", 1.012f},    {"stretched1.b", -0.863f},   {"stretched1.c", 1.725f},  {"stretched1.d", 0.506f},
        {"stretched2.a", 0.994f},    {"stretched2.b", 0.883f},    {"stretched2.c", -0.263f}, {"stretched2.d", 1.779f},
        {"stretched2.wx", 50.586f},  {"stretched2.wy", 86.262f},  {"stretched2.tx", 150},    {"stretched2.ty", 60},
        {"mirroredX1.a", -0.531f},   {"mirroredX1.b", 0.847f},    {"mirroredX1.c", 0.847f},  {"mirroredX1.d", 0.531f},
        {"mirroredX2.a", -0.969f},   {"mirroredX2.b", -0.247f},   {"mirroredX2.c", -0.247f}, {"mirroredX2.d", 0.969f},
        {"mirroredX2.wx", -53.107f}, {"mirroredX2.wy", 84.733f},  {"mirroredX2.tx", -150},   {"mirroredX2.ty", 60},
        {"mirroredY1.a", 0.969f},    {"mirroredY1.b", -0.247f},   {"mirroredY1.c", -0.247f}, {"mirroredY1.d", -0.969f},
        {"mirroredY2.a", 0.531f},    {"mirroredY2.b", 0.847f},    {"mirroredY2.c", 0.847f},  {"mirroredY2.d", -0.531f},
        {"mirroredY2.wx", 96.893f},  {"mirroredY2.wy", -24.733f}, {"mirroredY2.tx", 150},    {"mirroredY2.ty", 60}}}}},
    // World transform constraints in relative mode: the target's world point
    // is added to the translation; its shear counts from a right angle.
    {"transform_relative",
     "transform-relative.json",
     nullptr,
     0.0f,
     {},
     {{0, false, "still", true, 0.0f}},
     {{0, {{"onlyTranslate.a", 0.94f}, {"onlyTranslate.b", 0.342f},   {"onlyTranslate.c", -0.342f},
           {"onlyTranslate.d", 0.94f}, {"onlyTranslate.wx", 56.144f}, {"onlyTranslate.wy", 34.302f},
           {"onlyRotate.a", 0.906f},   {"onlyRotate.b", -0.423f},     {"onlyRotate.c", 0.423f},
           {"onlyRotate.d", 0.906f},   {"onlyRotate.wx", 10},         {"onlyRotate.wy", 0},
           {"onlyScale.a", 1.597f},    {"onlyScale.b", 0.274f},       {"onlyScale.c", -0.581f},
           {"onlyScale.d", 0.752f},    {"onlyScale.wx", 10},          {"onlyScale.wy", 0},
           {"onlyShear.a", 0.94f},     {"onlyShear.b", 0.087f},       {"onlyShear.c", -0.342f},
           {"onlyShear.d", 0.996f},    {"onlyShear.wx", 10},          {"onlyShear.wy", 0}}}}},
    // Deform keys on a clipping polygon: halfway (0.501 s) from the setup
    // square (5 each way) to twice its size (the bounding box of
    // bbox-deform.json is BoundsFollowADeformedBox).
    {"clip_deform",
     "clip-deform.json",
     nullptr,
     0.0f,
     {},
     {{0, false, "grow", true, 0.0f}},
     {{15,
       {{"clip.v0", -7.505f},
        {"clip.v1", -7.505f},
        {"clip.v2", 7.505f},
        {"clip.v3", -7.505f},
        {"clip.v4", 7.505f},
        {"clip.v5", 7.505f},
        {"clip.v6", -7.505f},
        {"clip.v7", 7.505f},
        {"img.v0", -5},
        {"img.v1", -5},
        {"img.v2", -5},
        {"img.v3", 5},
        {"img.v4", 5},
        {"img.v5", 5},
        {"img.v6", 5},
        {"img.v7", -5}}}},
     0.001f},
    // Up (track 1) keys "up" over Low's "low" (track 0); Other replaces Up
    // at frame 10 over 0.2 s: "up" shows until Up's mix is over.
    {"upper_track_mixing_out_shows_its_keys",
     "layer-attach.json",
     nullptr,
     0.2f,
     {},
     {{0, false, "Low", true, 0.0f}, {0, false, "Up", true, 0.0f, 1}, {10, false, "Other", true, 0.0f, 1}},
     {{9, {}, {{"s", "up"}}},
      {10, {}, {{"s", "up"}}},
      {11, {}, {{"s", "up"}}},
      {13, {}, {{"s", "up"}}},
      {15, {}, {{"s", "up"}}},
      {16, {}, {{"s", "up"}}},
      {17, {}, {{"s", "low"}}},
      {18, {}, {{"s", "low"}}}}},
    // A keys the region "r" over the mesh "m" and deforms "m"; mixing out it
    // still shows "r" to its deform keys, which therefore deform nothing,
    // and the slot is back on "m" undeformed.
    {"mixing_out_deforms_follow_its_attachment_keys",
     "mixout-deform.json",
     nullptr,
     0.2f,
     {},
     {{0, false, "A", true, 0.0f}, {10, false, "B", true, 0.0f}},
     {{9, {{"s.v0", -5}, {"s.v1", -5}, {"s.v2", -5}, {"s.v3", 5}, {"s.v4", 5}, {"s.v5", 5}}, {{"s", "r"}}},
      {10, {{"s.v0", -5}, {"s.v1", -5}, {"s.v2", 5}, {"s.v3", -5}, {"s.v4", 5}, {"s.v5", 5}}, {{"s", "m"}}},
      {12, {{"s.v4", 5}, {"s.v5", 5}, {"s.v6", -5}, {"s.v7", 5}}, {{"s", "m"}}},
      {14, {{"s.v4", 5}, {"s.v5", 5}}, {{"s", "m"}}},
      {16, {{"s.v4", 5}, {"s.v5", 5}}, {{"s", "m"}}},
      {17, {{"s.v4", 5}, {"s.v5", 5}}, {{"s", "m"}}}}},
    // Up keys "up" at 0.2 s but is replaced at 0.1 s: mixing out, an
    // additive entry sets no attachment and a replacing one's key does not
    // stand, so the slot keeps its setup attachment throughout.
    {"additive_entry_mixing_out_sets_no_attachment",
     "additive-attach.json",
     nullptr,
     0.3f,
     {},
     {{0, false, "Base", true, 0.0f}, {0, false, "Up", true, 0.0f, 1, true}, {3, false, "Other", true, 0.0f, 1, true}},
     {{2, {}, {{"s", "setup"}}},
      {3, {}, {{"s", "setup"}}},
      {5, {}, {{"s", "setup"}}},
      {6, {}, {{"s", "setup"}}},
      {7, {}, {{"s", "setup"}}},
      {9, {}, {{"s", "setup"}}},
      {12, {}, {{"s", "setup"}}},
      {13, {}, {{"s", "setup"}}},
      {20, {}, {{"s", "setup"}}},
      {30, {}, {{"s", "setup"}}}},
     0.001f},
    {"replacing_entry_mixing_out_sets_no_attachment",
     "additive-attach.json",
     nullptr,
     0.3f,
     {},
     {{0, false, "Base", true, 0.0f}, {0, false, "Up", true, 0.0f, 1}, {3, false, "Other", true, 0.0f, 1}},
     {{2, {}, {{"s", "setup"}}},
      {3, {}, {{"s", "setup"}}},
      {5, {}, {{"s", "setup"}}},
      {6, {}, {{"s", "setup"}}},
      {7, {}, {{"s", "setup"}}},
      {9, {}, {{"s", "setup"}}},
      {12, {}, {{"s", "setup"}}},
      {13, {}, {{"s", "setup"}}},
      {20, {}, {{"s", "setup"}}},
      {30, {}, {{"s", "setup"}}}},
     0.001f},
    // An added layer (alpha 0.6) fading out while its scale key has the
    // other sign from the pose beneath: the pose keeps its sign and the key
    // adds its magnitude. Bone c is mirrored in its setup pose (scale x -1),
    // so its keys are too.
    {"additive_scale_mixing_out_keeps_the_sign_beneath",
     "additive-scale.json",
     nullptr,
     0.3f,
     {},
     {{0, false, "Base", true, 0.0f},
      {3, false, "Neg", true, 0.0f, 1, true, 0.6f},
      {10, false, "Other", true, 0.0f, 1, true, 0.6f}},
     {{9, world({{"b", {-2.7f, 0, 0, 2.3f, 0, 0, -2.7f, 2.3f}}, {"c", {2.7f, 0, 0, 2.3f, 0, 0, 2.7f, 2.3f}}})},
      {10, world({{"b", {2.734f, 0, 0, 2.266f, 0, 0, 2.734f, 2.266f}},
                  {"c", {-2.734f, 0, 0, 2.266f, 0, 0, -2.734f, 2.266f}}})},
      {11, world({{"b", {2.768f, 0, 0, 2.232f, 0, 0, 2.768f, 2.232f}},
                  {"c", {-2.768f, 0, 0, 2.232f, 0, 0, -2.768f, 2.232f}}})},
      {13, world({{"b", {2.834f, 0, 0, 2.166f, 0, 0, 2.834f, 2.166f}},
                  {"c", {-2.834f, 0, 0, 2.166f, 0, 0, -2.834f, 2.166f}}})},
      {15, world({{"b", {2.901f, 0, 0, 2.099f, 0, 0, 2.901f, 2.099f}},
                  {"c", {-2.901f, 0, 0, 2.099f, 0, 0, -2.901f, 2.099f}}})},
      {17, world({{"b", {2.968f, 0, 0, 2.032f, 0, 0, 2.968f, 2.032f}},
                  {"c", {-2.968f, 0, 0, 2.032f, 0, 0, -2.968f, 2.032f}}})},
      {19, world({{"b", {3, 0, 0, 2, 0, 0, 3, 2}}, {"c", {-3, 0, 0, 2, 0, 0, -3, 2}}})},
      {20, world({{"b", {3, 0, 0, 2, 0, 0, 3, 2}}, {"c", {-3, 0, 0, 2, 0, 0, -3, 2}}})},
      {25, world({{"b", {3, 0, 0, 2, 0, 0, 3, 2}}, {"c", {-3, 0, 0, 2, 0, 0, -3, 2}}})}},
     0.001f},
    // The same with the layers' keys swapped: the added key is positive over
    // a negative pose.
    {"additive_scale_mixing_out_over_a_negative_pose",
     "additive-scale.json",
     nullptr,
     0.3f,
     {},
     {{0, false, "Neg", true, 0.0f},
      {3, false, "Base", true, 0.0f, 1, true, 0.6f},
      {10, false, "Other", true, 0.0f, 1, true, 0.6f}},
     {{9, world({{"b", {1.7f, 0, 0, 2.1f, 0, 0, 1.7f, 2.1f}}, {"c", {-1.7f, 0, 0, 2.1f, 0, 0, -1.7f, 2.1f}}})},
      {10, world({{"b", {-2.625f, 0, 0, 2.031f, 0, 0, -2.625f, 2.031f}},
                  {"c", {2.625f, 0, 0, 2.031f, 0, 0, 2.625f, 2.031f}}})},
      {11, world({{"b", {-2.359f, 0, 0, 1.965f, 0, 0, -2.359f, 1.965f}},
                  {"c", {2.359f, 0, 0, 1.965f, 0, 0, 2.359f, 1.965f}}})},
      {13, world({{"b", {-1.825f, 0, 0, 1.831f, 0, 0, -1.825f, 1.831f}},
                  {"c", {1.825f, 0, 0, 1.831f, 0, 0, 1.825f, 1.831f}}})},
      {15, world({{"b", {-1.292f, 0, 0, 1.698f, 0, 0, -1.292f, 1.698f}},
                  {"c", {1.292f, 0, 0, 1.698f, 0, 0, 1.292f, 1.698f}}})},
      {17, world({{"b", {-0.759f, 0, 0, 1.565f, 0, 0, -0.759f, 1.565f}},
                  {"c", {0.759f, 0, 0, 1.565f, 0, 0, 0.759f, 1.565f}}})},
      {19, world({{"b", {-0.5f, 0, 0, 1.5f, 0, 0, -0.5f, 1.5f}}, {"c", {0.5f, 0, 0, 1.5f, 0, 0, 0.5f, 1.5f}}})},
      {20, world({{"b", {-0.5f, 0, 0, 1.5f, 0, 0, -0.5f, 1.5f}}, {"c", {0.5f, 0, 0, 1.5f, 0, 0, 0.5f, 1.5f}}})},
      {25, world({{"b", {-0.5f, 0, 0, 1.5f, 0, 0, -0.5f, 1.5f}}, {"c", {0.5f, 0, 0, 1.5f, 0, 0, 0.5f, 1.5f}}})}},
     0.001f},
    // Local transform constraints taking the target's scale (al_scale) and
    // shear (al_shear) absolutely: the mixed scale becomes the bone's scale
    // as a factor of its own; the shear follows the target in the same
    // update.
    {"transform_local_scale_and_shear_at_setup",
     "transform-channels.json",
     nullptr,
     0.0f,
     {},
     {{0, false, "still", true, 0.0f}},
     {{0, world({{"al_scale", {0.698f, 0.69f, -1.187f, 0.81f, -2.312f, -0.363f}},
                 {"al_shear", {0.592f, 0.677f, -1.005f, 1.06f, -1.532f, -0.813f}}})},
      {1, world({{"al_scale", {0.698f, 0.69f, -1.187f, 0.81f, -2.312f, -0.363f}},
                 {"al_shear", {0.592f, 0.677f, -1.005f, 1.06f, -1.532f, -0.813f}}})}}},
    {"transform_local_scale_and_shear_following_a_moving_target",
     "transform-channels.json",
     nullptr,
     0.0f,
     {},
     {{0, false, "move", true, 0.0f}},
     {{0, world({{"al_scale", {0.698f, 0.69f, -1.181f, 0.812f, -2.303f, -0.335f}},
                 {"al_shear", {0.593f, 0.676f, -1.004f, 1.061f, -1.523f, -0.784f}}})},
      {1, world({{"al_scale", {0.66f, 0.676f, -0.994f, 0.886f, -2.048f, 0.599f}},
                 {"al_shear", {0.645f, 0.631f, -0.972f, 1.087f, -1.246f, 0.191f}}})},
      {3, world({{"al_scale", {0.533f, 0.631f, -0.645f, 1.035f, -1.686f, 2.499f}},
                 {"al_shear", {0.743f, 0.539f, -0.899f, 1.133f, -0.846f, 2.178f}}})},
      {6, world({{"al_scale", {0.227f, 0.516f, -0.2f, 1.256f, -1.521f, 5.395f}},
                 {"al_shear", {0.874f, 0.394f, -0.772f, 1.185f, -0.64f, 5.209f}}})},
      {9, world({{"al_scale", {-0.196f, 0.347f, 0.124f, 1.463f, -1.81f, 8.281f}},
                 {"al_shear", {0.984f, 0.245f, -0.625f, 1.217f, -0.911f, 8.235f}}})},
      {12, world({{"al_scale", {-0.703f, 0.125f, 0.305f, 1.645f, -2.547f, 11.086f}},
                  {"al_shear", {1.07f, 0.094f, -0.464f, 1.228f, -1.652f, 11.181f}}})},
      {15, world({{"al_scale", {-1.25f, -0.145f, 0.322f, 1.787f, -3.714f, 13.741f}},
                  {"al_shear", {1.129f, -0.056f, -0.291f, 1.219f, -2.845f, 13.976f}}})},
      {18, world({{"al_scale", {-0.753f, -0.388f, 0.072f, 1.6f, -5.282f, 16.181f}},
                  {"al_shear", {1.161f, -0.291f, -0.11f, 1.197f, -4.46f, 16.549f}}})},
      {21, world({{"al_scale", {-0.221f, -0.578f, -0.014f, 1.385f, -7.212f, 18.346f}},
                  {"al_shear", {1.164f, -0.518f, 0.073f, 1.128f, -6.458f, 18.837f}}})},
      {24, world({{"al_scale", {0.306f, -0.711f, 0.068f, 1.153f, -9.458f, 20.182f}},
                  {"al_shear", {1.138f, -0.728f, 0.254f, 1.015f, -8.79f, 20.785f}}})},
      {27, world({{"al_scale", {0.788f, -0.787f, 0.312f, 0.917f, -11.962f, 21.644f}},
                  {"al_shear", {1.085f, -0.911f, 0.429f, 0.862f, -11.397f, 22.345f}}})},
      {30, world({{"al_scale", {0.698f, 0.69f, -1.181f, 0.812f, -2.303f, -0.335f}},
                  {"al_shear", {0.593f, 0.676f, -1.004f, 1.061f, -1.523f, -0.784f}}})}},
     0.001f},
    // IK at mix 0.5 on bones posed at 600 and -600 degrees (one bone each)
    // and on a two-bone chain whose parent is at 600: the change toward the
    // target is brought into range by one turn only, so each bone ends half
    // a turn from where a full wrap would put it.
    {"ik_change_turned_back_once",
     "ik-wrap.json",
     nullptr,
     0.0f,
     {},
     {{0, false, "still", true, 0.0f}},
     {{0, world({{"one600", {-0.841f, -0.541f, 0.541f, -0.841f, 0, 0}},
                 {"one_m600", {-0.024f, 1, -1, -0.024f, 5, 0}},
                 {"two600_1", {-0.667f, -0.745f, 0.745f, -0.667f, 15, 0}},
                 {"two600_2", {-1, 0.03f, -0.03f, -1, -25.042f, 44.684f}}})},
      {1, world({{"one600", {-0.841f, -0.541f, 0.541f, -0.841f, 0, 0}},
                 {"one_m600", {-0.024f, 1, -1, -0.024f, 5, 0}},
                 {"two600_1", {-0.667f, -0.745f, 0.745f, -0.667f, 15, 0}},
                 {"two600_2", {-1, 0.03f, -0.03f, -1, -25.042f, 44.684f}}})}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SkeletonReferenceTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

} // namespace
} // namespace e2d
