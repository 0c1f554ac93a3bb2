// Timelines read from generated .csb files and JSON texts through the cache:
// one prototype per file name, clones handed out, frame kinds and their
// values, and the property order of the timelines.
#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Node.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/AlphaFrame.h"
#include "editor-support/studio/timeline/AnchorPointFrame.h"
#include "editor-support/studio/timeline/BlendFuncFrame.h"
#include "editor-support/studio/timeline/ColorFrame.h"
#include "editor-support/studio/timeline/EventFrame.h"
#include "editor-support/studio/timeline/InnerActionFrame.h"
#include "editor-support/studio/timeline/PlayableFrame.h"
#include "editor-support/studio/timeline/PositionFrame.h"
#include "editor-support/studio/timeline/RotationFrame.h"
#include "editor-support/studio/timeline/RotationSkewFrame.h"
#include "editor-support/studio/timeline/ScaleFrame.h"
#include "editor-support/studio/timeline/SkewFrame.h"
#include "editor-support/studio/timeline/TextureFrame.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "editor-support/studio/timeline/VisibleFrame.h"
#include "editor-support/studio/timeline/ZOrderFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace {

using namespace ::studio::timeline;
using test::studio::FrameSpec;
using test::studio::LayoutSpec;
using test::studio::TimelineSpec;

// createAction is static while the other calls go through the instance cache() returns, and both
// reach the same prototypes. A prototype stays under its file name until it is removed, so the
// tests below load different content under a different name, unless reuse of a name is the very
// thing they check.
class TimelineCacheTest : public test::StudioFixture {
protected:
    ActionTimelineCache* cache() { return ActionTimelineCache::getInstance(); }
};

// Writes one file twice with different durations and tells from the duration which version a call
// returned: 12 means the cached prototype, 99 a fresh read.
TEST_F(TimelineCacheTest, OnePrototypePerFileAndClonesHandedOut)
{
    // The same layout is built again further down with only the duration changed, so that number
    // alone tells the two files apart.
    LayoutSpec layout;
    layout.duration = 12;
    layout.timelines = {{"Position", 1, {test::studio::key(0), test::studio::key(12, 12, 0)}}};
    tree.write("anim.csb", test::studio::buildCsb(layout));

    // This first call reads the file and keeps the prototype, but what it returns is already a
    // clone.
    ActionTimeline* first = cache()->createActionWithFlatBuffersFile("anim.csb");
    // A changed file is not read again while the prototype is cached.
    layout.duration = 99;
    // Same path as before: if the next call read the file again, it would report 99 instead of 12.
    tree.write("anim.csb", test::studio::buildCsb(layout));
    ActionTimeline* second = ActionTimelineCache::createAction("anim.csb");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The second action came from the static call, so the 12 also shows that it shares the
    // prototype loaded through the instance.
    EXPECT_EQ(second->getDuration(), 12);
    // Cloning goes down to the timelines. With shared timelines, two running clones would fight
    // over the node each timeline is bound to.
    EXPECT_NE(first->getTimelines().at(0), second->getTimelines().at(0));
    // The load call returns the shared prototype itself, hence the same pointer twice, where the
    // create calls return a new object each time.
    EXPECT_EQ(cache()->loadAnimationActionWithFlatBuffersFile("anim.csb"),
              cache()->loadAnimationActionWithFlatBuffersFile("anim.csb"));

    // Removing the entry is what makes the changed file visible. CSLoader then reads the 99
    // version.
    cache()->removeAction("anim.csb");
    EXPECT_EQ(CSLoader::createTimeline("anim.csb")->getDuration(), 99);

    // Names by suffix, compared exactly.
    EXPECT_EQ(ActionTimelineCache::createAction("anim.CSB"), nullptr);
    // A name without a suffix matches no reader, so it yields null even though anim.csb exists.
    EXPECT_EQ(ActionTimelineCache::createAction("anim"), nullptr);
    EXPECT_EQ(ActionTimelineCache::createAction("missing.csb"), nullptr);
    EXPECT_EQ(cache()->loadAnimationActionWithFlatBuffersFile("missing.csb"), nullptr);
}

// Builds one file that holds a timeline for many property names, then checks which frame class
// each became and what its values turned into.
TEST_F(TimelineCacheTest, FrameKindsAndValuesFromTheFile)
{
    // Only sheet.plist is written. The gone.plist named further down has no file behind it.
    writePlist("sheet.plist", metadata(0));
    FrameSpec easedPosition = test::studio::key(0, 1, 2);
    // Easing is switched on and given points, but no easing type is set. The reader turns that
    // combination into type -1 and keeps the points.
    easedPosition.easing = true;
    easedPosition.easingPoints = {{0.1f, 0.2f}, {0.3f, 0.4f}};
    FrameSpec alpha;
    // Does not fit a byte: 300 - 256 = 44 is what the frame ends up with.
    alpha.value = 300;
    alpha.easing = true;
    // A type that would show up in getTweenType if alpha keys took it over. The check below
    // expects 0.
    alpha.easingType = 4;
    FrameSpec event;
    event.frameIndex = 3;
    event.text = "hit";
    FrameSpec localTexture;
    localTexture.text = "atlas.png";
    FrameSpec sheetTexture;
    sheetTexture.frameIndex = 1;
    sheetTexture.text = "red";
    sheetTexture.resourceType = 1;
    sheetTexture.plistFile = "sheet.plist";
    // Differs from sheetTexture in its frame index and in a plist that does not exist, so the
    // empty name expected for it comes from the missing sheet.
    FrameSpec lostTexture;
    lostTexture.frameIndex = 2;
    lostTexture.text = "red";
    lostTexture.resourceType = 1;
    lostTexture.plistFile = "gone.plist";
    FrameSpec inner;
    inner.text = "-- ALL --";
    inner.innerActionType = 1;
    FrameSpec blend;

    LayoutSpec layout;
    layout.duration = 10;
    // Leaves the field out of the file rather than writing a value. A .csb without it gives speed
    // 0, while a JSON text without it gives 1.
    layout.speed.reset();
    layout.animations = {{"run", 2, 8}};
    // Listed out of name order, so the positions checked below come from sorting and not from the
    // order in the file. Ten entries go in, and nine remain once the one with the empty property
    // is dropped.
    layout.timelines = {
        {"Scale", 1, {test::studio::key(0, 2, 2)}},
        {"Position", 1, {easedPosition}},
        {"AnchorPoint", 1, {test::studio::key(0, 0.5f, 0.5f)}},
        {"Alpha", 1, {alpha}},
        {"FrameEvent", 1, {event}},
        {"FileData", 1, {localTexture, sheetTexture, lostTexture}},
        {"ActionValue", 1, {inner}},
        {"BlendFunc", 1, {blend}},
        {"Unheard", 1, {test::studio::key(0)}},
        {"", 1, {test::studio::key(0)}},
    };
    tree.write("kinds.csb", test::studio::buildCsb(layout));
    // The prototype is inspected directly, with no clone in between, so the order seen is the one
    // the reader produced.
    ActionTimeline* action = cache()->loadAnimationActionWithFlatBuffersFile("kinds.csb");
    ASSERT_NE(action, nullptr);

    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 0.0f) << "no speed field: the action does not advance";
    EXPECT_TRUE(action->IsAnimationInfoExists("run"));
    EXPECT_EQ(action->getAnimationInfo("run").endIndex, 8);

    // Ordered by property name: ActionValue, Alpha, AnchorPoint, BlendFunc,
    // FileData, FrameEvent, Position, Scale, Unheard. The empty property is
    // dropped, the unknown one kept without frames.
    ASSERT_EQ(action->getTimelines().size(), 9u);
    EXPECT_TRUE(action->getTimelines().at(8)->getFrames().empty());
    // The first index is the place in the sorted order listed above, not the place in
    // layout.timelines: Position is second in the layout but is reached as 6. Adding a property to
    // the layout shifts the indexes after it.
    const auto frameAt = [action](std::size_t timeline, std::size_t frame) {
        return action->getTimelines().at(timeline)->getFrames().at(frame);
    };
    // These checks establish the class at each place, and the static_casts further down rely on
    // them.
    EXPECT_NE(dynamic_cast<InnerActionFrame*>(frameAt(0, 0)), nullptr);
    EXPECT_NE(dynamic_cast<AlphaFrame*>(frameAt(1, 0)), nullptr);
    EXPECT_NE(dynamic_cast<BlendFuncFrame*>(frameAt(3, 0)), nullptr);
    EXPECT_NE(dynamic_cast<TextureFrame*>(frameAt(4, 0)), nullptr);
    EXPECT_NE(dynamic_cast<EventFrame*>(frameAt(5, 0)), nullptr);
    EXPECT_NE(dynamic_cast<PositionFrame*>(frameAt(6, 0)), nullptr);

    auto* alphaFrame = static_cast<AlphaFrame*>(frameAt(1, 0));
    EXPECT_EQ(alphaFrame->getAlpha(), 44) << "300 keeps its low byte";
    EXPECT_EQ(alphaFrame->getTweenType(), 0) << "alpha keys read no easing";

    auto* position = static_cast<PositionFrame*>(frameAt(6, 0));
    EXPECT_EQ(position->getPosition(), Vec2(1, 2));
    EXPECT_EQ(position->getTweenType(), -1) << "easing data without a type is a custom curve";
    // The control points are flattened in order, x before y: {0.1, 0.2}, {0.3, 0.4} becomes four
    // numbers in a row.
    EXPECT_EQ(position->getEasingParams(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

    EXPECT_EQ(static_cast<EventFrame*>(frameAt(5, 0))->getEvent(), "hit");
    EXPECT_EQ(static_cast<EventFrame*>(frameAt(5, 0))->getFrameIndex(), 3u);
    // A texture outside a sheet is stored with its resolved full path. The JSON reader keeps the
    // name as written instead, as the TextureFrame case of the table test shows.
    EXPECT_EQ(static_cast<TextureFrame*>(frameAt(4, 0))->getTextureName(),
              FileUtils::getInstance()->fullPathForFilename("atlas.png"));
    // A texture from a sheet keeps its frame name, which is no path and is not resolved.
    EXPECT_EQ(static_cast<TextureFrame*>(frameAt(4, 1))->getTextureName(), "red");
    // The key itself stays in the timeline at its place. Only its texture name is emptied.
    EXPECT_EQ(static_cast<TextureFrame*>(frameAt(4, 2))->getTextureName(), "");
    EXPECT_EQ(static_cast<BlendFuncFrame*>(frameAt(3, 0))->getBlendFunc(), (BlendFunc{1, 771}));
    EXPECT_EQ(static_cast<InnerActionFrame*>(frameAt(0, 0))->getInnerActionType(), NoLoopAction);
}

// Covers the JSON reader from end to end: values, defaults, a creator supplied from outside,
// refused texts, and the choice of reader by suffix.
TEST_F(TimelineCacheTest, JsonTimelines)
{
    const std::string text = R"({"action": {"duration": 24, "speed": 0.5, "timelines": [
        {"frameType": "PositionFrame", "actionTag": 3, "frames": [{"frameIndex": 4, "x": 1, "y": 2, "tween": true}]},
        {"frameType": "TeapotFrame", "actionTag": 3, "frames": [{"frameIndex": 1}]}]}})";
    // The text is passed in directly, so the name serves as the cache key and as the label in log
    // lines, and no such file needs to exist.
    ActionTimeline* action = cache()->createActionFromContent("walk.json", text);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDuration(), 24);
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 0.5f);
    ASSERT_EQ(action->getTimelines().size(), 1u) << "a timeline of an unknown frame type is left out";
    // The log line for the timeline left out names the source it came from.
    EXPECT_TRUE(loggedLine("walk.json"));
    Timeline* timeline = action->getTimelines().at(0);
    EXPECT_EQ(timeline->getActionTag(), 3);
    ASSERT_EQ(timeline->getFrames().size(), 1u);
    auto* position = dynamic_cast<PositionFrame*>(timeline->getFrames().at(0));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->getFrameIndex(), 4u);
    EXPECT_TRUE(position->isTween());
    EXPECT_EQ(position->getPosition(), Vec2(1, 2));

    // A creator set by a caller replaces the kind's own.
    cache()->setFrameCreator("PositionFrame", [](const void*) -> Frame* { return PositionFrame::create(); });
    // The name has to be new. Under "walk.json" the prototype made before the creator was set
    // would be used again.
    ActionTimeline* withCreator = cache()->createActionFromContent("walk2.json", text);
    ASSERT_EQ(withCreator->getTimelines().size(), 1u);
    auto* plain = dynamic_cast<PositionFrame*>(withCreator->getTimelines().at(0)->getFrames().at(0));
    ASSERT_NE(plain, nullptr);
    // The creator returns a bare frame and ignores its argument, so the 1 and 2 of the text never
    // arrive and the position keeps its default.
    EXPECT_EQ(plain->getPosition(), Vec2(0, 0));

    // Defaults for an empty object; text that is no JSON object is refused
    // and not cached.
    ActionTimeline* empty = cache()->createActionFromContent("empty.json", "{}");
    EXPECT_EQ(empty->getDuration(), 0);
    EXPECT_FLOAT_EQ(empty->getTimeSpeed(), 1.0f);
    // In turn: no text at all, valid JSON whose top level is an array, an object that breaks off,
    // and a misspelt literal.
    for (const char* bad : {"", "[1, 2]", "{\"action\": ", "nul"})
        EXPECT_EQ(cache()->createActionFromContent("bad.json", bad), nullptr) << bad;
    // Reuses the refused name, which works only because a failure leaves no entry behind. A
    // duration of the wrong type does not refuse the text either.
    EXPECT_NE(cache()->createActionFromContent("bad.json", "{\"action\": {\"duration\": true}}"), nullptr);

    // Here the text does come from a file, and the .ExportJson suffix sends createAction to the
    // JSON reader.
    tree.write("walk.ExportJson", text);
    EXPECT_NE(ActionTimelineCache::createAction("walk.ExportJson"), nullptr);
}

// Runs each case through a text with one timeline and one key, so a failure points at a single
// frame type.
TEST_F(TimelineCacheTest, JsonFrameKindsAndTheirValues)
{
    // The values member is a fragment of JSON members spliced into the key object. The check
    // member casts without testing, so it relies on the reader building the class that belongs to
    // the type.
    struct Case {
        const char* type;
        const char* values;
        std::function<void(Frame*)> check;
    };
    // Several cases leave fields out to show the defaults: an anchor without y gives 0.5 there,
    // and a colour without blue gives 255. Byte channels wrap as in the .csb reader, so a red of
    // 300 becomes 44.
    const Case cases[] = {
        {"VisibleFrame", R"("value": false)",
         [](Frame* f) { EXPECT_FALSE(static_cast<VisibleFrame*>(f)->isVisible()); }},
        {"ScaleFrame", R"("x": 2, "y": 3)",
         [](Frame* f) {
             EXPECT_FLOAT_EQ(static_cast<ScaleFrame*>(f)->getScaleX(), 2.0f);
             EXPECT_FLOAT_EQ(static_cast<ScaleFrame*>(f)->getScaleY(), 3.0f);
         }},
        {"RotationFrame", R"("value": 30)",
         [](Frame* f) { EXPECT_FLOAT_EQ(static_cast<RotationFrame*>(f)->getRotation(), 30.0f); }},
        {"RotationSkewFrame", R"("x": 10, "y": 20)",
         [](Frame* f) { EXPECT_FLOAT_EQ(static_cast<RotationSkewFrame*>(f)->getSkewY(), 20.0f); }},
        {"SkewFrame", R"("x": 5)", [](Frame* f) { EXPECT_FLOAT_EQ(static_cast<SkewFrame*>(f)->getSkewX(), 5.0f); }},
        {"AnchorPointFrame", R"("x": 0)",
         [](Frame* f) { EXPECT_EQ(static_cast<AnchorPointFrame*>(f)->getAnchorPoint(), Vec2(0, 0.5f)); }},
        {"ColorFrame", R"("red": 300, "green": 20)",
         [](Frame* f) { EXPECT_EQ(static_cast<ColorFrame*>(f)->getColor(), Color3B(44, 20, 255)); }},
        {"AlphaFrame", R"("value": 300)", [](Frame* f) { EXPECT_EQ(static_cast<AlphaFrame*>(f)->getAlpha(), 44); }},
        {"ZOrderFrame", R"("value": -3)", [](Frame* f) { EXPECT_EQ(static_cast<ZOrderFrame*>(f)->getZOrder(), -3); }},
        {"EventFrame", R"("value": "hit")",
         [](Frame* f) { EXPECT_EQ(static_cast<EventFrame*>(f)->getEvent(), "hit"); }},
        {"TextureFrame", R"("value": "atlas.png")",
         [](Frame* f) { EXPECT_EQ(static_cast<TextureFrame*>(f)->getTextureName(), "atlas.png"); }},
        {"InnerActionFrame", R"("innerActionType": 1, "startFrameIndex": 2, "endFrameIndex": 8)",
         [](Frame* f) {
             auto* inner = static_cast<InnerActionFrame*>(f);
             EXPECT_EQ(inner->getInnerActionType(), NoLoopAction);
             EXPECT_EQ(inner->getStartFrameIndex(), 2);
             EXPECT_EQ(inner->getEndFrameIndex(), 8);
         }},
        {"BlendFuncFrame", "",
         [](Frame* f) {
             // The case supplies no values, so both factors are what the frame has by default.
             EXPECT_EQ(static_cast<BlendFuncFrame*>(f)->getBlendFunc().src, 1u);
             EXPECT_EQ(static_cast<BlendFuncFrame*>(f)->getBlendFunc().dst, 771u);
         }},
        {"PlayableFrame", R"("value": "start")",
         [](Frame* f) { EXPECT_EQ(static_cast<PlayableFrame*>(f)->getPlayableAct(), "start"); }},
        {"PositionFrame", R"("x": 1, "tweenType": 7, "easingParams": [0.25, "x", 1])",
         [](Frame* f) {
             EXPECT_EQ(f->getTweenType(), 7);
             // An entry that is no number becomes 0 in its place instead of being dropped, so the
             // 1 after it stays the third parameter.
             EXPECT_EQ(f->getEasingParams(), std::vector<float>({0.25f, 0.0f, 1.0f}));
         }},
    };
    // Numbers the names kind0.json, kind1.json and so on. With one shared name, later cases would
    // get the first case's cached prototype.
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The comma is added only when there are values, because a trailing one would make the
        // text invalid. For ZOrderFrame the key reads {"frameIndex": 2, "value": -3}, for
        // BlendFuncFrame just {"frameIndex": 2}.
        const std::string text = std::string(R"({"action": {"timelines": [{"frameType": ")") + c.type +
                                 R"(", "frames": [{"frameIndex": 2)" + (*c.values ? ", " : "") + c.values + "}]}]}}";
        ActionTimeline* action = cache()->createActionFromContent("kind" + std::to_string(file++) + ".json", text);
        ASSERT_NE(action, nullptr);
        ASSERT_EQ(action->getTimelines().size(), 1u);
        ASSERT_EQ(action->getTimelines().at(0)->getFrames().size(), 1u);
        Frame* frame = action->getTimelines().at(0)->getFrames().at(0);
        EXPECT_EQ(frame->getFrameIndex(), 2u);
        c.check(frame);
    }
}

// A bad key costs only that key and a bad timeline only that timeline, and the rest of the action
// still loads.
TEST_F(TimelineCacheTest, BadJsonKeysAreLeftOutWithALogLine)
{
    // In the first timeline 7 is no object, -1 is negative, and 2 comes after 3 and so runs
    // backwards. That drops three keys and leaves 3 and 5. The next two timelines each lose their
    // only key, one to an unknown action type and one to a path that climbs out of its folder.
    const std::string text = R"({"action": {"timelines": [
        {"frameType": "PositionFrame", "actionTag": 4,
         "frames": [{"frameIndex": 3}, 7, {"frameIndex": -1}, {"frameIndex": 2}, {"frameIndex": 5}]},
        {"frameType": "InnerActionFrame", "frames": [{"frameIndex": 0, "innerActionType": 9}]},
        {"frameType": "TextureFrame", "frames": [{"frameIndex": 0, "value": "../secret.png"}]},
        {"frameType": 12, "frames": []}, 5]}})";
    ActionTimeline* action = cache()->createActionFromContent("bad-keys.json", text);
    ASSERT_NE(action, nullptr);
    // Five entries less the two without a usable frame type, which are the one typed 12 and the
    // bare 5.
    ASSERT_EQ(action->getTimelines().size(), 3u);
    Timeline* positions = nullptr;
    Timeline* inner = nullptr;
    Timeline* textures = nullptr;
    for (Timeline* timeline : action->getTimelines()) {
        // Only the position timeline carries a tag, so it is found by tag wherever it stands. The
        // two others have none and are told apart by order: the first one met is taken as inner,
        // the next as textures.
        Timeline** slot = timeline->getActionTag() == 4 ? &positions : (inner ? &textures : &inner);
        *slot = timeline;
    }
    ASSERT_TRUE(positions && inner && textures);
    const auto& kept = positions->getFrames();
    ASSERT_EQ(kept.size(), 2u);
    // Key 2 is dropped rather than sorted into place, so the indexes in a timeline keep rising.
    EXPECT_EQ(kept.at(0)->getFrameIndex(), 3u);
    EXPECT_EQ(kept.at(1)->getFrameIndex(), 5u);
    EXPECT_TRUE(loggedLine("3 keys of a 'PositionFrame' timeline (action tag 4)"));
    // A timeline that loses every key stays in the action, empty.
    EXPECT_TRUE(inner->getFrames().empty());
    EXPECT_TRUE(loggedLine("1 keys of a 'InnerActionFrame' timeline"));
    EXPECT_TRUE(textures->getFrames().empty());
    EXPECT_TRUE(loggedLine("1 keys of a 'TextureFrame' timeline"));
    EXPECT_TRUE(loggedLine("2 timelines without a known frame type"));
}

} // namespace
} // namespace e2d
