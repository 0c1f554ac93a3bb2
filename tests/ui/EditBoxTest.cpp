// The edit box over this platform's text control: editing reports from
// typing injected through the GL view, the maximum length, password
// masking, the end actions, moving the view out of the keyboard's way and
// the control's text painted over the frame.

#include "ui/UIFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "base/ScriptEngineManager.h"
#include "base/events/EventKeyboard.h"
#include "base/events/IMEDispatcher.h"
#include "platform/linux/TextInputViewLinux.h"
#include "support/RecordingScriptEngine.h"
#include "ui/EditBox.h"
#include "ui/EditBoxImplNative.h"
#include "ui/Scale9Sprite.h"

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
    EXPECT_EQ(litPixels(20, 150, 220, 210), 0) << "an empty control paints nothing";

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

} // namespace
} // namespace e2d
