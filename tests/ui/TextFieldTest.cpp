// The text field widget: typing injected through the window and the
// text-input dispatcher against the maximum length and password mode, the
// events it reports once per frame in their fixed order, touches that attach
// and detach the keyboard (with and without a touch area), cloning, and the
// typed text read back in pixels.

#include "ui/UIFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFreeType.h"
#include "base/ObjectFactory.h"
#include "base/events/IMEDispatcher.h"
#include "ui/textinput/TextField.h"
#include "ui/textinput/UICCTextField.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace e2d {
namespace {

using ui::TextField;

// Types into a text field through the same entry points a window uses, then compares the stored
// text, the displayed text and the events. The field collects what happened and tells its listener
// while a frame runs, so the tests act first and then call frameEvents to run one frame and read
// the names. Typing reaches a field only while it is attached to the keyboard, which is why tests
// attach or tap before inserting and detach at the end. The field helper gives most of them the
// same place and size, on which touch points and pixel ranges depend.
const char* const kTextFieldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// One character in three UTF-8 bytes, so a masked text is longer in bytes than in characters.
const char* const kBullet = "\xe2\x80\xa2";

class TextFieldTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only; both are
        // checked before the scene is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        struct stat st;
        // The tests need a real TrueType file for glyphs and for the font type, so its presence is
        // checked before anything opens it.
        if (::stat(kTextFieldFont, &st) != 0)
            E2D_MISSING_DEPENDENCY("no system TrueType font");
        runScene();
    }

    void TearDown() override
    {
        // TearDown runs even when SetUp stopped early, so there may be no scene.
        if (scene)
            scene->removeAllChildren();
        // Several tests create fields that never join the scene; the pool holds those, and they
        // have to go before the atlas cache is purged.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        UIFixture::TearDown();
        FontFreeType::shutdownFreeType();
    }

    // A TrueType field in the scene, 120 x 30 at (20, 100) with anchor
    // (0, 0), whose events are logged by name.
    TextField* field()
    {
        TextField* f = TextField::create("name", kTextFieldFont, 20);
        // A fatal assertion cannot be used in a function that returns a value, so a null field is
        // merely recorded here.
        EXPECT_NE(f, nullptr);
        // Fixes the size, so the field does not shrink or grow with its text and covers x 20 to
        // 140 and y 100 to 130 throughout.
        f->ignoreContentAdaptWithSize(false);
        f->setContentSize(Size(120, 30));
        f->setAnchorPoint(Vec2::ZERO);
        f->setPosition(Vec2(20, 100));
        f->addEventListener([this](Ref*, TextField::EventType type) {
            // Indexed by the event's numeric value, so the names must stay in the order of the
            // enumeration.
            static const char* const names[] = {"ATTACHED", "DETACHED", "INSERTED", "DELETED"};
            events.push_back(names[static_cast<int>(type)]);
        });
        scene->addChild(f);
        return f;
    }

    // Runs one frame and returns the names delivered during it, parted by spaces. Clearing the
    // list drops only what was already delivered; whatever the field has noted since its last
    // frame is still to come and appears in the result.
    std::string frameEvents()
    {
        events.clear();
        runFrames(1);
        std::string out;
        for (const std::string& e : events)
            out += (out.empty() ? "" : " ") + e;
        return out;
    }

    // Hands the text to whichever field is attached, bypassing the window. The length passed on is
    // in bytes, so three CJK characters arrive as nine.
    static void insert(const std::string& text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    // Sends the key press without a release.
    void backspace() { view->onKey(static_cast<int>(EventKeyboard::KeyCode::KEY_BACKSPACE), true); }
    void enter() { view->onKey(static_cast<int>(EventKeyboard::KeyCode::KEY_ENTER), true); }

    static std::string repeated(const char* piece, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    }

    // The qualified call bypasses the renderer's own getString and returns what the label
    // displays: bullets in password mode, where the field's getString gives the typed text. The
    // reference is valid only as long as the field lives.
    static const std::string& shown(TextField* f) { return f->getTextFieldRenderer()->Label::getString(); }

    // Names of the delivered events, appended by the listener of the field helper and emptied by
    // frameEvents.
    std::vector<std::string> events;
};

// Checks the defaults of a field created without arguments, then the change from a system font to
// a font file.
TEST_F(TextFieldTest, FreshFieldShowsItsPlaceholderAtItsOwnSize)
{
    TextField* f = TextField::create();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getDescription(), "TextField");
    EXPECT_EQ(f->getPlaceHolder(), "input words here");
    EXPECT_EQ(f->getFontSize(), 10) << "the stored size, not the renderer's 20";
    EXPECT_EQ(f->getTextFieldRenderer()->getSystemFontSize(), 20.0f);
    EXPECT_EQ(f->getStringLength(), 16) << "an empty field counts its placeholder";
    EXPECT_EQ(f->getString(), "");
    // Wrapped in a string to compare the characters and not the pointers.
    EXPECT_EQ(std::string(f->getPasswordStyleText()), kBullet);
    EXPECT_TRUE(f->isTouchEnabled());
    EXPECT_NE(dynamic_cast<TextField*>(ObjectFactory::getInstance()->createObject("TextField")), nullptr);

    // The name matches no font file, so the field starts with a system font; naming the real file
    // afterwards switches the type and keeps the size of 14.
    TextField* named = TextField::create("who", "NoSuchFont", 14);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getFontType(), TextField::FontType::SYSTEM);
    named->setFontName(kTextFieldFont);
    EXPECT_EQ(named->getFontType(), TextField::FontType::TTF);
    EXPECT_EQ(named->getTextFieldRenderer()->getTTFConfig().fontSize, 14.0f);
}

// Runs each row on a field of its own, with two insertions in separate frames, so the events of
// each can be checked apart.
TEST_F(TextFieldTest, MaxLengthAndPasswordAgainstTypedText)
{
    struct Case {
        const char* name;
        int maxLength; // 0: off
        bool password;
        const char* first;  // one insertion
        const char* second; // a further one
        const char* text;
        std::string display;
        const char* firstEvents;
        const char* secondEvents;
    };
    // The limit counts characters, not bytes: the nine bytes of the CJK row fill three places. In
    // "room for one more", "ab" leaves one place, so "cd" is cut to "c" and still reported. Once
    // the field is full, a further insertion changes nothing and gives no event.
    const Case cases[] = {
        {"no limit", 0, false, "abcdef", "g", "abcdefg", "abcdefg", "INSERTED", "INSERTED"},
        {"cut to three", 3, false, "abcdef", "g", "abc", "abc", "INSERTED", ""},
        {"three CJK characters fill three", 3, false, "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", "a",
         "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", "INSERTED", ""},
        {"room for one more", 3, false, "ab", "cd", "abc", "abc", "INSERTED", "INSERTED"},
        {"password", 0, true, "abc", "d", "abcd", repeated(kBullet, 4), "INSERTED", "INSERTED"},
        {"password at its limit", 3, true, "abcdef", "g", "abc", repeated(kBullet, 3), "INSERTED", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextField* f = field();
        // Limit and password mode are set before any typing, so they act on the insertions
        // themselves; a length of 0 goes with the limit switched off.
        f->setMaxLengthEnabled(c.maxLength > 0);
        f->setMaxLength(c.maxLength);
        f->setPasswordEnabled(c.password);
        f->attachWithIME();
        EXPECT_EQ(frameEvents(), "ATTACHED");
        insert(c.first);
        EXPECT_EQ(frameEvents(), c.firstEvents);
        insert(c.second);
        EXPECT_EQ(frameEvents(), c.secondEvents);
        EXPECT_EQ(f->getString(), c.text);
        EXPECT_EQ(shown(f), c.display);
        // Gives up the keyboard, so the next row's field does not start while this one is still
        // attached.
        f->didNotSelectSelf();
        EXPECT_EQ(frameEvents(), "DETACHED");
        f->removeFromParent();
    }
}

// Packs several actions into one frame to see how their events are merged, then follows return and
// setString.
TEST_F(TextFieldTest, EventsOfOneFrameComeInTheirFixedOrder)
{
    TextField* f = field();
    f->attachWithIME();
    // The text becomes "ab", then "a", and return closes the keyboard, all before a frame runs.
    // The actual order is attach, insert, delete, detach, yet detaching is reported first.
    insert("ab");
    backspace();
    enter();
    EXPECT_EQ(frameEvents(), "DETACHED ATTACHED DELETED INSERTED") << "whatever the real order; each once";
    EXPECT_EQ(f->getString(), "a");
    // Delivered events are not repeated in the next frame.
    EXPECT_EQ(frameEvents(), "");

    // Return has detached the field, so it has to be attached again before the key can be tried
    // alone.
    f->attachWithIME();
    EXPECT_EQ(frameEvents(), "ATTACHED");
    enter();
    EXPECT_EQ(f->getString(), "a") << "return inserts nothing";
    EXPECT_FALSE(view->isIMEKeyboardOpen());
    EXPECT_EQ(frameEvents(), "DETACHED");

    // Setting the text reports an insertion only in password mode, which
    // goes through the keyboard path.
    f->setString("plain");
    EXPECT_EQ(frameEvents(), "");
    EXPECT_EQ(shown(f), "plain");
    f->setPasswordEnabled(true);
    f->setString("secret");
    EXPECT_EQ(frameEvents(), "INSERTED");
    EXPECT_EQ(f->getString(), "secret");
    EXPECT_EQ(shown(f), repeated(kBullet, 6));
    // The new mask is applied to the text already there, without waiting for a frame or another
    // insertion.
    f->setPasswordStyleText("*");
    EXPECT_EQ(shown(f), "******");
}

// Taps in and around one field and reads the keyboard's state after each tap.
TEST_F(TextFieldTest, TouchesAttachAndDetachTheKeyboard)
{
    TextField* f = field();
    struct Touch {
        const char* what;
        float x, y;
        bool areaOn;
        bool open; // keyboard afterwards
    };
    // The order matters, since each tap starts from the state the last one left. The content ends
    // at x 140, so 150 misses it; the 160-wide touch area is centred on the field and spans 0 to
    // 160, so the same point hits once the area is on, and 200 misses both.
    const Touch touches[] = {
        {"inside", 60, 115, false, true},
        {"outside", 200, 200, false, false},
        {"just right of the content", 150, 115, false, false},
        {"the same with a wider touch area", 150, 115, true, true},
        {"outside the area too", 200, 115, true, false},
    };
    f->setTouchSize(Size(160, 30)); // 20 wider on each side
    for (const Touch& t : touches) {
        SCOPED_TRACE(t.what);
        // Only the switch changes between taps; the size set before the loop stays stored while
        // the area is off.
        f->setTouchAreaEnabled(t.areaOn);
        tap(t.x, t.y);
        EXPECT_EQ(view->isIMEKeyboardOpen(), t.open);
        EXPECT_EQ(f->getTextFieldRenderer()->isAttachedWithIME(), t.open);
    }
    EXPECT_EQ(f->getTouchSize(), Size(160, 30));
}

// Sets up a field with every option changed from its default and checks the copy, including where
// its events go.
TEST_F(TextFieldTest, CloneKeepsTextSettingsAndListener)
{
    TextField* model = field();
    model->setPlaceHolder("your name");
    model->setMaxLengthEnabled(true);
    // The limit is in place before the text is set, so "abcdef" is cut to "abcd", which is also
    // what the clone must hold.
    model->setMaxLength(4);
    model->setString("abcdef");
    model->setPasswordEnabled(true);
    model->setPasswordStyleText("#");

    auto* copy = dynamic_cast<TextField*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPlaceHolder(), "your name");
    EXPECT_EQ(copy->getString(), "abcd");
    EXPECT_TRUE(copy->isMaxLengthEnabled());
    EXPECT_EQ(copy->getMaxLength(), 4);
    EXPECT_TRUE(copy->isPasswordEnabled());
    EXPECT_EQ(std::string(copy->getPasswordStyleText()), "#");
    EXPECT_EQ(copy->getFontName(), kTextFieldFont);
    EXPECT_EQ(copy->getFontSize(), 20);

    scene->addChild(copy);
    // In password mode, setting a text reports an insertion, so cloning may leave one pending.
    // This frame delivers it and keeps it out of the result checked below.
    runFrames(1);
    copy->attachWithIME();
    EXPECT_EQ(frameEvents(), "ATTACHED") << "the clone reports to the model's listener";
    // Detaches the copy, and the frame after it delivers that event while the listener's fixture
    // is still there.
    copy->didNotSelectSelf();
    runFrames(1);
}

// Compares each field's renderer with that of its clone, both for a font the caller named and for
// one the field chose itself.
TEST_F(TextFieldTest, ACopyKeepsWhetherItsSystemFontWasNamed)
{
    // A stand-in (the field's own) that is not installed falls back without
    // a log line, a named font is told: the copy's renderer says which it is.
    const struct {
        const char* what;
        TextField* field;
        bool given;
    } cases[] = {
        {"the field's own font", TextField::create(), false},
        {"a named font", TextField::create("who", "NoSuchFont", 14), true},
    };
    // No frame runs in this test, so the fields made in the table stay alive in the autorelease
    // pool without being retained.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.field, nullptr);
        EXPECT_EQ(c.field->getTextFieldRenderer()->isSystemFontGiven(), c.given);
        auto* copy = dynamic_cast<TextField*>(c.field->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getFontType(), TextField::FontType::SYSTEM);
        EXPECT_EQ(copy->getTextFieldRenderer()->isSystemFontGiven(), c.given);
    }
}

// Counts coloured pixels within the field before and after typing, with placeholder and text in
// different pure colours.
TEST_F(TextFieldTest, TypedTextIsDrawnInsideTheField)
{
    TextField* f = field();
    f->setPlaceHolderColor(Color3B(255, 0, 0));
    f->setTextColor(Color4B(0, 255, 0, 255));
    // Visits all 120 x 30 points of the field. It takes a plain function pointer, so the colour
    // tests passed to it must not capture anything.
    auto inkInField = [this](bool (*match)(std::uint32_t)) {
        int n = 0;
        for (int y = 100; y < 130; ++y)
            for (int x = 20; x < 140; ++x)
                n += match(colourAt(x, y)) ? 1 : 0;
        return n;
    };
    // The bounds are loose enough to accept the blended edges of letters: a half-covered red pixel
    // on black is about 128 and still counts, while green must stay low.
    auto red = [](std::uint32_t c) { return (c >> 24) > 120 && ((c >> 16) & 0xFF) < 60; };
    auto green = [](std::uint32_t c) { return ((c >> 16) & 0xFF) > 120 && (c >> 24) < 60; };
    runFrames(1);
    EXPECT_GT(inkInField(red), 20) << "the placeholder in its colour";
    EXPECT_EQ(inkInField(green), 0);

    // The tap lands inside the field and attaches the keyboard; without it the characters below
    // would go nowhere.
    tap(60, 115);
    // Each character goes in as one code point through the window, the path of real typing, and
    // not through the dispatcher as in insert.
    for (char32_t c : std::u32string(U"HHH"))
        view->onCharacter(static_cast<std::uint32_t>(c));
    runFrames(1);
    EXPECT_EQ(f->getString(), "HHH");
    EXPECT_GT(inkInField(green), 20) << "typed text in the text colour";
    // No red is left, so the placeholder is gone once there is text and is not drawn beneath it.
    EXPECT_EQ(inkInField(red), 0);
    // Detaches the field so that it does not hold the keyboard into TearDown.
    f->didNotSelectSelf();
}

} // namespace
} // namespace e2d
