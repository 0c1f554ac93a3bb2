// The edit box over this platform's text control: editing reports from
// typing injected through the GL view, the maximum length, password
// masking, the end actions, moving the view out of the keyboard's way, the
// control's caret and its text and fading placeholder painted over the frame.

#include "ui/UIFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "base/ScriptEngineManager.h"
#include "base/events/EventKeyboard.h"
#include "base/events/IMEDispatcher.h"
#include "platform/linux/TextInputViewLinux.h"
#include "support/RecordingScriptEngine.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/textinput/EditBox.h"
#include "ui/textinput/EditBoxImplNative.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace e2d {
namespace {

using ui::EditBox;
using ui::EditBoxDelegate;

// Records the delegate's calls as words ("began", "changed:<text>",
// "endedWith:<action>", "ended", "return").
class RecordingDelegate : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("began"); }
    void editBoxEditingDidEnd(EditBox*) override { log.push_back("ended"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { log.push_back("changed:" + text); }
    void editBoxReturn(EditBox*) override { log.push_back("return"); }
    void editBoxEditingDidEndWithAction(EditBox*, EndAction action) override
    {
        log.push_back("endedWith:" + std::to_string(static_cast<int>(action)));
    }
    std::vector<std::string> log;
};

class EditBoxTest : public test::UIFixture {
protected:
    void TearDown() override
    {
        TextInputViewLinux::setClock(nullptr);
        if (scene)
            scene->removeAllChildren();
        ScriptEngineManager::getInstance()->removeScriptEngine();
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        UIFixture::TearDown();
    }

    // A box of `size` at `position` (anchor bottom left) in a running scene.
    EditBox* makeBox(const Vec2& position, const Size& size = Size(120, 40))
    {
        runScene();
        EditBox* box = EditBox::create(size, ui::Scale9Sprite::create());
        EXPECT_NE(box, nullptr);
        box->setAnchorPoint(Vec2::ZERO);
        box->setPosition(position);
        box->setDelegate(&delegate);
        scene->addChild(box);
        runFrames(1);
        return box;
    }

    static TextInputViewLinux* nativeOf(EditBox* box)
    {
        auto* impl = static_cast<ui::EditBoxImplNative*>(box->getImpl());
        return static_cast<TextInputViewLinux*>(impl->getNativeControl());
    }

    void type(const std::string& ascii)
    {
        for (char c : ascii)
            view->onCharacter(static_cast<unsigned char>(c));
    }
    void pressKey(EventKeyboard::KeyCode key)
    {
        view->onKey(static_cast<int>(key), true);
        view->onKey(static_cast<int>(key), false);
    }

    void leaveAndReturn(EditBox* box)
    {
        box->retain();
        scene->removeChild(box, false);
        scene->addChild(box);
        box->release();
    }

    test::RecordingScriptEngine* installScriptEngine()
    {
        auto* engine = new test::RecordingScriptEngine();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        return engine;
    }

    static std::vector<std::string> commonEventNames(const test::RecordingScriptEngine& engine, int handler)
    {
        std::vector<std::string> names;
        for (const auto& call : engine.events(ScriptEventKind::COMMON))
            if (call.handlerId == handler)
                names.push_back(call.name);
        return names;
    }

    // Pixels inside the rectangle (x0, y0)-(x1, y1), y up, that are not black.
    int litPixels(int x0, int y0, int x1, int y1)
    {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if ((colourAt(x, y) & 0xFFFFFF00u) != 0)
                    ++lit;
        return lit;
    }

    // The lit columns of the rectangle, left to right, with their lit pixel counts.
    std::vector<std::pair<int, int>> litColumns(int x0, int y0, int x1, int y1)
    {
        std::vector<std::pair<int, int>> columns;
        for (int x = x0; x < x1; ++x) {
            const int lit = litPixels(x, y0, x + 1, y1);
            if (lit > 0)
                columns.emplace_back(x, lit);
        }
        return columns;
    }

    // The strongest red in the rectangle (the colour's top byte).
    int maxRed(int x0, int y0, int x1, int y1)
    {
        int red = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                red = std::max(red, static_cast<int>(colourAt(x, y) >> 24));
        return red;
    }

    RecordingDelegate delegate;
};

TEST_F(EditBoxTest, NewBoxEditsMultiLineWithTheImplementationDefaults)
{
    EditBox* box = makeBox(Vec2(10, 150));
    EXPECT_EQ(box->getInputMode(), EditBox::InputMode::MULTI_LINE_TEXT);
    EXPECT_EQ(static_cast<int>(box->getInputFlag()), 4);
    EXPECT_EQ(box->getReturnType(), EditBox::ReturnType::RETURN_PLAIN);
    EXPECT_EQ(box->getMaxLength(), -1);
    EXPECT_EQ(box->getFontColor(), Color4B(255, 255, 255, 255));
    EXPECT_EQ(box->getPlaceholderFontColor(), Color4B(166, 166, 166, 255));
    EXPECT_EQ(box->getFontSize(), 26); // two thirds of 40
    EXPECT_TRUE(nativeOf(box)->getControl().multiLine);
    EXPECT_TRUE(nativeOf(box)->isHidden());
    // The native control took the box's screen rectangle (origin top left).
    EXPECT_EQ(nativeOf(box)->getFrame(), Rect(10, 256 - 190, 120, 40));

    box->setInputMode(EditBox::InputMode::EMAIL);
    EXPECT_FALSE(nativeOf(box)->getControl().multiLine);
    EXPECT_EQ(nativeOf(box)->getControl().keyboardType, TextInputViewLinux::kKeyboardEmail);
}

TEST_F(EditBoxTest, TypingReportsBeganChangedEndedAndReturnToDelegateAndScript)
{
    test::RecordingScriptEngine* engine = installScriptEngine();
    EditBox* box = makeBox(Vec2(10, 150));
    box->registerScriptEditBoxHandler(7);
    box->setInputMode(EditBox::InputMode::ONE_LINE_TEXT);
    box->setReturnType(EditBox::ReturnType::RETURN_GO);

    tap(20, 160);
    EXPECT_TRUE(box->isEditing());
    EXPECT_TRUE(view->isKeyboardShown());
    type("ab");
    pressKey(EventKeyboard::KeyCode::KEY_BACKSPACE);
    type("c");
    pressKey(EventKeyboard::KeyCode::KEY_ENTER);

    EXPECT_FALSE(box->isEditing());
    EXPECT_FALSE(view->isKeyboardShown());
    EXPECT_STREQ(box->getText(), "ac");
    const std::vector<std::string> expected = {"began",      "changed:a",   "changed:ab", "changed:a",
                                               "changed:ac", "endedWith:3", "ended",      "return"};
    EXPECT_EQ(delegate.log, expected);
    const std::vector<std::string> scriptEvents = {"began",   "changed", "changed", "changed",
                                                   "changed", "ended",   "return"};
    EXPECT_EQ(commonEventNames(*engine, 7), scriptEvents);
    // Idle again: the text label shows the text, the control is hidden.
    auto* impl = static_cast<ui::EditBoxImplNative*>(box->getImpl());
    EXPECT_TRUE(impl->getTextLabel()->isVisible());
    EXPECT_EQ(impl->getTextLabel()->getString(), "ac");
    EXPECT_FALSE(impl->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(nativeOf(box)->isHidden());

    // Typing after the end reaches nobody.
    type("z");
    EXPECT_STREQ(box->getText(), "ac");

    // A second handler replaces the first, which the script engine releases.
    box->registerScriptEditBoxHandler(8);
    EXPECT_EQ(engine->count(test::RecordingScriptEngine::Op::RemoveScriptHandler), 1u);
}

TEST_F(EditBoxTest, EndActionFollowsReturnTypeAndHowEditingEnded)
{
    struct Case {
        EditBox::InputMode mode;
        EditBox::ReturnType returnType;
        bool byReturnKey;
        int action;
        const char* text;
    };
    // In order: a one-line field keeps its return flag from one editing to the next.
    const Case cases[] = {
        {EditBox::InputMode::ONE_LINE_TEXT, EditBox::ReturnType::RETURN_GO, false, 0, "x"},
        {EditBox::InputMode::ONE_LINE_TEXT, EditBox::ReturnType::RETURN_NEXT, true, 1, "x"},
        {EditBox::InputMode::ONE_LINE_TEXT, EditBox::ReturnType::RETURN_SEND, true, 3, "x"},
        {EditBox::InputMode::ONE_LINE_TEXT, EditBox::ReturnType::RETURN_SEARCH, true, 0, "x"},
        // A multi-line view takes the return key as text and never ends by it.
        {EditBox::InputMode::MULTI_LINE_TEXT, EditBox::ReturnType::RETURN_NEXT, false, 0, "x\n"},
    };
    EditBox* box = makeBox(Vec2(10, 150));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.returnType));
        box->setText("");
        box->setInputMode(c.mode);
        box->setReturnType(c.returnType);
        delegate.log.clear();
        box->openKeyboard();
        type("x");
        if (c.byReturnKey || c.mode == EditBox::InputMode::MULTI_LINE_TEXT)
            pressKey(EventKeyboard::KeyCode::KEY_ENTER);
        if (box->isEditing())
            leaveAndReturn(box); // leaving the scene closes the keyboard
        ASSERT_FALSE(box->isEditing());
        EXPECT_STREQ(box->getText(), c.text);
        ASSERT_GE(delegate.log.size(), 3u);
        EXPECT_EQ(delegate.log[delegate.log.size() - 3], "endedWith:" + std::to_string(c.action));
    }
    // The return flag of a one-line field outlives the next begin: ending
    // that editing without the return key still reports the next field.
    box->setInputMode(EditBox::InputMode::ONE_LINE_TEXT);
    box->setReturnType(EditBox::ReturnType::RETURN_NEXT);
    box->openKeyboard();
    pressKey(EventKeyboard::KeyCode::KEY_ENTER);
    box->openKeyboard();
    delegate.log.clear();
    scene->removeChild(box, false);
    ASSERT_EQ(delegate.log.size(), 3u);
    EXPECT_EQ(delegate.log[0], "endedWith:1");
}

TEST_F(EditBoxTest, MaxLengthRefusesGrowthAndCutsWholeCharacters)
{
    EditBox* box = makeBox(Vec2(10, 150));
    box->setInputMode(EditBox::InputMode::ONE_LINE_TEXT);
    box->setMaxLength(5);
    box->openKeyboard();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText("0123456789", 10);
    EXPECT_STREQ(box->getText(), "");
    type("abcdefg");
    EXPECT_STREQ(box->getText(), "abcde");

    // UTF-16 units: the face counts two, so it does not fit after "abcd".
    box->setText("abcd");
    IMEDispatcher::sharedDispatcher()->dispatchInsertText("\xF0\x9F\x98\x80", 4);
    EXPECT_STREQ(box->getText(), "abcd");

    // A text set longer than the limit is cut after the next change, at a
    // character boundary: "ab" + face would be 4 units of 3.
    box->setMaxLength(3);
    box->setText("ab\xF0\x9F\x98\x80xy");
    pressKey(EventKeyboard::KeyCode::KEY_BACKSPACE);
    EXPECT_STREQ(box->getText(), "ab");

    // No limit: nothing refused.
    box->setMaxLength(-1);
    IMEDispatcher::sharedDispatcher()->dispatchInsertText("0123456789", 10);
    EXPECT_STREQ(box->getText(), "ab0123456789");
    EXPECT_EQ(TextInputViewLinux::cutToUtf16Length("a\xF0\x9F\x98\x80", 2), "a");
    EXPECT_EQ(TextInputViewLinux::utf16Length("a\xF0\x9F\x98\x80\xC3\xA9"), 4);
}

TEST_F(EditBoxTest, PasswordShowsOneBulletPerByteIdleAndPerCharacterWhileEditing)
{
    EditBox* box = makeBox(Vec2(10, 150));
    box->setInputMode(EditBox::InputMode::ONE_LINE_TEXT);
    box->setInputFlag(EditBox::InputFlag::MASKED);
    box->setInputFlag(EditBox::InputFlag::CAPITALIZE_WORDS); // flags add up: still masked
    auto* impl = static_cast<ui::EditBoxImplNative*>(box->getImpl());
    struct Case {
        const char* text;
        int bullets;
    };
    for (const Case& c : {Case{"abc", 3}, Case{"\xE4\xB8\xAD", 3}, Case{"", 0}}) {
        box->setInputFlag(EditBox::InputFlag::MASKED);
        box->setText(c.text);
        std::string expected;
        for (int i = 0; i < c.bullets; ++i)
            expected += "\xE2\x97\x8F";
        EXPECT_EQ(impl->getTextLabel()->getString(), expected) << c.text;
    }
    EXPECT_TRUE(nativeOf(box)->getControl().secureTextEntry);
    EXPECT_EQ(nativeOf(box)->getControl().autocapitalizationType, 1);
    box->openKeyboard();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText("p\xE4\xB8\xAD", 4);
    EXPECT_EQ(nativeOf(box)->displayedText(), "\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_STREQ(box->getText(), "p\xE4\xB8\xAD");
}

TEST_F(EditBoxTest, ViewMovesUpByTheOverlapWithTheKeyboardAndBack)
{
    // The stand-in keyboard covers the bottom 40% of 256 points.
    const float keyboardTop = 256.0f * 0.4f;
    struct Case {
        float y;
        float offset;
    };
    for (const Case& c : {Case{10.0f, keyboardTop - (10.0f - EditBox::kKeyboardGap)}, Case{150.0f, 0.0f}}) {
        SCOPED_TRACE(c.y);
        EditBox* box = makeBox(Vec2(10, c.y));
        box->openKeyboard();
        EXPECT_NEAR(view->getKeyboardViewOffset(), c.offset, 0.01f);
        EXPECT_NEAR(box->getKeyboardAdjustment(), c.offset, 0.01f);
        pressKey(EventKeyboard::KeyCode::KEY_ENTER); // a multi-line box stays open
        box->setInputMode(EditBox::InputMode::ONE_LINE_TEXT);
        EXPECT_FALSE(box->isEditing());
        EXPECT_EQ(view->getKeyboardViewOffset(), 0.0f);
        scene->removeAllChildren();
    }
}

TEST_F(EditBoxTest, BoxDestroyedWhileEditingReportsNothingAndGivesUpTheKeyboard)
{
    runScene();
    EditBox* box = EditBox::create(Size(100, 30), ui::Scale9Sprite::create());
    ASSERT_NE(box, nullptr);
    box->setDelegate(&delegate);
    box->openKeyboard();
    ASSERT_TRUE(box->isEditing());
    delegate.log.clear();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(delegate.log.empty());
    EXPECT_FALSE(view->isKeyboardShown());
    EXPECT_FALSE(IMEDispatcher::sharedDispatcher()->isAnyDelegateAttachedWithIME());
}

TEST_F(EditBoxTest, ControlPaintsItsTextOverTheBoxWhileEditing)
{
    EditBox* box = makeBox(Vec2(20, 150), Size(200, 60));
    box->setInputMode(EditBox::InputMode::ONE_LINE_TEXT);
    box->setFontColor(Color3B(255, 255, 0));
    box->openKeyboard();
    runFrames(1);
    // An empty control paints only its caret: one column at the text inset.
    const auto caretOnly = litColumns(20, 150, 220, 210);
    ASSERT_EQ(caretOnly.size(), 1u);
    EXPECT_EQ(caretOnly[0].first, 25);
    EXPECT_GT(caretOnly[0].second, 10);

    type("WWWW");
    runFrames(1);
    const int lit = litPixels(20, 150, 220, 210);
    EXPECT_GT(lit, 100);
    EXPECT_EQ(litPixels(0, 0, 256, 140), 0) << "nothing outside the box";
    // The fill colour reaches the pixels: yellow, no blue.
    int yellow = 0;
    for (int y = 150; y < 210; ++y)
        for (int x = 20; x < 220; ++x) {
            const std::uint32_t c = colourAt(x, y);
            if ((c >> 24) > 200 && ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 40)
                ++yellow;
        }
    EXPECT_GT(yellow, 20);

    // Idle, the label draws the text instead and the control paints nothing.
    box->setVisible(false);
    runFrames(1);
    EXPECT_EQ(litPixels(20, 150, 220, 210), 0);
}

TEST_F(EditBoxTest, TextGoesInAtTheCaretWhichKeysMove)
{
    using K = EventKeyboard::KeyCode;
    // One step: type `text` (when not empty), else press `key`; then the
    // box holds `expected` with the caret `caret` characters in.
    struct Step {
        const char* text;
        K key;
        const char* expected;
        int caret;
    };
    const K none = K::KEY_NONE;
    const Step multiLine[] = {
        {"abc", none, "abc", 3},
        {"", K::KEY_LEFT_ARROW, "abc", 2},
        {"", K::KEY_LEFT_ARROW, "abc", 1},
        {"X", none, "aXbc", 2},
        {"", K::KEY_HOME, "aXbc", 0},
        {"", K::KEY_LEFT_ARROW, "aXbc", 0},
        {"", K::KEY_END, "aXbc", 4},
        {"", K::KEY_RIGHT_ARROW, "aXbc", 4},
        {"", K::KEY_ENTER, "aXbc\n", 5},
        {"d\xC3\xA9", none, "aXbc\nd\xC3\xA9", 7},
        {"", K::KEY_LEFT_ARROW, "aXbc\nd\xC3\xA9", 6}, // over the two-byte character at once
        {"", K::KEY_UP_ARROW, "aXbc\nd\xC3\xA9", 1},   // same column, line above
        {"", K::KEY_END, "aXbc\nd\xC3\xA9", 4},
        {"", K::KEY_DOWN_ARROW, "aXbc\nd\xC3\xA9", 7}, // column 4 clamped to the shorter line
        {"", K::KEY_DOWN_ARROW, "aXbc\nd\xC3\xA9", 7}, // last line: the end
        {"", K::KEY_HOME, "aXbc\nd\xC3\xA9", 5},
        {"", K::KEY_BACKSPACE, "aXbcd\xC3\xA9", 4}, // joins the lines
        {"", K::KEY_DELETE, "aXbc\xC3\xA9", 4},
        {"", K::KEY_UP_ARROW, "aXbc\xC3\xA9", 0}, // first line: the start
        {"", K::KEY_BACKSPACE, "aXbc\xC3\xA9", 0},
        {"", K::KEY_DELETE, "Xbc\xC3\xA9", 0},
    };
    const Step oneLine[] = {
        {"hello", none, "hello", 5},
        {"", K::KEY_UP_ARROW, "hello", 0},
        {"> ", none, "> hello", 2},
        {"", K::KEY_DOWN_ARROW, "> hello", 7},
        {"", K::KEY_LEFT_ARROW, "> hello", 6},
        {"", K::KEY_BACKSPACE, "> helo", 5},
    };
    struct Case {
        EditBox::InputMode mode;
        const Step* steps;
        std::size_t count;
    };
    for (const Case& c : {Case{EditBox::InputMode::MULTI_LINE_TEXT, multiLine, std::size(multiLine)},
                          Case{EditBox::InputMode::ONE_LINE_TEXT, oneLine, std::size(oneLine)}}) {
        EditBox* box = makeBox(Vec2(10, 150));
        box->setInputMode(c.mode);
        box->openKeyboard();
        for (std::size_t i = 0; i < c.count; ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " step " << i);
            if (*step.text)
                IMEDispatcher::sharedDispatcher()->dispatchInsertText(step.text, std::strlen(step.text));
            else
                pressKey(step.key);
            EXPECT_STREQ(box->getText(), step.expected);
            EXPECT_EQ(nativeOf(box)->getCaretCharacterIndex(), step.caret);
        }
        EXPECT_TRUE(box->isEditing());
        scene->removeAllChildren();
    }

    // The caret goes to the end of a text set, and the maximum length holds
    // for text typed in the middle.
    EditBox* box = makeBox(Vec2(10, 150));
    box->setInputMode(EditBox::InputMode::ONE_LINE_TEXT);
    box->setMaxLength(4);
    box->openKeyboard();
    box->setText("abc");
    EXPECT_EQ(nativeOf(box)->getCaretCharacterIndex(), 3);
    pressKey(K::KEY_HOME);
    type("xy");
    EXPECT_STREQ(box->getText(), "xabc");
    EXPECT_EQ(nativeOf(box)->getCaretCharacterIndex(), 1);
}

TEST_F(EditBoxTest, CaretBarStandsAfterTheCharactersBeforeIt)
{
    EditBox* box = makeBox(Vec2(20, 150), Size(200, 60));
    box->setInputMode(EditBox::InputMode::ONE_LINE_TEXT);
    box->openKeyboard();
    type("WWWW");
    pressKey(EventKeyboard::KeyCode::KEY_HOME);
    runFrames(1);
    const auto atHome = litColumns(20, 150, 220, 210);
    pressKey(EventKeyboard::KeyCode::KEY_END);
    runFrames(1);
    const auto atEnd = litColumns(20, 150, 220, 210);
    ASSERT_FALSE(atHome.empty());
    ASSERT_FALSE(atEnd.empty());
    // At the end the bar is a column of its own right of the last glyph,
    // as tall as the line; at home it stands at the inset, under the first W.
    EXPECT_GT(atEnd.back().first, atHome.back().first);
    EXPECT_GT(atEnd.back().second, 10);
    EXPECT_EQ(atHome.front().first, 25);
}

TEST_F(EditBoxTest, MultiLinePlaceholderFadesOnTheClockWhileAFieldsSwitchesAtOnce)
{
    double clock = 100.0;
    TextInputViewLinux::setClock([&clock] { return clock; });
    // The placeholder is red and the text and caret blue, so the strongest
    // red in the box is the placeholder's opacity (the text "i" is too
    // narrow to cover all of it).
    struct Sample {
        double at;
        int red; // expected strongest red, 0 to 255
    };
    struct Case {
        EditBox::InputMode mode;
        Sample afterTyping[4];   // after typing "i" at 100
        Sample afterDeleting[3]; // after deleting it at 101
    };
    const Case cases[] = {
        // A quarter of the way in, the ease-in-out curve has done 12.9% of the change.
        {EditBox::InputMode::MULTI_LINE_TEXT,
         {{100.0, 255}, {100.0625, 222}, {100.125, 128}, {100.25, 0}},
         {{101.0, 0}, {101.125, 128}, {101.3, 255}}},
        {EditBox::InputMode::ONE_LINE_TEXT,
         {{100.0, 0}, {100.0625, 0}, {100.125, 0}, {100.25, 0}},
         {{101.0, 255}, {101.125, 255}, {101.3, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        EditBox* box = makeBox(Vec2(20, 100), Size(200, 80));
        box->setInputMode(c.mode);
        box->setPlaceHolder("WWW");
        box->setPlaceholderFontColor(Color3B(255, 0, 0));
        box->setFontColor(Color3B(0, 0, 255));
        clock = 99.0;
        box->openKeyboard();
        runFrames(1);
        EXPECT_NEAR(maxRed(20, 100, 220, 180), 255, 8) << "shown at once when first drawn";

        clock = 100.0;
        type("i");
        for (const Sample& sample : c.afterTyping) {
            clock = sample.at;
            runFrames(1);
            EXPECT_NEAR(maxRed(20, 100, 220, 180), sample.red, 8) << "typed, at " << sample.at;
        }
        clock = 101.0;
        pressKey(EventKeyboard::KeyCode::KEY_BACKSPACE);
        for (const Sample& sample : c.afterDeleting) {
            clock = sample.at;
            runFrames(1);
            EXPECT_NEAR(maxRed(20, 100, 220, 180), sample.red, 8) << "deleted, at " << sample.at;
        }
        EXPECT_EQ(maxRed(0, 0, 256, 95), 0) << "nothing outside the box";
        scene->removeAllChildren();
    }
}

TEST_F(EditBoxTest, TouchBeganOffTheEditedControlEndsEditingAndIsStillDispatched)
{
    // The box covers design (10, 150)-(130, 190); the widget (150, 20)-(190, 60).
    // Input comes in surface pixels, y down, as the window hands it over.
    enum class Contact { Mouse, Finger };
    struct Case {
        const char* name;
        Contact contact;
        Vec2 at; // design units, y up
        EditBox::ReturnType returnType;
        bool returnPressedBefore;
        bool ends;
        const char* widget; // what the widget saw, press to release
    };
    const Case cases[] = {
        {"mouse on the widget", Contact::Mouse, Vec2(170, 40), EditBox::ReturnType::RETURN_GO, false, true,
         "B E click"},
        {"finger on the widget", Contact::Finger, Vec2(170, 40), EditBox::ReturnType::RETURN_GO, false, true,
         "B E click"},
        {"mouse on empty ground", Contact::Mouse, Vec2(240, 240), EditBox::ReturnType::RETURN_GO, false, true, ""},
        // The end action is the control's own: a one-line field keeps its
        // return flag from an earlier return key.
        {"finger after a return", Contact::Finger, Vec2(170, 40), EditBox::ReturnType::RETURN_NEXT, true, true,
         "B E click"},
        // On the control being edited the touch is the control's.
        {"mouse on the box", Contact::Mouse, Vec2(60, 170), EditBox::ReturnType::RETURN_GO, false, false, ""},
        {"finger on the box", Contact::Finger, Vec2(125, 155), EditBox::ReturnType::RETURN_GO, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingScriptEngine* engine = installScriptEngine();
        EditBox* box = makeBox(Vec2(10, 150));
        box->registerScriptEditBoxHandler(7);
        box->setInputMode(EditBox::InputMode::ONE_LINE_TEXT);
        box->setReturnType(c.returnType);
        auto* widget = test::RecordingWidget::create();
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setPosition(Vec2(150, 20));
        scene->addChild(widget);
        if (c.returnPressedBefore) {
            box->openKeyboard();
            pressKey(EventKeyboard::KeyCode::KEY_ENTER);
        }
        box->openKeyboard();
        type("hi");
        ASSERT_TRUE(view->isKeyboardShown());
        delegate.log.clear();

        const float x = c.at.x;
        const float y = flip(c.at.y);
        const intptr_t finger = 3;
        auto contact = [&](bool down) {
            if (c.contact == Contact::Mouse)
                view->onMouseButton(0, down, x, y);
            else
                view->onTouches(down ? SurfaceTouchPhase::BEGAN : SurfaceTouchPhase::ENDED, 1, &finger, &x, &y, nullptr,
                                nullptr);
        };
        contact(true);
        // Editing is over before the touch reaches anyone, and the view
        // holds the touch only when it was dispatched.
        EXPECT_EQ(box->isEditing(), !c.ends);
        EXPECT_EQ(view->isKeyboardShown(), !c.ends);
        EXPECT_EQ(view->getAllTouches().size(), c.ends ? 1u : 0u);
        contact(false);
        EXPECT_TRUE(view->getAllTouches().empty());
        EXPECT_EQ(widget->joined(), c.widget);
        EXPECT_STREQ(box->getText(), "hi");
        if (c.ends) {
            const int action = c.returnPressedBefore ? 1 : 0;
            EXPECT_EQ(delegate.log,
                      (std::vector<std::string>{"endedWith:" + std::to_string(action), "ended", "return"}));
            EXPECT_TRUE(nativeOf(box)->isHidden());
        } else {
            // Still editing: typing goes on where it was.
            EXPECT_TRUE(delegate.log.empty());
            type("!");
            EXPECT_STREQ(box->getText(), "hi!");
        }
        const std::vector<std::string> events = commonEventNames(*engine, 7);
        EXPECT_EQ(std::count(events.begin(), events.end(), "ended"),
                  (c.returnPressedBefore ? 1 : 0) + (c.ends ? 1 : 0));
        scene->removeAllChildren();
        ScriptEngineManager::getInstance()->removeScriptEngine();
    }
}

TEST_F(EditBoxTest, InputMethodTextShowsAtTheCaretUntilCommittedOrDropped)
{
    EditBox* box = makeBox(Vec2(10, 150));
    box->setInputMode(EditBox::InputMode::ONE_LINE_TEXT);
    tap(20, 160);
    ASSERT_TRUE(box->isEditing());
    type("ab");
    pressKey(EventKeyboard::KeyCode::KEY_LEFT_ARROW);
    delegate.log.clear();
    TextInputViewLinux* native = nativeOf(box);
    const std::string ni = "\xE4\xBD\xA0";

    // Uncommitted text stands at the caret and is reported to nobody.
    view->onTextEditing("ni", 1, 1);
    EXPECT_EQ(native->getMarkedText(), "ni");
    EXPECT_EQ(native->getMarkedCursor(), 1);
    EXPECT_EQ(native->getMarkedSelectionLength(), 1);
    EXPECT_EQ(native->displayedText(), "anib");
    EXPECT_STREQ(box->getText(), "ab");
    EXPECT_TRUE(delegate.log.empty());
    // A frame paints it (underlined) without touching the text.
    runFrames(1);
    EXPECT_STREQ(box->getText(), "ab");

    // Committed: the marked text goes, the committed one goes in once.
    view->onTextInput(ni);
    EXPECT_TRUE(native->getMarkedText().empty());
    EXPECT_EQ(native->getText(), "a" + ni + "b");
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"changed:a" + ni + "b"}));

    // Dropped (the input method cancelled): nothing changes.
    view->onTextEditing("x", 1, 0);
    view->onTextEditing("", 0, 0);
    EXPECT_EQ(native->displayedText(), "a" + ni + "b");
    EXPECT_EQ(delegate.log.size(), 1u);

    // Still standing when editing ends: committed first.
    view->onTextEditing("z", 1, 0);
    native->closeKeyboard();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(std::string(box->getText()), "a" + ni + "zb");
    EXPECT_TRUE(view->getMarkedText().empty());
    // With the keyboard closed, composition reaches nobody.
    view->onTextEditing("q", 1, 0);
    EXPECT_TRUE(native->getMarkedText().empty());
}

} // namespace
} // namespace e2d
