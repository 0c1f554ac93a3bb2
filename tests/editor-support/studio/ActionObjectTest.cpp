// Animations of older UI files: key frames of every kind played on their
// widgets at a fixed step, easing, the state at any time, playing, pausing
// and stopping by name, looping with an end callback, the binary document
// form read through the GUI reader, and animation data that is refused.
#include "editor-support/studio/StudioFixture.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/Spawn.h"
#include "2d/core/Node.h"
#include "2d/core/Scene.h"
#include "2d/easing/EaseElasticIn.h"
#include "2d/easing/EaseQuarticActionOut.h"
#include "2d/motion/MoveTo.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "editor-support/studio/action/ActionFadeFrame.h"
#include "editor-support/studio/action/ActionManagerEx.h"
#include "editor-support/studio/action/ActionMoveFrame.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "fixtures/OlderUiFixtures.h"
#include "ui/core/Widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace {

using ::studio::ActionFrame;
using ::studio::ActionManagerEx;
using ::studio::ActionNode;
using ::studio::ActionObject;
using ::studio::FrameType;
using ::studio::GUIReader;
using test::studio::UiFile;
using test::studio::UiWidget;

// The widget's "actiontag" and a track's "ActionTag" both take this number. A track finds its
// widget by it, so the two must stay equal.
constexpr int kAnimatedTag = 10;
// Equal to the default unit time of namedAnimationOf, so at normal speed one step moves an
// animation on by one frame index.
constexpr float kAnimationStep = 0.1f;

// Joins the frames as raw JSON text, with no check or escaping. Each entry must bring its own
// braces, and a test can pass a broken entry such as "3" to see it refused.
std::string animationTrackOf(int tag, const std::vector<std::string>& frames)
{
    std::string out = "{\"ActionTag\":" + std::to_string(tag) + ",\"actionframelist\":[";
    for (std::size_t i = 0; i < frames.size(); ++i)
        out += (i ? "," : "") + frames[i];
    return out + "]}";
}

// One animation object; `extra` adds members such as "loop".
std::string namedAnimationOf(const std::string& name, const std::vector<std::string>& tracks,
                             const std::string& extra = "", const char* unitTime = "0.1")
{
    // The unit time is text, so a value like "-1" reaches the loader as written. `extra` is placed
    // straight after it and must therefore start with a comma of its own, as ",\"loop\":true"
    // does.
    std::string out = "{\"name\":\"" + name + "\",\"unittime\":" + unitTime + extra + ",\"actionnodelist\":[";
    for (std::size_t i = 0; i < tracks.size(); ++i)
        out += (i ? "," : "") + tracks[i];
    return out + "]}";
}

// The outermost layer of the animation text. An empty list gives a valid object whose "actionlist"
// is empty.
std::string animationListOf(const std::vector<std::string>& animations)
{
    std::string out = "{\"actionlist\":[";
    for (std::size_t i = 0; i < animations.size(); ++i)
        out += (i ? "," : "") + animations[i];
    return out + "]}";
}

// Selects the file that load() writes and the reader it goes through: ".json" text or a ".csb"
// document. Lookups by file name must use the matching ending.
enum class AnimationForm { JSON, DOCUMENT };

// Gives each test a running scene and the means to load one animated widget and move time on by
// hand. The tests share the ActionManagerEx singleton with the loader: load() registers animations
// there, and the tests look them up by file and name.
class ActionObjectTest : public test::StudioFixture {
protected:
    void SetUp() override
    {
        StudioFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be checked here before the director is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        scene = Scene::create();
        director->runWithScene(scene);
        runFrames(1);
    }

    void TearDown() override
    {
        // Both singletons outlive a test object, so they are destroyed here. Otherwise animations
        // registered under "anim.json" would still be there for the next test. This happens before
        // the base fixture takes its own state down.
        ActionManagerEx::destroyInstance();
        GUIReader::destroyInstance();
        StudioFixture::TearDown();
    }

    // A root panel holding one image view of action tag kAnimatedTag, with the
    // animation, loaded through the GUI reader and shown in the scene.
    ui::Widget* load(const std::string& animation, AnimationForm form = AnimationForm::JSON,
                     const std::string& name = "ui/anim")
    {
        UiFile file;
        // The widget starts at 5,5, a place no track uses as its first key. A widget found at x 0
        // right after play was therefore put there by the animation.
        file.tree =
            UiWidget{"Panel",
                     R"({"width":200,"height":200})",
                     {{"ImageView", "{\"actiontag\":" + std::to_string(kAnimatedTag) + ",\"x\":5,\"y\":5}", {}}}};
        file.animation = animation;
        const std::string json = test::studio::buildUiJson(file);
        ui::Widget* root = nullptr;
        // The document is built from the same JSON text, so both branches load the same tree and
        // animation and differ only in the reader.
        if (form == AnimationForm::JSON) {
            tree.write(name + ".json", json);
            root = GUIReader::getInstance()->widgetFromJsonFile((name + ".json").c_str());
        } else {
            tree.write(name + ".csb", test::studio::buildUiDocument(json, false));
            root = GUIReader::getInstance()->widgetFromBinaryFile((name + ".csb").c_str());
        }
        // The previous root is dropped first, so a test that loads in a loop has one widget tree
        // in the scene at a time. When reading fails, the scene stays as it was and the caller
        // gets null.
        if (root) {
            scene->removeAllChildren();
            scene->addChild(root);
        }
        return root;
    }

    static ui::Widget* animated(ui::Widget* root)
    {
        // Gives null for a failed load, for any number of children but one, and for a child that
        // is not a widget, so one ASSERT_NE in a test covers them together.
        return root && root->getChildrenCount() == 1 ? dynamic_cast<ui::Widget*>(root->getChildren().at(0)) : nullptr;
    }

    // Updates the scheduler directly instead of running frames. Time then moves by exactly 0.1 s a
    // step, whatever the machine's speed, and the positions can be worked out beforehand.
    void step(int n)
    {
        for (int i = 0; i < n; ++i)
            director->getScheduler()->update(kAnimationStep);
    }

    // Set by SetUp after the base fixture is ready; still null if that was skipped or failed.
    // load() uses it without a check.
    Scene* scene = nullptr;
};

TEST_F(ActionObjectTest, KeyFramesOfEveryKindPlayWithTheirEasingAtAFixedStep)
{
    using Check = std::function<void(ui::Widget*)>;
    // `first` and `last` are the members of the two key frames without their braces, which the
    // loop adds. `halfway` looks at the widget 0.5 s into the one-second animation.
    struct Case {
        const char* what;
        std::string first;
        std::string last;
        Check halfway;
    };
    // Makes a check of the x position alone for the easing cases, where y stays 0.
    const auto x = [](float expected) {
        return [expected](ui::Widget* w) { EXPECT_NEAR(w->getPositionX(), expected, 0.05f); };
    };
    const std::string from = R"("frameid":0,"positionx":0,"positiony":0)";
    // Expected x at half time over a distance of 100: quadratic in gives 100 × 0.5² = 25, sine out
    // 100 × sin 45° = 70.71. The custom curve is a cubic Bezier: 0, 1, 1, 1 gives 0.375 + 0.375 +
    // 0.125 = 0.875. With two values the missing ones count as 0, which leaves 0.375. An easing
    // number that is not known moves linearly.
    const Case cases[] = {
        {"linear move", from, R"("frameid":10,"positionx":100,"positiony":50)",
         [](ui::Widget* w) {
             EXPECT_NEAR(w->getPositionX(), 50.0f, 0.05f);
             EXPECT_NEAR(w->getPositionY(), 25.0f, 0.05f);
         }},
        {"quadratic in", from, R"("frameid":10,"tweenType":4,"positionx":100,"positiony":0)", x(25.0f)},
        {"sine out", from, R"("frameid":10,"tweenType":2,"positionx":100,"positiony":0)", x(70.71f)},
        {"custom curve", from,
         R"("frameid":10,"tweenType":-1,"tweenParameter":[0,1,1,1],"positionx":100,"positiony":0)", x(87.5f)},
        {"custom curve with two values", from,
         R"("frameid":10,"tweenType":-1,"tweenParameter":[0,1],"positionx":100,"positiony":0)", x(37.5f)},
        {"unknown easing", from, R"("frameid":10,"tweenType":31,"positionx":100,"positiony":0)", x(50.0f)},
        {"scale", R"("frameid":0,"scalex":1,"scaley":1)", R"("frameid":10,"scalex":2,"scaley":3)",
         [](ui::Widget* w) {
             EXPECT_NEAR(w->getScaleX(), 1.5f, 1e-3f);
             EXPECT_NEAR(w->getScaleY(), 2.0f, 1e-3f);
         }},
        {"rotation", R"("frameid":0,"rotation":0)", R"("frameid":10,"rotation":90)",
         [](ui::Widget* w) { EXPECT_NEAR(w->getRotation(), 45.0f, 0.01f); }},
        {"fade", R"("frameid":0,"opacity":255)", R"("frameid":10,"opacity":55)",
         [](ui::Widget* w) { EXPECT_NEAR(w->getOpacity(), 155, 1); }},
        {"tint", R"("frameid":0,"colorr":255,"colorg":255,"colorb":255)",
         R"("frameid":10,"colorr":55,"colorg":155,"colorb":255)",
         [](ui::Widget* w) {
             // Each channel runs by itself: red 255 to 55 is 155 halfway, green 255 to 155 is 205,
             // and blue has equal ends. The tolerance of 1 allows for rounding to whole channel
             // values.
             EXPECT_NEAR(w->getColor().r, 155, 1);
             EXPECT_NEAR(w->getColor().g, 205, 1);
             EXPECT_EQ(w->getColor().b, 255);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Widget* root = load(animationListOf(
            {namedAnimationOf("a", {animationTrackOf(kAnimatedTag, {"{" + c.first + "}", "{" + c.last + "}"})})}));
        ui::Widget* widget = animated(root);
        ASSERT_NE(widget, nullptr);
        // The file was written as "ui/anim.json", but its bare name is enough to find the
        // animation.
        ActionObject* action = ActionManagerEx::getInstance()->playActionByName("anim.json", "a");
        ASSERT_NE(action, nullptr);
        // Ten frame indices at a unit time of 0.1 s.
        EXPECT_FLOAT_EQ(action->getTotalTime(), 1.0f);
        // The first step starts the actions; five more are half a second.
        step(6);
        c.halfway(widget);
        EXPECT_TRUE(action->isPlaying());
        // Each case loads the same file name and animation name, so the finished one must be
        // released or the next lookup could return it.
        ActionManagerEx::getInstance()->releaseActions();
    }
}

TEST_F(ActionObjectTest, AnimationsPlayPauseAndStopByNameInBothFileForms)
{
    // 100 points over ten frames of 0.1 s: the widget moves 10 points a step, which the positions
    // below are counted from.
    const std::string slide = namedAnimationOf(
        "slide", {animationTrackOf(kAnimatedTag, {R"({"frameid":0,"positionx":0,"positiony":0})",
                                                  R"({"frameid":10,"positionx":100,"positiony":0})"})});
    // A second animation of the same name is never found by name.
    const std::string shadow =
        namedAnimationOf("slide", {animationTrackOf(kAnimatedTag, {R"({"frameid":0,"positionx":900,"positiony":0})"})});
    // Five frames of 0.1 s make a pass of 0.5 s.
    const std::string spin = namedAnimationOf(
        "spin", {animationTrackOf(kAnimatedTag, {R"({"frameid":0,"rotation":0})", R"({"frameid":5,"rotation":180})"})},
        ",\"loop\":true");
    for (AnimationForm form : {AnimationForm::JSON, AnimationForm::DOCUMENT}) {
        SCOPED_TRACE(form == AnimationForm::JSON ? "JSON" : "document");
        const std::string file = form == AnimationForm::JSON ? "menu.json" : "menu.csb";
        ui::Widget* widget = animated(load(animationListOf({slide, shadow, spin}), form, "ui/anims/menu"));
        ASSERT_NE(widget, nullptr);
        ActionManagerEx* manager = ActionManagerEx::getInstance();
        // The path as loaded and the bare file name lead to the same object.
        EXPECT_EQ(manager->getActionByName("ui/anims/" + file, "slide"), manager->getActionByName(file, "slide"));
        // Unknown animation or file names give null from each of the three calls, and nothing
        // starts or stops.
        EXPECT_EQ(manager->getActionByName(file, "none"), nullptr);
        EXPECT_EQ(manager->playActionByName(file, "none"), nullptr);
        EXPECT_EQ(manager->stopActionByName("other.json", "slide"), nullptr);

        int ends = 0;
        ActionObject* action = manager->playActionByName(file, "slide", CallFunc::create([&ends] { ++ends; }));
        ASSERT_NE(action, nullptr);
        // Playing applies the first key at once: x is 0, no longer 5, before any step has been
        // made.
        EXPECT_FLOAT_EQ(widget->getPositionX(), 0.0f);
        step(6);
        EXPECT_NEAR(widget->getPositionX(), 50.0f, 0.05f);
        // Pausing clears the playing state, but the actions already running on the widget go on:
        // two more steps carry it from 50 to 70.
        action->pause();
        EXPECT_FALSE(action->isPlaying());
        step(2);
        EXPECT_NEAR(widget->getPositionX(), 70.0f, 0.05f);
        // Stopping returns the animation it stopped and ends the widget's movement, so x stays at
        // 70. The end callback is not called for an animation cut short.
        EXPECT_EQ(manager->stopActionByName(file, "slide"), action);
        step(2);
        EXPECT_NEAR(widget->getPositionX(), 70.0f, 0.05f);
        EXPECT_EQ(ends, 0);

        // Played again from time 0 to its end: the callback runs once.
        manager->playActionByName(file, "slide");
        EXPECT_FLOAT_EQ(widget->getPositionX(), 0.0f);
        step(6);
        EXPECT_TRUE(action->isPlaying());
        EXPECT_EQ(ends, 0);
        // Fourteen steps in all, where one starting step and ten of movement are needed. The spare
        // ones keep float rounding in the summed time from deciding the result.
        step(8);
        EXPECT_FLOAT_EQ(widget->getPositionX(), 100.0f);
        EXPECT_FALSE(action->isPlaying());
        EXPECT_EQ(ends, 1);

        // A looping animation calls back at the end of every pass.
        int passes = 0;
        ActionObject* looping = manager->playActionByName(file, "spin", CallFunc::create([&passes] { ++passes; }));
        ASSERT_NE(looping, nullptr);
        EXPECT_TRUE(looping->getLoop());
        // 2.5 s of time for passes of 0.5 s. Only a lower bound is checked, because starting a
        // pass again can take steps of its own.
        step(25);
        EXPECT_GE(passes, 2);
        EXPECT_TRUE(looping->isPlaying());
        // A looping animation does not end by itself. It is stopped and released here because the
        // callbacks hold references to `passes` and `ends`, which go out of scope with this turn
        // of the loop.
        looping->stop();
        manager->releaseActions();
        EXPECT_EQ(manager->getActionByName(file, "slide"), nullptr);
    }
}

TEST_F(ActionObjectTest, StateAtAnyTimeAndUnitTimeChanges)
{
    // Position has keys at 0, 10 and 30 but rotation only at 0 and 10, so the two kinds end at
    // different times. The last key of any kind sets the length: 30 × 0.1 = 3 s.
    ui::Widget* widget = animated(load(animationListOf({namedAnimationOf(
        "a", {animationTrackOf(kAnimatedTag, {R"({"frameid":0,"positionx":0,"positiony":0,"rotation":0})",
                                              R"({"frameid":10,"positionx":100,"positiony":0,"rotation":90})",
                                              R"({"frameid":30,"positionx":300,"positiony":0})"})})})));
    ASSERT_NE(widget, nullptr);
    ActionObject* action = ActionManagerEx::getInstance()->getActionByName("anim.json", "a");
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->getTotalTime(), 3.0f);

    // Sets the widget's state directly, with no play and no step. 0.5 s is frame 5, halfway
    // between the first two keys of both kinds.
    action->updateToFrameByTime(0.5f);
    EXPECT_FLOAT_EQ(action->getCurrentTime(), 0.5f);
    EXPECT_NEAR(widget->getPositionX(), 50.0f, 0.01f);
    EXPECT_NEAR(widget->getRotation(), 45.0f, 0.01f);
    // Past the last rotation key the rotation stays where it was.
    action->updateToFrameByTime(2.0f);
    // Frame 20 lies halfway between the keys at 10 and 30: 100 + 200 × 0.5 = 200. The rotation
    // keeps the 45 of the call before and does not jump to its last key's 90.
    EXPECT_NEAR(widget->getPositionX(), 200.0f, 0.01f);
    EXPECT_NEAR(widget->getRotation(), 45.0f, 0.01f);

    // Twice the unit time plays at half the speed; the total time stays.
    action->setUnitTime(0.2f);
    // The total is not worked out again from the new unit time, which would give 30 × 0.2 = 6.
    EXPECT_FLOAT_EQ(action->getTotalTime(), 3.0f);
    action->play();
    step(6);
    // Half a second at 0.2 s a frame is frame 2.5, a quarter of the way to x 100.
    EXPECT_NEAR(widget->getPositionX(), 25.0f, 0.05f);
}

TEST_F(ActionObjectTest, DocumentFramesTakeTheWorkingIndexAndEasing)
{
    // In the document, keys are handled in file order: a key after the one
    // that makes a frame does not reach that frame.
    ui::Widget* root =
        load(animationListOf({namedAnimationOf(
                 "a", {animationTrackOf(kAnimatedTag, {R"({"frameid":2,"tweenType":3,"positionx":1,"positiony":2})",
                                                       R"({"frameid":12,"positionx":5,"positiony":6,"tweenType":7,
                                                         "colorg":20,"colorr":10})",
                                                       R"({"frameid":14,"scalex":2,"scaley":3,"opacity":300})"})})}),
             AnimationForm::DOCUMENT);
    ASSERT_NE(animated(root), nullptr);
    ActionObject* action = ActionManagerEx::getInstance()->getActionByName("anim.csb", "a");
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->getActionNodes().size(), 1u);
    ActionNode* track = action->getActionNodes().at(0);
    // The track was bound to its widget through the action tag during loading.
    EXPECT_EQ(track->getObject(), animated(root));
    const auto& moves = track->getFrames(FrameType::Move);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves.at(0)->getEasingType(), 3);
    EXPECT_EQ(moves.at(1)->getFrameIndex(), 12);
    // In the second key frame "tweenType" comes after the position, so this move was made with the
    // easing 3 left over from the key frame before.
    EXPECT_EQ(moves.at(1)->getEasingType(), 3);
    EXPECT_EQ(static_cast<studio::ActionMoveFrame*>(moves.at(1))->getPosition(), Vec2(5.0f, 6.0f));
    const auto& tints = track->getFrames(FrameType::Tint);
    ASSERT_EQ(tints.size(), 1u);
    // The colours follow "tweenType":7 in the same key frame, so the tint already gets the new
    // easing. Green and red, given in that order, make a single tint frame.
    EXPECT_EQ(tints.at(0)->getEasingType(), 7);
    const auto& fades = track->getFrames(FrameType::Fade);
    ASSERT_EQ(fades.size(), 1u);
    // The frame stores the opacity as read, beyond 255; it is cut down only when applied to the
    // widget.
    EXPECT_EQ(static_cast<studio::ActionFadeFrame*>(fades.at(0))->getOpacity(), 300);
    EXPECT_EQ(track->getFirstFrameIndex(), 2);
    EXPECT_EQ(track->getLastFrameIndex(), 14);
    // The length counts from the first index to the last: (14 - 2) × 0.1 = 1.2 s.
    EXPECT_FLOAT_EQ(action->getTotalTime(), 1.2f);

    // The fade keeps the low 8 bits of its opacity.
    action->updateToFrameByTime(1.1f);
    // 300 - 256 = 44.
    EXPECT_EQ(animated(root)->getOpacity(), 44);
    // The file gives no blue value, so that channel is 255.
    EXPECT_EQ(animated(root)->getColor(), Color3B(10, 20, 255));
}

TEST_F(ActionObjectTest, FramesMakeTheirEasedActions)
{
    struct Case {
        int easing;
        std::function<bool(ActionInterval*)> is;
    };
    // Known easings wrap the move in an ease action. Linear (0), a number past the known ones (31)
    // and a negative one (-2) give the bare MoveTo.
    const Case cases[] = {
        {11, [](ActionInterval* a) { return dynamic_cast<EaseQuarticActionOut*>(a) != nullptr; }},
        {22,
         [](ActionInterval* a) {
             auto* elastic = dynamic_cast<EaseElasticIn*>(a);
             return elastic && elastic->getPeriod() == 0.3f;
         }},
        {0, [](ActionInterval* a) { return dynamic_cast<MoveTo*>(a) != nullptr; }},
        {31, [](ActionInterval* a) { return dynamic_cast<MoveTo*>(a) != nullptr; }},
        {-2, [](ActionInterval* a) { return dynamic_cast<MoveTo*>(a) != nullptr; }},
    };
    for (const Case& c : cases) {
        studio::ActionMoveFrame frame;
        frame.setEasingType(c.easing);
        ActionInterval* action = frame.getAction(1.0f);
        ASSERT_NE(action, nullptr) << c.easing;
        EXPECT_TRUE(c.is(action)) << c.easing;
        // The wrapper has the duration of the move inside it.
        EXPECT_FLOAT_EQ(action->getDuration(), 1.0f) << c.easing;
    }
    // The base class has no action of its own to make, so it returns null and logs a line. Callers
    // have to expect null.
    ActionFrame plain;
    EXPECT_EQ(plain.getAction(1.0f), nullptr);
    EXPECT_TRUE(loggedLine("Need a definition of <getAction> for ActionFrame"));

    // A track of one key builds an action of no length; a key beyond 99999
    // leaves the first index at 99999.
    ui::Widget* root = load(
        animationListOf({namedAnimationOf("a", {animationTrackOf(kAnimatedTag, {R"({"frameid":120000,"rotation":10})"}),
                                                animationTrackOf(kAnimatedTag, {R"({"frameid":20,"rotation":5})"})})}));
    ASSERT_NE(root, nullptr);
    ActionObject* action = ActionManagerEx::getInstance()->getActionByName("anim.json", "a");
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->getActionNodes().size(), 2u);
    EXPECT_EQ(action->getActionNodes().at(0)->getFirstFrameIndex(), 99999);
    // With a single key there is no span between keys, but the track still gives a spawn instead
    // of null.
    Spawn* spawn = action->getActionNodes().at(1)->rebuildActions();
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.0f);
}

TEST_F(ActionObjectTest, AnimationDataOfTheWrongShapeIsRefusedWithALogLine)
{
    // `log` is a part of the expected line. `animations` is only compared with 0, to tell whether
    // "a" can be found; `frames` is the number of key frames kept over the tracks of that
    // animation.
    struct Case {
        const char* what;
        std::string animation;
        const char* log;
        int animations;
        int frames;
    };
    const std::string good = R"({"frameid":0,"positionx":1,"positiony":1})";
    // Refusal is limited to the faulty element. A bad entry in a list is dropped while its good
    // neighbours stay, as with "3" next to a good frame. Of the indices 9 then 0 the first is kept
    // and the one going back is dropped. A negative unit time costs the animation neither its
    // track nor its frame.
    const Case cases[] = {
        {"animation not an object", "[1,2]", "is not an object", 0, 0},
        {"action list not an array", R"({"actionlist":{"name":"a"}})", "\"actionlist\" of", 0, 0},
        {"animation not an object in the list", R"({"actionlist":[7,)" + namedAnimationOf("a", {}) + "]}",
         "1 animations of", 1, 0},
        {"track list not an array", R"({"actionlist":[{"name":"a","actionnodelist":"x"}]})",
         "\"actionnodelist\" of animation 'a'", 1, 0},
        {"track not an object",
         animationListOf({namedAnimationOf("a", {"[]", animationTrackOf(kAnimatedTag, {good})})}),
         "1 tracks of animation 'a'", 1, 1},
        {"frame not an object", animationListOf({namedAnimationOf("a", {animationTrackOf(kAnimatedTag, {"3", good})})}),
         "1 key frames", 1, 1},
        {"negative frame index",
         animationListOf(
             {namedAnimationOf("a", {animationTrackOf(kAnimatedTag, {good, R"({"frameid":-4,"rotation":1})"})})}),
         "1 key frames", 1, 1},
        {"frame indices out of order",
         animationListOf({namedAnimationOf(
             "a", {animationTrackOf(kAnimatedTag, {R"({"frameid":9,"positionx":1,"positiony":1})", good})})}),
         "1 key frames", 1, 1},
        {"negative unit time",
         animationListOf({namedAnimationOf("a", {animationTrackOf(kAnimatedTag, {good})}, "", "-1")}),
         "has the unit time -1", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a matching line must come from this load.
        logCapture->clear();
        ui::Widget* root = load(c.animation);
        // Bad animation data does not stop the widgets of the file from loading.
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(loggedLine(c.log));
        ActionObject* action = ActionManagerEx::getInstance()->getActionByName("anim.json", "a");
        EXPECT_EQ(action != nullptr, c.animations > 0);
        if (action) {
            // Summed over the five kinds of frame, since one key frame in the file can make frames
            // of several kinds.
            int frames = 0;
            for (ActionNode* track : action->getActionNodes())
                for (FrameType kind :
                     {FrameType::Move, FrameType::Scale, FrameType::Rotate, FrameType::Tint, FrameType::Fade})
                    frames += static_cast<int>(track->getFrames(kind).size());
            EXPECT_EQ(frames, c.frames);
            EXPECT_GE(action->getUnitTime(), 0.0f);
            // Whatever was kept plays to its end.
            action->play();
            // Three steps are enough: no case keeps more than one frame, so none of the animations
            // has any length.
            step(3);
            EXPECT_FALSE(action->isPlaying());
        }
        ActionManagerEx::getInstance()->releaseActions();
    }
}

} // namespace
} // namespace e2d
