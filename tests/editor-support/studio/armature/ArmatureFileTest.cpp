// Armature files loaded into the data manager: the file forms against one
// description, unloading by file, sprite sheets held by the keeper,
// asynchronous loads completed one per frame, and refused input.
#include "editor-support/studio/armature/ArmatureFixture.h"

#include "2d/sprites/SpriteFrame.h"
#include "base/Scheduler.h"
#include "editor-support/studio/armature/SpriteFrameKeeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <string>
#include <vector>

namespace e2d::test {
namespace {

using ::studio::ArmatureDataManager;
using ::studio::DataReaderHelper;
using ::studio::SpriteFrameKeeper;
namespace fx = armature;

// Tests write their input files, load them by relative path through the data manager, then inspect
// what the manager, the reader helper or the frame cache holds. Many files define the same name
// "hero", so results can only be told apart if earlier files are removed.
class ArmatureFileTest : public ArmatureFixture {
protected:
    // Every frame gets the same 8 x 8 region at x 0, because the tests here look frames up by name
    // and not by position. The name may carry a directory, as in "packed/hero0".
    void writeSheet(const std::string& name, const std::vector<std::string>& frames)
    {
        std::string body;
        for (const std::string& frame : frames)
            body += dict(frame, real("x", 0) + real("width", 8) + real("height", 8));
        writePlist(name + ".plist", dict("frames", body));
        writeImage(name + ".png", atlasPixels());
    }

    // Asked for anew on each call, since TearDown destroys the instance and a kept pointer would
    // dangle in the next test.
    static ArmatureDataManager* manager() { return ArmatureDataManager::getInstance(); }
};

// One description goes through five encodings, and the table read back must match the one worked
// out from the description. All files define "hero", so the removal at the end of each turn keeps
// a later form from passing on an earlier form's data.
TEST_F(ArmatureFileTest, EveryFileFormLoadsTheSameData)
{
    const fx::ArmatureSpec spec = fx::sampleArmature();
    writeSheet("hero0", {"body.png", "arm.png"});
    struct FormCase {
        const char* file;
        std::string content;
        bool listsSheets;
    };
    const FormCase cases[] = {
        {"hero.csb", fx::armatureBinary(spec, 0.2f), true},
        {"packed/hero.csb", fx::armatureBinary(spec, 0.2f, true), true},
        {"hero.xml", fx::armatureXml(spec), false},
        {"hero.json", fx::armatureJson(spec, 0.2f), true},
        {"hero.ExportJson", fx::armatureJson(spec, 0.2f, true), true},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.file);
        tree.write(c.file, c.content);
        // The listed sheet is looked up beside the file.
        if (std::string(c.file).find('/') != std::string::npos)
            writeSheet("packed/hero0", {"body.png", "arm.png"});
        manager()->addArmatureFileInfo(c.file);
        EXPECT_EQ(describe("hero"), expected(spec));
        // Compares presence with the flag, so an unexpected frame fails as well as a missing one.
        // For hero.xml this relies on the turn before having emptied the cache.
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("arm.png") != nullptr, c.listsSheets);
        manager()->removeArmatureFileInfo(c.file);
        EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("arm.png"), nullptr);
    }
}

// Two files share the name "hero", which pins down that data is stored by name while the read
// state is kept per file path.
TEST_F(ArmatureFileTest, RemovingAFileUnloadsByNameAndAllowsReading)
{
    fx::ArmatureSpec first = fx::sampleArmature();
    first.sheets.clear();
    tree.write("a.csb", fx::armatureBinary(first, 0.2f));
    fx::ArmatureSpec second = first;
    // The bone count tells the files apart: three bones mean a.csb was read last, one bone means
    // b.csb.
    second.bones.resize(1);
    second.movements.clear();
    second.textures.clear();
    tree.write("b.csb", fx::armatureBinary(second, 0.2f));

    manager()->addArmatureFileInfo("a.csb");
    ASSERT_NE(manager()->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager()->getArmatureData("hero")->bones.size(), 3u);
    // A second file of the same armature name replaces it; removing either
    // file removes the name.
    manager()->addArmatureFileInfo("b.csb");
    EXPECT_EQ(manager()->getArmatureData("hero")->bones.size(), 1u);
    // The bone data now held came from b.csb, yet removing a.csb takes "hero" away, along with the
    // animation and the texture "body". Only the read mark of a.csb is cleared, so b.csb still
    // counts as loaded.
    manager()->removeArmatureFileInfo("a.csb");
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager()->getAnimationData("hero"), nullptr);
    EXPECT_EQ(manager()->getTextureData("body"), nullptr);
    EXPECT_FALSE(DataReaderHelper::isLoaded("a.csb"));
    EXPECT_TRUE(DataReaderHelper::isLoaded("b.csb"));

    // Read again once removed; a file still loaded is not read twice.
    manager()->addArmatureFileInfo("a.csb");
    EXPECT_EQ(manager()->getArmatureData("hero")->bones.size(), 3u);
    // Drops the armature by name but leaves a.csb marked as read, so the add that follows does
    // nothing and the lookup stays null.
    manager()->removeArmatureData("hero");
    manager()->addArmatureFileInfo("a.csb");
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);

    // A path never loaded changes nothing.
    manager()->removeArmatureFileInfo("never.csb");
    EXPECT_NE(manager()->getAnimationData("hero"), nullptr);
}

// Each sheet holds one uniquely named frame, so the cache shows whether the caller's sheet or the
// one listed in the file was loaded.
TEST_F(ArmatureFileTest, SheetsGivenByTheCallerReplaceTheListedOnes)
{
    fx::ArmatureSpec spec = fx::sampleArmature();
    spec.sheets = {"listed.png"};
    writeSheet("listed", {"listed_frame"});
    writeSheet("given", {"given_frame"});
    tree.write("hero.csb", fx::armatureBinary(spec, 0.2f));

    manager()->addArmatureFileInfo("given.png", "given.plist", "hero.csb");
    // The flag reflects the latest add call: false after the form that names a sheet, true after
    // the single argument form below.
    EXPECT_FALSE(manager()->isAutoLoadSpriteFile());
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    EXPECT_EQ(cache->getSpriteFrameByName("listed_frame"), nullptr);
    ASSERT_NE(cache->getSpriteFrameByName("given_frame"), nullptr);
    const ::studio::ConfigFileRecord* record = manager()->getConfigFileRecord("hero.csb");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->plistFiles, std::vector<std::string>{"given.plist"});
    EXPECT_EQ(record->armatures, std::vector<std::string>{"hero"});

    // Without this removal the file would still count as read and the next add would skip it,
    // leaving "listed_frame" out of the cache.
    manager()->removeArmatureFileInfo("hero.csb");
    manager()->addArmatureFileInfo("hero.csb");
    EXPECT_TRUE(manager()->isAutoLoadSpriteFile());
    EXPECT_NE(cache->getSpriteFrameByName("listed_frame"), nullptr);
}

// Reference counts show that adding a sheet twice takes no second reference on its frames, so one
// removal is enough to let them go.
TEST_F(ArmatureFileTest, TheKeeperHoldsASheetsFramesOnce)
{
    writeSheet("kept", {"k1", "k2"});
    SpriteFrameKeeper* keeper = SpriteFrameKeeper::getInstance();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    keeper->addSpriteFrameFromFile("kept.plist", "kept.png");
    SpriteFrame* frame = cache->getSpriteFrameByName("k1");
    ASSERT_NE(frame, nullptr);
    const auto held = frame->getReferenceCount();
    keeper->addSpriteFrameFromFile("kept.plist", "kept.png");
    EXPECT_EQ(cache->getSpriteFrameByName("k1"), frame);
    EXPECT_EQ(frame->getReferenceCount(), held);
    // Survives a purge of unused frames while kept.
    frame->retain();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("k1"), frame);
    // The test's own retain above keeps the frame alive past this call, which makes reading its
    // count afterwards valid. The count goes from held + 1 to held - 1.
    keeper->removeSpriteFrameFromFile("kept.plist");
    EXPECT_FALSE(keeper->isHolding("kept.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("k1"), nullptr);
    // The keeper's and the cache's references are gone; the test's remains.
    EXPECT_EQ(frame->getReferenceCount(), held - 1);
    frame->release();
}

// Queues three loads and drives the scheduler by hand until all have reported. The files share
// their texture names and differ in armature and animation name, so the table for the last one
// shows no extra textures.
TEST_F(ArmatureFileTest, AsynchronousLoadsCompleteOnePerFrameWithProgress)
{
    struct Listener : Ref {
        std::vector<float> progress;
        void onProgress(float value) { progress.push_back(value); }
    };
    auto* listener = new Listener();
    const auto selector = static_cast<SEL_SCHEDULE>(&Listener::onProgress);
    fx::ArmatureSpec spec = fx::sampleArmature();
    spec.sheets.clear();
    for (const char* name : {"one", "two", "three"}) {
        // The description is reused, so after the loop it carries the name "three" and serves as
        // the expected table for that file.
        spec.name = name;
        tree.write(std::string(name) + ".csb", fx::armatureBinary(spec, 0.2f));
        manager()->addArmatureFileInfoAsync(std::string(name) + ".csb", listener, selector);
    }
    EXPECT_EQ(manager()->getArmatureData("one"), nullptr);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Bounded so that a load that never completes ends in a failed assertion rather than a hang. A
    // turn without progress sleeps at least 1 ms, which allows about two seconds or more.
    for (int frame = 0; frame < 2000 && listener->progress.size() < 3; ++frame) {
        const std::size_t before = listener->progress.size();
        scheduler->update(1.0f / 60.0f);
        ASSERT_LE(listener->progress.size(), before + 1) << "more than one request finished in a frame";
        if (listener->progress.size() == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(listener->progress.size(), 3u);
    // Progress is finished requests over requested ones, so three files give 1/3, 2/3 and 1.
    EXPECT_FLOAT_EQ(listener->progress[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(listener->progress[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(listener->progress[2], 1.0f);
    EXPECT_EQ(describe("three"), expected(spec));
    ASSERT_NE(manager()->getArmatureData("two"), nullptr);
    EXPECT_EQ(manager()->getConfigFileRecord("two.csb")->animations, std::vector<std::string>{"two"});
    EXPECT_EQ(DataReaderHelper::getInstance()->getPendingCount(), 0u);

    // A file already read reports completion at once.
    manager()->addArmatureFileInfoAsync("one.csb", listener, selector);
    // No scheduler update happens between the call and this check, so the callback must have run
    // inside the call.
    ASSERT_EQ(listener->progress.size(), 4u);
    EXPECT_FLOAT_EQ(listener->progress[3], 1.0f);
    // Any reference taken on the listener for a request has been given back, leaving the one from
    // new.
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    listener->release();
}

// Edits the generated document tree before encoding it, so that single fields can be added or
// overwritten. The child positions used below depend on the order in which armatureTree emits its
// keys.
TEST_F(ArmatureFileTest, BinaryDetailsOfOlderAndNewerFiles)
{
    fx::ArmatureSpec spec = fx::sampleArmature();
    spec.sheets.clear();
    fx::DocNode root = fx::armatureTree(spec, 0.5f);
    // animation_data / first animation / mov_data / walk / mov_bone_data
    fx::DocNode& walk = root.children[2].children[0].children[1].children[0];
    // The last child of walk holds the tracks; from there the steps are second track, its frame
    // list, first key frame. The checks below find it as frame 0 of "arm".
    fx::DocNode& frame = walk.children.back().children[1].children[2].children[0];
    fx::DocNode params;
    params.kind = fx::DocNode::Array;
    params.key = "twEP";
    for (const char* v : {"0.25", "0.75"}) {
        fx::DocNode value;
        value.kind = fx::DocNode::Number;
        value.text = v;
        params.children.push_back(value);
    }
    frame.children.push_back(params);
    walk.children[2].text = "false"; // "lp"
    tree.write("hero.csb", fx::toBinaryDocument(root, false));
    manager()->addArmatureFileInfo("hero.csb");

    ::studio::AnimationData* animation = manager()->getAnimationData("hero");
    ASSERT_NE(animation, nullptr);
    ::studio::MovementData* movement = animation->getMovement("walk");
    ASSERT_NE(movement, nullptr);
    EXPECT_FALSE(movement->loop);
    EXPECT_TRUE(animation->getMovement("idle")->loop == false);
    ::studio::MovementBoneData* arm = movement->getMovementBoneData("arm");
    ASSERT_NE(arm, nullptr);
    // Indexed files bring their own closing frame and keep their indices.
    ASSERT_EQ(arm->frames.size(), 3u);
    EXPECT_EQ(arm->getFrameData(1)->frameIndex, 4);
    EXPECT_EQ(arm->getFrameData(2)->frameIndex, 10);
    ::studio::FrameData* first = arm->getFrameData(0);
    ASSERT_EQ(first->easingParamCount, 2);
    EXPECT_FLOAT_EQ(first->easingParams[1], 0.75f);
    EXPECT_EQ(manager()->getArmatureData("hero")->dataVersion, 0.5f);
}

// The limb's key frames last 2, 3 and 1 frames, so they start at 0, 2 and 5 and the closing one at
// 6. The parent track changes from x 10 to x 0 at frame 3, which puts the first two inside its
// first key frame and the third inside its second.
TEST_F(ArmatureFileTest, XmlFramesConvertUnitsEasingBlendColourAndParentSpace)
{
    const std::string frames[] = {
        // x, flipped y, degrees, easing 2 stored as 3, additive blending
        R"(<f x="4" y="10" kX="90" kY="90" dr="2" twE="2" bd="8" evt="go"/>)",
        // colour offsets and percentages, "NaN" easing, screen blending
        R"(<f dr="3" twE="NaN" bd="4"><colorTransform a="0" aM="100"/></f>)",
        // an empty colour transform, easing text that is no integer
        R"(<f dr="1" twE="x"><colorTransform/></f>)",
    };
    std::string track;
    for (const std::string& f : frames)
        track += f;
    // The root track is written after the limb track that depends on it, so the parent-space step
    // cannot rely on document order. The second limb track and the one for "ghost" are there to be
    // dropped. The delay of 1.5 is expected as 0.5, one less.
    const std::string xml =
        std::string(R"(<skeleton version="1.8"><armatures><armature name="x">)") +
        R"(<b name="root"/><b name="limb" parent="root"/></armature></armatures>)" +
        R"(<animations><animation name="x"><mov name="m" dr="6" lp="0" twE="NaN">)" + R"(<b name="limb" dl="1.5">)" +
        track + "</b>" + R"(<b name="limb" dl="0"><f dr="9"/></b>)" + R"(<b name="ghost"><f dr="1"/></b>)" +
        R"(<b name="root"><f x="10" dr="3"/><f dr="3"/></b>)" + R"(</mov></animation></animations><TextureAtlas>)" +
        R"(<SubTexture name="t" pX="32" pY="16" width="64" height="64"/>)" +
        R"(<SubTexture name="flat" pX="3"/></TextureAtlas></skeleton>)";
    tree.write("x.xml", xml);
    manager()->addArmatureFileInfo("x.xml");
    EXPECT_TRUE(loggedLine("\"ghost\", which is no bone"));
    ::studio::MovementData* movement = manager()->getAnimationData("x")->getMovement("m");
    ASSERT_NE(movement, nullptr);
    EXPECT_FALSE(movement->loop);
    EXPECT_EQ(movement->tweenEasing, 0);
    EXPECT_EQ(movement->getMovementBoneData("ghost"), nullptr);
    ::studio::MovementBoneData* limb = movement->getMovementBoneData("limb");
    ASSERT_NE(limb, nullptr);
    // The first track of a bone is kept; a positive delay is shifted down.
    EXPECT_FLOAT_EQ(limb->delay, 0.5f);
    // Three key frames from the first track plus the closing one; the duplicate track, with its
    // single key frame, would have given two.
    ASSERT_EQ(limb->frames.size(), 4u);
    // Own x 4 minus the parent's 10 gives -6. The file's y 10 becomes -10, and 90 degrees becomes
    // a quarter turn in radians, negated for skewY only.
    const ::studio::FrameData* f0 = limb->getFrameData(0);
    // The parent's first key frame sits at x 10 for the first three frames.
    EXPECT_NEAR(f0->x, -6.0f, 1e-4);
    EXPECT_NEAR(f0->y, -10.0f, 1e-4);
    EXPECT_NEAR(f0->skewX, 1.5707964f, 1e-4);
    EXPECT_NEAR(f0->skewY, -1.5707964f, 1e-4);
    EXPECT_EQ(f0->tweenEasing, 3);
    EXPECT_EQ(f0->blendFunc, e2d::BlendFunc::ADDITIVE);
    EXPECT_EQ(f0->event, "go");
    EXPECT_FALSE(f0->hasColorInfo);
    const ::studio::FrameData* f1 = limb->getFrameData(1);
    EXPECT_EQ(f1->frameIndex, 2);
    // A missing x counts as 0, and 0 - 10 is -10.
    EXPECT_NEAR(f1->x, -10.0f, 1e-4); // still inside the parent's first key frame
    EXPECT_EQ(f1->tweenEasing, 0);
    EXPECT_EQ(f1->blendFunc, e2d::BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(f1->hasColorInfo);
    // Offset 0 plus 100 percent of 255.
    EXPECT_EQ(f1->alpha, 255);
    // The element gives no red percentage, and the field then reads 100 rather than 255.
    EXPECT_EQ(f1->red, 100);
    const ::studio::FrameData* f2 = limb->getFrameData(2);
    EXPECT_EQ(f2->frameIndex, 5);
    EXPECT_NEAR(f2->x, 0.0f, 1e-4); // the parent's second key frame is at 0
    EXPECT_EQ(f2->tweenEasing, 0);
    EXPECT_EQ(f2->blue, 100);
    // The closing key frame: 2 + 3 + 1 = 6, which is also the track's duration.
    EXPECT_EQ(limb->getFrameData(3)->frameIndex, 6);
    EXPECT_FLOAT_EQ(limb->duration, 6.0f);

    ::studio::TextureData* t = manager()->getTextureData("t");
    // The pivot is a fraction of the size: 32 / 64 is 0.5, and y is measured from the opposite
    // edge, (64 - 16) / 64 = 0.75.
    EXPECT_FLOAT_EQ(t->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(t->pivotY, 0.75f);
    // No size: the anchor stays at the centre instead of dividing by 0.
    EXPECT_FLOAT_EQ(manager()->getTextureData("flat")->pivotX, 0.5f);

    // From exporter version 2.0 on positions come from the e2d_ keys.
    manager()->removeArmatureFileInfo("x.xml");
    // Both x and e2d_x are given with different values, so the 7 read back shows which one was
    // used.
    tree.write("v2.xml", R"(<skeleton version="2.0"><armatures><armature name="v"><b name="r"/></armature>)"
                         R"(</armatures><animations><animation name="v"><mov name="m"><b name="r">)"
                         R"(<f x="1" e2d_x="7" dr="1"/></b></mov></animation></animations></skeleton>)");
    manager()->addArmatureFileInfo("v2.xml");
    EXPECT_FLOAT_EQ(manager()->getAnimationData("v")->getMovement("m")->getMovementBoneData("r")->getFrameData(0)->x,
                    7.0f);
}

TEST_F(ArmatureFileTest, JsonVersionsScaleAndKinds)
{
    fx::ArmatureSpec spec = fx::sampleArmature();
    spec.sheets.clear();
    struct VersionCase {
        float version;
        std::size_t armFrames; // closing frame only below 0.3
        float firstSkew;       // unwrapped below 1.0
        bool coloured;         // "color" read from 1.1 on
    };
    // The arm turns from -3.0 to 3.0: below 1.0 the first key frame is
    // moved a full turn so that the step is the short one.
    spec.movements[0].tracks[1].frames[0].skewX = -3.0f;
    // Unchanged, the step is 6.0 radians. With a full turn added the first skew is about 3.283,
    // and the step shrinks to about -0.283.
    spec.movements[0].tracks[1].frames[1].skewX = 3.0f;
    // The arm has three key frames at all three versions: its own two plus a closing one, which
    // the reader adds below 0.3 and the file itself carries at the later versions.
    const VersionCase cases[] = {
        {0.25f, 3, -3.0f + 6.2831855f, false}, {0.5f, 3, -3.0f + 6.2831855f, false}, {1.1f, 3, -3.0f, true}};
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.version);
        // Built afresh each turn, so the edits start from a tree that matches the version.
        fx::DocNode root = fx::armatureTree(spec, c.version);
        root.children[0].text = "0.5"; // content_scale
        fx::DocNode& body = root.children[1].children[0].children[3].children[0];
        fx::DocNode color;
        color.key = "color";
        color.children = {{fx::DocNode::Number, "a", "10", {}}};
        body.children.push_back(color);
        fx::DocNode& walk = root.children[2].children[0].children[1].children[0];
        walk.children[1].key = "duration"; // no "dr": "sc" is not read
        // Sets "sc" to 2, so the scale of 1 checked below shows that the value was passed over.
        walk.children[6].text = "2";
        // An unknown display kind is kept as a sprite display without name.
        fx::DocNode& display = root.children[1].children[0].children[3].children[1].children[3].children[0];
        // Sprite displays use type 0 and armature displays type 1, so 5 matches neither.
        display.children[1].text = "5";
        tree.write("v.json", fx::toJson(root));
        manager()->addArmatureFileInfo("v.json");

        ::studio::ArmatureData* armature = manager()->getArmatureData("hero");
        ASSERT_NE(armature, nullptr);
        EXPECT_FLOAT_EQ(armature->dataVersion, c.version);
        EXPECT_EQ(armature->getBoneData("body")->hasColorInfo, c.coloured);
        EXPECT_EQ(armature->getBoneData("body")->alpha, c.coloured ? 10 : 255);
        ::studio::DisplayData* odd = armature->getBoneData("arm")->getDisplayData(0);
        EXPECT_EQ(odd->displayType, 5);
        EXPECT_EQ(odd->displayName, "");
        ::studio::MovementData* movement = manager()->getAnimationData("hero")->getMovement("walk");
        EXPECT_FLOAT_EQ(movement->scale, 1.0f);
        EXPECT_EQ(movement->duration, 0);
        ::studio::MovementBoneData* arm = movement->getMovementBoneData("arm");
        ASSERT_EQ(arm->frames.size(), c.armFrames);
        EXPECT_NEAR(arm->getFrameData(0)->skewX, c.firstSkew, 1e-5);
        // Positions are scaled, scales and skews are not.
        EXPECT_FLOAT_EQ(arm->getFrameData(0)->x, 1.5f);
        EXPECT_FLOAT_EQ(arm->getFrameData(0)->scaleY, 1.5f);
        EXPECT_FLOAT_EQ(manager()->getTextureData("body")->width, 64.0f);
        // The next turn rewrites the same path, which would not be read again while still loaded.
        manager()->removeArmatureFileInfo("v.json");
    }
}

// A document that is broken as a whole, or whose bone parents do not resolve, must leave no "hero"
// behind, whereas a bad movement costs only that movement.
TEST_F(ArmatureFileTest, InconsistentOrBrokenFilesAreRefusedWithALogLine)
{
    struct BadCase {
        const char* label;
        std::string content;
        // A fragment of the log line that must appear, so that each case is refused for its own
        // reason.
        const char* logged;
        bool armatureLoads;
    };
    fx::ArmatureSpec unknownParent = fx::sampleArmature();
    unknownParent.sheets.clear();
    unknownParent.bones[2].parent = "tail";
    fx::ArmatureSpec cycle = unknownParent;
    cycle.bones[2].parent = "arm";
    cycle.bones[0].parent = "hand";
    fx::ArmatureSpec backwards = unknownParent;
    backwards.bones[2].parent = "arm";
    // Indices are running sums of durations, so the second key frame lands at 0 - 9 = -9, before
    // the first.
    backwards.movements[0].tracks[1].frames[0].duration = -9;
    fx::ArmatureSpec good = backwards;
    good.movements[0].tracks[1].frames[0].duration = 4;
    const std::string whole = fx::armatureBinary(good, 0.2f);
    // 40 movements of 40 tracks of 40 key frames, every level one shared
    // record list: some 500,000 nodes walked from a few hundred records.
    fx::DocNode shared = fx::armatureTree(good, 0.5f);
    fx::DocNode& walk = shared.children[2].children[0].children[1].children[0];
    // Each level multiplies the one above: 40 * 40 * 40 is 64,000 key frames, before counting the
    // fields of each.
    walk.repeat = 40;
    walk.children.back().children[1].repeat = 40;
    walk.children.back().children[1].children[2].children[0].repeat = 40;
    const std::string sharedLists = fx::toBinaryDocument(shared, true);

    // The deeply nested JSON is 100,000 open brackets, which the level limit has to stop before
    // recursion could exhaust the stack.
    const std::vector<BadCase> cases = {
        {"unknown parent", fx::armatureBinary(unknownParent, 0.2f), "unknown parent \"tail\"", false},
        {"parent cycle", fx::armatureBinary(cycle, 0.2f), "cycle of parents", false},
        {"frame index running backwards", fx::armatureBinary(backwards, 0.2f), "movement \"walk\" refused", true},
        {"truncated document", whole.substr(0, whole.size() / 2), "only", false},
        {"shared record lists", sharedLists, "shared child lists", false},
        {"header only", whole.substr(0, 40), "shorter than its header", false},
        {"no document at all", "plain text", "binary document", false},
        {"JSON unknown parent", fx::armatureJson(unknownParent, 0.2f), "unknown parent \"tail\"", false},
        {"JSON frame index backwards", fx::armatureJson(backwards, 0.2f), "movement \"walk\" refused", true},
        {"JSON wrong types", "{\"armature_data\":[{\"name\":[1],\"bone_data\":{\"x\":1}}],\"content_scale\":\"x\"}",
         "\"content_scale\" is not a number", false},
        {"JSON section of the wrong type", "{\"armature_data\":{\"name\":\"hero\"}}",
         "\"armature_data\" is not an array", false},
        {"JSON not an object", "[1, 2]", "not an object", false},
        {"JSON syntax", "{\"armature_data\": [", "not JSON", false},
        {"JSON nested deeply", std::string(100000, '['), "nested more than 512 levels", false},
        {"XML unknown parent", fx::armatureXml(unknownParent), "unknown parent \"tail\"", false},
        {"XML cut short", fx::armatureXml(good).substr(0, 300), "XML error", false},
        {"XML without root", "<?xml version=\"1.0\"?>", "no root element", false},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Otherwise a line logged by an earlier case could satisfy the check for this one.
        logCapture->clear();
        // The first character picks the extension: brackets go to JSON, an angle bracket to XML,
        // and the rest, such as "plain text" or a cut binary, to the binary form.
        const std::string file = c.content[0] == '{' || c.content[0] == '[' ? "bad.json"
                                 : c.content[0] == '<'                      ? "bad.xml"
                                                                            : "bad.csb";
        tree.write(file, c.content);
        manager()->addArmatureFileInfo(file);
        EXPECT_TRUE(loggedLine(c.logged));
        EXPECT_EQ(manager()->getArmatureData("hero") != nullptr, c.armatureLoads);
        if (c.armatureLoads) {
            EXPECT_EQ(manager()->getAnimationData("hero")->getMovement("walk"), nullptr);
            EXPECT_NE(manager()->getAnimationData("hero")->getMovement("idle"), nullptr);
        }
        // Several cases share a file name, and a file still marked as loaded would be skipped.
        manager()->removeArmatureFileInfo(file);
    }
}

} // namespace
} // namespace e2d::test
