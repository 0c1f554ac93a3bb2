// The text field node: typing through the window's keys and the text-input
// dispatcher, the delegate's refusals, password masking, the placeholder
// and its colour on screen, and the cursor (editing keys, blinking, placing
// it by touch).

#include "2d/text/FontFixture.h"

#include "2d/core/Camera.h"
#include "2d/core/Scene.h"
#include "2d/sprites/Sprite.h"
#include "2d/text/TextFieldTTF.h"
#include "base/events/IMEDispatcher.h"

#include <string>
#include <vector>

namespace e2d {
namespace {

using test::FontFixture;
using test::fontFixtureFile;
using Key = EventKeyboard::KeyCode;

// Answers the field's questions from a table of refusals and logs them as
// "attach", "detach", "insert:<text>", "delete:<bytes>".
class ScriptedTextFieldDelegate : public TextFieldDelegate {
public:
    // Returning true refuses the action in each of these hooks, so a delegate with all flags false
    // permits everything.
    bool onTextFieldAttachWithIME(TextFieldTTF*) override { return said("attach", refuseAttach); }
    bool onTextFieldDetachWithIME(TextFieldTTF*) override { return said("detach", refuseDetach); }
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, std::size_t len) override
    {
        const std::string inserted(text, len);
        // A line feed is asked about in a call of its own, apart from the text before it, so it
        // can be refused separately.
        return said("insert:" + inserted, inserted == "\n" ? refuseLineFeed : refuseInsert);
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, std::size_t len) override
    {
        return said("delete:" + std::string(text, len), refuseDelete);
    }

    std::string joined() const
    {
        // Entries are parted by single spaces and keep their raw bytes, so a logged line feed
        // appears as a real one in the expected strings.
        std::string out;
        for (const std::string& word : calls)
            out += (out.empty() ? "" : " ") + word;
        return out;
    }

    bool refuseAttach = false, refuseDetach = false, refuseInsert = false, refuseLineFeed = false, refuseDelete = false;
    std::vector<std::string> calls;

private:
    bool said(const std::string& call, bool refuse)
    {
        // Logged before answering, so refused calls are in the list too and the tests can see that
        // the question was asked.
        calls.push_back(call);
        return refuse;
    }
};

class TextFieldTTFTest : public FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        // The base may have skipped or failed and still returned here normally. Going on would use
        // a director that isn't ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!haveFont())
            E2D_MISSING_DEPENDENCY("no system TrueType font");
        scene = Scene::create();
        director->setClearColor(Color4F(0, 0, 0, 1));
        director->runWithScene(scene);
        runFrames(1);
    }

    void TearDown() override
    {
        if (scene)
            scene->removeAllChildren();
        // Fields that were never added to the scene are held only by the pool. They have to go
        // before the base tears down what they draw with.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontFixture::TearDown();
    }

    TextFieldTTF* field(const std::string& placeholder = "name", const std::string& font = fontFixtureFile())
    {
        // A font name that is no file still gives a field, drawn with the platform's font; the
        // cursor test makes use of that.
        TextFieldTTF* made = TextFieldTTF::textFieldWithPlaceHolder(placeholder, font, 24);
        EXPECT_NE(made, nullptr);
        return made;
    }

    // Keys pressed on the window, the way a person types.
    void type(const std::u32string& text)
    {
        // One code point per call, as the window delivers them. The field receives UTF-8, so a
        // single key can add several bytes.
        for (char32_t c : text)
            view->onCharacter(static_cast<std::uint32_t>(c));
    }
    // Sends only the key going down, never its release.
    void press(Key key) { view->onKey(static_cast<int>(key), true); }

    // What the label shows, as opposed to the input text.
    static const std::string& shown(TextFieldTTF* f) { return f->Label::getString(); }

    // Pixels of the frame (GL rows, y up) matching the colour test.
    template <typename Match> int pixelsWhere(Match match)
    {
        const std::vector<std::uint8_t> rgba = test::GLTestContext::get()->readPixels();
        int n = 0;
        // Steps over whole RGBA pixels; the bound on i + 3 keeps the last read inside the buffer.
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            n += match(rgba[i], rgba[i + 1], rgba[i + 2]) ? 1 : 0;
        return n;
    }
    int reddish()
    {
        // The background is black, so these limits count well-covered pixels of pure red and pass
        // over dim edges and any green.
        return pixelsWhere([](int r, int g, int b) { return r > 120 && g < 60 && b < 60; });
    }
    int greenish()
    {
        return pixelsWhere([](int r, int g, int b) { return g > 120 && r < 60 && b < 60; });
    }

    Scene* scene = nullptr;
};

TEST_F(TextFieldTTFTest, TypingOnTheWindowEditsTheAttachedFieldOnly)
{
    TextFieldTTF* f = field();
    scene->addChild(f);
    type(U"zz");
    EXPECT_EQ(f->getString(), "") << "keys before attaching reach nobody";

    ASSERT_TRUE(f->attachWithIME());
    EXPECT_TRUE(view->isIMEKeyboardOpen());
    EXPECT_TRUE(f->isAttachedWithIME());
    type(U"ab\u00e9");
    EXPECT_EQ(f->getString(), "ab\xc3\xa9");
    EXPECT_EQ(f->getCharCount(), 3u);
    press(Key::KEY_BACKSPACE);
    EXPECT_EQ(f->getString(), "ab") << "one backspace removes both bytes of the last character";
    EXPECT_EQ(f->getCharCount(), 2u);

    press(Key::KEY_ENTER);
    EXPECT_FALSE(f->isAttachedWithIME()) << "return closes the keyboard";
    EXPECT_FALSE(view->isIMEKeyboardOpen());
    EXPECT_EQ(f->getString(), "ab");

    // One insertion with a line feed inside: the part before it goes in, the
    // rest is dropped, the field lets go of the keyboard.
    ASSERT_TRUE(f->attachWithIME());
    // All five bytes arrive in one call, unlike typed keys, so the field has to find the line feed
    // within the text itself.
    IMEDispatcher::sharedDispatcher()->dispatchInsertText("cd\nef", 5);
    EXPECT_EQ(f->getString(), "abcd");
    EXPECT_FALSE(f->isAttachedWithIME());

    // A second field takes the keyboard from the first.
    TextFieldTTF* other = field();
    ASSERT_TRUE(f->attachWithIME());
    ASSERT_TRUE(other->attachWithIME());
    EXPECT_FALSE(f->isAttachedWithIME());
    type(U"x");
    EXPECT_EQ(other->getString(), "x");
    EXPECT_EQ(f->getString(), "abcd");

    // A field that dies attached takes the keyboard down with it.
    other->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Shows that the field is still alive and attached, so the closing seen below is caused by the
    // release.
    ASSERT_TRUE(view->isIMEKeyboardOpen());
    other->release();
    EXPECT_FALSE(view->isIMEKeyboardOpen());
    EXPECT_FALSE(IMEDispatcher::sharedDispatcher()->isAnyDelegateAttachedWithIME());
    type(U"y");
    EXPECT_EQ(f->getString(), "abcd");
}

TEST_F(TextFieldTTFTest, DelegateRefusalsAndConsents)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*refuse)(ScriptedTextFieldDelegate&);
        const char* typed; // through the dispatcher after attaching; "\b" is a backspace
        bool attached;     // afterwards
        const char* text;  // afterwards
        const char* calls;
    };
    // Take "ab\b\n": it goes out as insert "ab", one backspace and insert "\n", which logs
    // insert:ab, delete:b, insert:\n and then detach, leaving "a". When "ab" is refused in "ab\n",
    // the line feed isn't asked about and the field stays attached.
    const Case cases[] = {
        {"all allowed", [](ScriptedTextFieldDelegate&) {}, "ab\b\n", false, "a",
         "attach insert:ab delete:b insert:\n detach"},
        {"attach refused", [](ScriptedTextFieldDelegate& d) { d.refuseAttach = true; }, "ab", false, "", "attach"},
        {"insert refused, line feed with it", [](ScriptedTextFieldDelegate& d) { d.refuseInsert = true; }, "ab\n", true,
         "", "attach insert:ab"},
        {"line feed refused", [](ScriptedTextFieldDelegate& d) { d.refuseLineFeed = true; }, "ab\n", true, "ab",
         "attach insert:ab insert:\n"},
        {"delete refused", [](ScriptedTextFieldDelegate& d) { d.refuseDelete = true; }, "a\xc3\xa9\b", true,
         "a\xc3\xa9", "attach insert:a\xc3\xa9 delete:\xc3\xa9"},
        {"detach refused", [](ScriptedTextFieldDelegate& d) { d.refuseDetach = true; }, "a\n", true, "a",
         "attach insert:a insert:\n detach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTextFieldDelegate delegate;
        c.refuse(delegate);
        TextFieldTTF* f = field();
        f->setDelegate(&delegate);
        // The result is not checked, as one case refuses it. Text dispatched after that reaches no
        // field, so its log holds only "attach".
        f->attachWithIME();
        // Typed in runs: text up to a backspace goes in as one insertion.
        std::string run;
        // Sends the collected text as one insertion. An empty run is skipped, otherwise two
        // backspaces in a row would put an empty insertion between them.
        auto flush = [&] {
            if (!run.empty())
                IMEDispatcher::sharedDispatcher()->dispatchInsertText(run.data(), run.size());
            run.clear();
        };
        for (const char* p = c.typed; *p; ++p) {
            if (*p == '\b') {
                flush();
                IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
            } else {
                run.push_back(*p);
            }
        }
        flush();
        EXPECT_EQ(f->isAttachedWithIME(), c.attached);
        EXPECT_EQ(view->isIMEKeyboardOpen(), c.attached);
        EXPECT_EQ(f->getString(), c.text);
        EXPECT_EQ(delegate.joined(), c.calls);
        // Otherwise the case that refuses to detach would stay attached and leak into the next
        // one. It comes after the log has been compared, since detaching adds an entry.
        delegate.refuseDetach = false;
        f->detachWithIME();
        // The delegate lives on the stack and ends with this round, while the field may outlive it
        // in the pool.
        f->setDelegate(nullptr);
    }
}

TEST_F(TextFieldTTFTest, PasswordModeMasksTheDisplayOnly)
{
    TextFieldTTF* f = field();
    f->setSecureTextEntry(true);
    f->attachWithIME();
    // Three characters in five bytes, the middle one taking three, so a mask counted by bytes
    // would come out as five dots.
    type(U"a\u4e2dc");
    // The literal is split because a hex escape runs on as long as hex digits follow: "\xadc"
    // would be read as one escape.
    EXPECT_EQ(f->getString(), "a\xe4\xb8\xad"
                              "c");
    EXPECT_EQ(shown(f), "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2") << "one mask per character, not per byte";

    f->setPasswordTextStyle("*");
    EXPECT_EQ(shown(f), "***");
    f->setPasswordTextStyle("");
    EXPECT_EQ(f->getPasswordTextStyle(), "*") << "an empty mask is ignored";
    f->setSecureTextEntry(false);
    EXPECT_EQ(shown(f), f->getString());

    // Bytes that are not UTF-8 never reach the text.
    IMEDispatcher::sharedDispatcher()->dispatchInsertText("\xff\xfe", 2);
    // Still the three characters typed before.
    EXPECT_EQ(f->getCharCount(), 3u);
    f->detachWithIME();
}

TEST_F(TextFieldTTFTest, PlaceholderShowsInItsOwnColourWhileEmpty)
{
    TextFieldTTF* f = field("HHHH");
    f->setColorSpaceHolder(Color3B(255, 0, 0));
    f->setTextColor(Color4B(0, 255, 0, 255));
    // The qualified call reads the colour the label draws with now. The green set just before is
    // kept aside until there is text.
    EXPECT_EQ(f->Label::getTextColor(), Color4B(255, 0, 0, 255)) << "an empty field keeps the placeholder colour";
    f->setAnchorPoint(Vec2::ZERO);
    f->setPosition(Vec2(20, 100));
    scene->addChild(f);
    runFrames(1);
    EXPECT_GT(reddish(), 40) << "the placeholder is drawn in red";
    EXPECT_EQ(greenish(), 0);

    f->attachWithIME();
    // The same letters as the placeholder, so only the colour can tell which of the two is on
    // screen.
    type(U"HHHH");
    runFrames(1);
    EXPECT_EQ(shown(f), "HHHH");
    EXPECT_GT(greenish(), 40) << "typed text is drawn in the text colour";
    EXPECT_EQ(reddish(), 0);

    for (int i = 0; i < 4; ++i)
        press(Key::KEY_BACKSPACE);
    runFrames(1);
    EXPECT_EQ(f->getString(), "");
    EXPECT_GT(reddish(), 40) << "emptied again: the placeholder is back in its colour";
    EXPECT_EQ(greenish(), 0);

    f->setPlaceHolder("");
    runFrames(1);
    // With neither text nor placeholder there is nothing left to draw.
    EXPECT_EQ(reddish(), 0);
    f->detachWithIME();
}

TEST_F(TextFieldTTFTest, CursorMarkMovesWithEditingKeys)
{
    TextFieldTTF* system = field("name", "NoSuchFont");
    system->setCursorEnabled(true);
    EXPECT_FALSE(system->isCursorEnabled()) << "a platform-font label shows no cursor";

    TextFieldTTF* f = field();
    scene->addChild(f);
    f->setCursorEnabled(true);
    ASSERT_TRUE(f->isCursorEnabled());
    f->attachWithIME();
    // The cursor mark is two characters in the label's string, a backspace character and a bar,
    // and it is never part of the input text.
    EXPECT_EQ(shown(f), "\b|") << "attached and empty: only the cursor, no placeholder";

    struct Step {
        const char* what;
        Key key; // KEY_NONE: type `text`; KEY_BACKSPACE goes through the window
        const char* text;
        const char* shows;
        // Counted in characters before the cursor, so 0 is the start and the text's length is the
        // end.
        std::size_t cursor;
    };
    const Step steps[] = {
        {"type", Key::KEY_NONE, "abc", "abc\b|", 3},
        {"left", Key::KEY_LEFT_ARROW, "", "ab\b|c", 2},
        {"type in the middle", Key::KEY_NONE, "X", "abX\b|c", 3},
        {"home", Key::KEY_HOME, "", "\b|abXc", 0},
        {"left at the start", Key::KEY_LEFT_ARROW, "", "\b|abXc", 0},
        {"delete after the cursor", Key::KEY_DELETE, "", "\b|bXc", 0},
        {"backspace at the start", Key::KEY_BACKSPACE, "", "\b|bXc", 0},
        {"end", Key::KEY_END, "", "bXc\b|", 3},
        {"right at the end", Key::KEY_RIGHT_ARROW, "", "bXc\b|", 3},
        {"backspace before the cursor", Key::KEY_BACKSPACE, "", "bX\b|", 2},
    };
    // The steps build on one another: "abc" with the cursor moved left takes "X" at 2 and becomes
    // "abXc" with the cursor at 3; delete at the start then leaves "bXc". Adding or moving a step
    // changes what all later ones expect.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.key == Key::KEY_NONE)
            IMEDispatcher::sharedDispatcher()->dispatchInsertText(s.text, std::string(s.text).size());
        else if (s.key == Key::KEY_BACKSPACE)
            press(s.key);
        else
            f->controlKey(s.key);
        EXPECT_EQ(shown(f), s.shows);
        EXPECT_EQ(f->getCursorPosition(), s.cursor);
    }

    // A one-character text is cleared even with the cursor at its start.
    f->setString("q");
    f->controlKey(Key::KEY_HOME);
    // At the start of a longer text the same key does nothing, as one of the steps above shows.
    press(Key::KEY_BACKSPACE);
    EXPECT_EQ(f->getString(), "");
    EXPECT_EQ(shown(f), "\b|");

    f->controlKey(Key::KEY_ESCAPE);
    EXPECT_FALSE(f->isAttachedWithIME());
    EXPECT_EQ(shown(f), "name") << "detached and empty: the placeholder again";
}

TEST_F(TextFieldTTFTest, InputMethodTextShowsAtTheCursorUntilCommittedOrDropped)
{
    TextFieldTTF* f = field();
    scene->addChild(f);
    f->setCursorEnabled(true);
    ASSERT_TRUE(f->attachWithIME());
    type(U"ad");
    f->controlKey(Key::KEY_LEFT_ARROW);
    ASSERT_EQ(shown(f), "a\b|d");

    // Uncommitted: shown at the cursor, the cursor mark at the input method's.
    view->onTextEditing("bc", 1, 0);
    // The input method's cursor counts within its own text: 1 of "bc" falls between 'b' and 'c',
    // so the mark stands there and "cd" follows.
    EXPECT_EQ(shown(f), "ab\b|cd");
    EXPECT_EQ(f->getString(), "ad");
    EXPECT_EQ(f->getMarkedText(), "bc");
    // Dropped: back to the text alone.
    view->onTextEditing("", 0, 0);
    EXPECT_EQ(shown(f), "a\b|d");
    // Committed: the committed text goes in once, the marked text goes.
    view->onTextEditing("x", 1, 0);
    // The commit replaces the marked "x" instead of joining it: "bc" goes in between 'a' and 'd'.
    view->onTextInput("bc");
    EXPECT_EQ(f->getString(), "abcd");
    EXPECT_TRUE(f->getMarkedText().empty());
    // Detaching drops what stands.
    view->onTextEditing("y", 1, 0);
    f->detachWithIME();
    EXPECT_TRUE(f->getMarkedText().empty());
    // The cursor mark disappears as well once the field is detached, so only the text remains.
    EXPECT_EQ(shown(f), "abcd");
}

TEST_F(TextFieldTTFTest, CursorBlinksOnceASecond)
{
    TextFieldTTF* f = field();
    f->setAnchorPoint(Vec2::ZERO);
    f->setPosition(Vec2(20, 100));
    scene->addChild(f);
    f->setCursorEnabled(true);
    f->attachWithIME();
    type(U"ab");
    ASSERT_EQ(shown(f), "ab\b|");

    // From a fresh move the cursor shows for a second, hides for half a
    // second, then shows again.
    struct Tick {
        float dt;
        std::uint8_t opacity;
    };
    // Added up, the cursor is shown at 0.9, hidden at 1.1 and 1.45, shown at 1.55 and 2.0, and
    // hidden at 2.1 seconds. The second showing is therefore shorter than the first, which has the
    // extra time after a move.
    const Tick ticks[] = {{0.9f, 255}, {0.2f, 0}, {0.35f, 0}, {0.1f, 255}, {0.45f, 255}, {0.1f, 0}};
    float elapsed = 0;
    for (const Tick& t : ticks) {
        elapsed += t.dt;
        SCOPED_TRACE(elapsed);
        // Called directly with a chosen time step, so the result doesn't depend on how long real
        // frames take.
        f->update(t.dt);
        // The label shows 'a', 'b', the backspace character and the bar, so the bar is letter 3.
        Sprite* cursor = f->getLetter(3);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->getOpacity(), t.opacity);
    }
    f->detachWithIME();
}

TEST_F(TextFieldTTFTest, TouchPlacesTheCursorOnALetterOrAtTheEnd)
{
    TextFieldTTF* f = field();
    f->setAnchorPoint(Vec2::ZERO);
    f->setPosition(Vec2(20, 100));
    // A fixed width of 200 leaves empty room to the right of the three letters that still belongs
    // to the field; the height of 0 sets no limit.
    f->setDimensions(200, 0);
    scene->addChild(f);
    f->setCursorEnabled(true);
    f->attachWithIME();
    type(U"WWW");
    runFrames(1);
    const Camera* camera = scene->getDefaultCamera();
    ASSERT_NE(camera, nullptr);

    Sprite* second = f->getLetter(1);
    ASSERT_NE(second, nullptr);
    // The middle of the letter, converted to world space, so the touch hits it whatever the font's
    // metrics are.
    const Vec2 onSecond =
        second->convertToWorldSpace(Vec2(second->getContentSize().width / 2, second->getContentSize().height / 2));
    f->setCursorFromPoint(onSecond, camera);
    // Touching a letter puts the cursor in front of it, so the second letter gives 1.
    EXPECT_EQ(f->getCursorPosition(), 1u);
    EXPECT_EQ(shown(f), "W\b|WW");
    EXPECT_TRUE(f->isAttachedWithIME());

    // The field spans x 20 to 220, so 210 is inside it but past the text.
    f->setCursorFromPoint(Vec2(210, onSecond.y), camera);
    EXPECT_EQ(f->getCursorPosition(), 3u) << "right of the last letter, inside the field: the end";

    // Moves the cursor away from the end first; a touch wrongly taken as "past the text" would
    // then show as 3.
    f->controlKey(Key::KEY_HOME);
    f->setCursorFromPoint(Vec2(240, 20), camera);
    EXPECT_EQ(f->getCursorPosition(), 0u) << "outside the field nothing moves";
    f->detachWithIME();
}

} // namespace
} // namespace e2d
