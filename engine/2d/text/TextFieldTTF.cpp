/*
 * Turns a Label into an editable text field fed by the input method and by control keys. Edits
 * pass through the delegate where it has a say, change the typed text in _inputText, and end in
 * setString, which builds what is shown: the text or its mask, any uncommitted input, the cursor
 * mark, or the placeholder. Positions and _charCount count characters, not bytes, so edits convert
 * them to UTF-8 offsets first. Editing methods update _charCount before calling setString, which
 * otherwise takes a changed count as new text and moves the cursor to its end.
 */
#include "2d/text/TextFieldTTF.h"

#include "base/UTFConversion.h"

#include "2d/core/Camera.h"
#include "2d/core/Director.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"

#include <algorithm>
#include <new>

namespace e2d {

namespace {

// The text without its character at `index`.
std::string textFieldWithoutChar(const std::string& text, std::size_t index)
{
    // Both ends are byte offsets, so a multi-byte character goes as a whole: in "aéb", index 1
    // covers bytes 1 to 3 and leaves "ab".
    const std::size_t begin = utf8ByteOffsetOfCharacter(text.data(), text.size(), index);
    const std::size_t end = utf8ByteOffsetOfCharacter(text.data(), text.size(), index + 1);
    std::string out = text;
    out.erase(begin, end - begin);
    return out;
}

// Runs a full decode and keeps just whether it succeeded.
bool textFieldIsWellFormed(const std::string& text)
{
    std::u32string ignored;
    return StringUtils::UTF8ToUTF32(text, ignored);
}

void textFieldSetKeyboardOpen(bool open)
{
    // Asks for the director only if one exists, so a field destroyed after it doesn't bring it
    // back.
    Director* director = Director::hasInstance() ? Director::getInstance() : nullptr;
    if (GLView* view = director ? director->getOpenGLView() : nullptr)
        view->setIMEKeyboardState(open);
}

} // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize)
{
    return madeWithPlaceHolder(new (std::nothrow) TextFieldTTF(), placeholder, fontName, fontSize);
}

TextFieldTTF::~TextFieldTTF()
{
    // The dispatcher forgets this field with its registration; the keyboard
    // it opened must not stay up for nobody.
    if (_isAttachWithIME)
        textFieldSetKeyboardOpen(false);
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    _placeHolder = placeholder;
    bool ttf = false;
    // The name is tried as a font file first. If there is no such file, or it can't be used, the
    // same name serves as a system font.
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        TTFConfig config;
        config.fontFilePath = fontName;
        config.fontSize = fontSize;
        ttf = setTTFConfig(config);
    }
    if (!ttf) {
        setSystemFontName(fontName);
        setSystemFontSize(fontSize);
    }
    // The Label versions are called directly because this class's own setters would record the
    // placeholder as typed text and its colour as the text colour.
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
    return true;
}

// --- attaching ---------------------------------------------------------------------

bool TextFieldTTF::attachWithIME()
{
    const bool attached = IMEDelegate::attachWithIME();
    if (attached)
        textFieldSetKeyboardOpen(true);
    return attached;
}

bool TextFieldTTF::detachWithIME()
{
    const bool detached = IMEDelegate::detachWithIME();
    if (detached)
        textFieldSetKeyboardOpen(false);
    return detached;
}

// A delegate that returns true refuses the attach; with no delegate it is allowed. Detaching works
// the same way.
bool TextFieldTTF::canAttachWithIME()
{
    return !_delegate || !_delegate->onTextFieldAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME()
{
    return !_delegate || !_delegate->onTextFieldDetachWithIME(this);
}

void TextFieldTTF::didAttachWithIME()
{
    if (_isAttachWithIME)
        return;
    // Set before the redraw, since the cursor mark is added only while the field is attached.
    _isAttachWithIME = true;
    if (_cursorEnabled) {
        _cursorPosition = _charCount;
        _cursorShowingTime = 1.0f;
    }
    redraw();
}

void TextFieldTTF::didDetachWithIME()
{
    // Uncommitted input is dropped, not inserted, when editing ends.
    _markedText.clear();
    if (!_isAttachWithIME)
        return;
    _isAttachWithIME = false;
    redraw();
}

// --- editing -----------------------------------------------------------------------

void TextFieldTTF::insertText(const char* text, std::size_t len)
{
    // Committed text replaces whatever the input method was still composing.
    _markedText.clear();
    if (!text || len == 0)
        return;
    std::string inserted(text, len);
    // Text counts up to the first line feed: "ab\ncd" inserts "ab", then handles the line feed,
    // and "cd" is dropped.
    const std::size_t lineFeed = inserted.find('\n');
    const bool hasLineFeed = lineFeed != std::string::npos;
    if (hasLineFeed)
        inserted.resize(lineFeed);

    if (!inserted.empty()) {
        // Checked before anything changes, because counting and cursor offsets rely on whole UTF-8
        // characters.
        if (!textFieldIsWellFormed(inserted)) {
            log("TextFieldTTF: typed text of %zu bytes refused: not well-formed UTF-8", inserted.size());
            return;
        }
        // True means the delegate has dealt with the text. The call ends here, so a line feed
        // behind it isn't handled either.
        if (_delegate && _delegate->onTextFieldInsertText(this, inserted.data(), inserted.size()))
            return;
        const std::size_t count = countUTF8LeadBytes(inserted.data(), inserted.size());
        // Raised ahead of setString so that its count check finds no difference and leaves the
        // cursor alone. With "abc" and the cursor at 1, typing "xy" makes the count 5 and the
        // cursor 3; "axybc" also counts 5, so the cursor stays after "xy".
        _charCount += count;
        if (_cursorEnabled) {
            std::string edited = _inputText;
            edited.insert(utf8ByteOffsetOfCharacter(edited.data(), edited.size(), _cursorPosition), inserted);
            if (_charCount >= _cursorPosition + count) {
                _cursorPosition += count;
                _cursorShowingTime = 1.0f;
            }
            setString(edited);
        } else {
            setString(_inputText + inserted);
        }
    }

    if (!hasLineFeed)
        return;
    // A line feed is never stored; unless the delegate takes it, it ends editing.
    if (_delegate && _delegate->onTextFieldInsertText(this, "\n", 1))
        return;
    detachWithIME();
}

void TextFieldTTF::setMarkedText(const std::string& text, int cursor, int)
{
    if (!_isAttachWithIME)
        return;
    _markedText = text;
    const auto characters = static_cast<int>(countUTF8LeadBytes(text.data(), text.size()));
    // Counted in characters and kept within the text: for three characters, 7 becomes 3 and -1
    // becomes 0. setString converts it to an unsigned type, where a negative value would turn
    // huge.
    _markedCursor = std::clamp(cursor, 0, characters);
    redraw();
}

void TextFieldTTF::deleteBackward()
{
    _markedText.clear();
    if (_inputText.empty())
        return;
    // Steps back over continuation bytes to the last character's first byte. In "aé", three bytes
    // long, it goes from 2 to 1, giving a length of 2.
    std::size_t lastStart = _inputText.size() - 1;
    while (lastStart > 0 && isUTF8ContinuationByte(_inputText[lastStart]))
        --lastStart;
    const std::size_t lastLength = _inputText.size() - lastStart;
    if (_delegate && _delegate->onTextFieldDeleteBackward(this, _inputText.data() + lastStart, lastLength))
        return;

    if (lastStart == 0) {
        _inputText.clear();
        _charCount = 0;
        if (_cursorEnabled) {
            _cursorPosition = 0;
            _cursorShowingTime = 1.0f;
        }
        setString(std::string());
        return;
    }
    if (!_cursorEnabled) {
        setString(_inputText.substr(0, lastStart));
        return;
    }
    if (_cursorPosition == 0)
        return;
    // Moves first, then removes the character now at the cursor: "abc" with the cursor at 2
    // becomes "ac" with the cursor at 1. Storing the new count before setString keeps the cursor
    // there.
    --_cursorPosition;
    _cursorShowingTime = 1.0f;
    const std::string text = textFieldWithoutChar(_inputText, _cursorPosition);
    _charCount = countUTF8LeadBytes(text.data(), text.size());
    setString(text);
}

void TextFieldTTF::controlKey(EventKeyboard::KeyCode keyCode)
{
    if (!_cursorEnabled)
        return;
    switch (keyCode) {
    case EventKeyboard::KeyCode::KEY_ESCAPE:
        detachWithIME();
        return;
    case EventKeyboard::KeyCode::KEY_HOME:
    case EventKeyboard::KeyCode::KEY_KP_HOME:
        _cursorPosition = 0;
        break;
    case EventKeyboard::KeyCode::KEY_DELETE:
    case EventKeyboard::KeyCode::KEY_KP_DELETE:
        // Removes the character after the cursor, which itself doesn't move; at the end of the
        // text there is nothing to remove.
        if (_cursorPosition < _charCount) {
            const std::string text = textFieldWithoutChar(_inputText, _cursorPosition);
            _charCount = countUTF8LeadBytes(text.data(), text.size());
            _cursorShowingTime = 1.0f;
            setString(text);
        }
        return;
    case EventKeyboard::KeyCode::KEY_END:
        _cursorPosition = _charCount;
        break;
    case EventKeyboard::KeyCode::KEY_LEFT_ARROW:
        if (_cursorPosition > 0)
            --_cursorPosition;
        break;
    case EventKeyboard::KeyCode::KEY_RIGHT_ARROW:
        if (_cursorPosition < _charCount)
            ++_cursorPosition;
        break;
    default:
        return;
    }
    // Reached by the keys that move the cursor; restarting the timer shows the mark at its new
    // place straight away.
    _cursorShowingTime = 1.0f;
    redraw();
}

void TextFieldTTF::appendString(const std::string& text)
{
    // Subject to the same checks and delegate calls as typing. With the cursor enabled the text
    // goes in at the cursor, not at the end.
    insertText(text.data(), text.size());
}

// --- showing -----------------------------------------------------------------------

void TextFieldTTF::setString(const std::string& text)
{
    std::string displayText;
    std::size_t count = 0;
    if (!text.empty()) {
        _inputText = text;
        count = countUTF8LeadBytes(_inputText.data(), _inputText.size());
        // One copy of the mask per character, so three characters with the mask "*" show as "***";
        // _inputText keeps the real text.
        if (_secureTextEntry) {
            displayText.reserve(count * _passwordStyleText.size());
            for (std::size_t i = 0; i < count; ++i)
                displayText += _passwordStyleText;
        } else {
            displayText = _inputText;
        }
    } else {
        _inputText.clear();
    }

    if (_cursorEnabled) {
        // Text set from outside with a different length puts the cursor at its end, while text of
        // equal length leaves it in place.
        if (count != _charCount)
            _cursorPosition = count;
        // The letter sprites are rebuilt for the new text.
        Label::removeAllChildrenWithCleanup(false);
    }

    // An input method's uncommitted text stands at the cursor (at the end
    // without one), the cursor mark at the input method's cursor in it.
    const bool marked = !_markedText.empty() && _isAttachWithIME && !_secureTextEntry;
    // An empty field being edited with a cursor shows the mark instead of the placeholder.
    if (!_inputText.empty() || marked || (_cursorEnabled && _isAttachWithIME)) {
        if (marked) {
            const std::size_t at = _cursorEnabled ? std::min(_cursorPosition, count) : count;
            displayText.insert(utf8ByteOffsetOfCharacter(displayText.data(), displayText.size(), at), _markedText);
            // makeStringSupportCursor places the mark at _cursorPosition, so that is lent out and
            // then restored to its place in the committed text. For "ab" with the cursor at 1,
            // marked text "xyz" and its cursor at 2, the display is "axyzb" with the mark at 3,
            // between "y" and "z"; afterwards the cursor is 1 again.
            const std::size_t kept = _cursorPosition;
            _cursorPosition = at + static_cast<std::size_t>(_markedCursor);
            makeStringSupportCursor(displayText);
            _cursorPosition = kept;
        } else {
            makeStringSupportCursor(displayText);
        }
        Label::setTextColor(_colorText);
        Label::setString(displayText);
    } else {
        Label::setTextColor(_colorSpaceHolder);
        Label::setString(_placeHolder);
    }
    // Stored last, because the cursor check above compares against the previous count.
    _charCount = count;
}

void TextFieldTTF::makeStringSupportCursor(std::string& displayText)
{
    if (!_cursorEnabled || !_isAttachWithIME)
        return;
    // A backspace before the cursor character keeps the mark from taking
    // a letter's width of its own.
    std::string mark = "\b";
    // Added as a single byte, so it has to be an ASCII character for the text to stay valid UTF-8.
    mark.push_back(_cursorChar);
    if (displayText.empty()) {
        displayText = mark;
        return;
    }
    const std::size_t length = countUTF8LeadBytes(displayText.data(), displayText.size());
    if (_cursorPosition > length)
        _cursorPosition = length;
    displayText.insert(utf8ByteOffsetOfCharacter(displayText.data(), displayText.size(), _cursorPosition), mark);
}

void TextFieldTTF::setTextColor(const Color4B& color)
{
    _colorText = color;
    // While the placeholder is showing, the colour is just remembered; setString applies it once
    // there is text.
    if (!_inputText.empty())
        Label::setTextColor(_colorText);
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color)
{
    setColorSpaceHolder(Color4B(color.r, color.g, color.b, 255));
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color)
{
    _colorSpaceHolder = color;
    if (_inputText.empty())
        Label::setTextColor(_colorSpaceHolder);
}

void TextFieldTTF::setPlaceHolder(const std::string& text)
{
    _placeHolder = text;
    if (_inputText.empty()) {
        Label::setTextColor(_colorSpaceHolder);
        Label::setString(_placeHolder);
    }
}

void TextFieldTTF::setSecureTextEntry(bool value)
{
    if (_secureTextEntry == value)
        return;
    _secureTextEntry = value;
    redraw();
}

void TextFieldTTF::setPasswordTextStyle(const std::string& text)
{
    // An empty mask is ignored, as it would make typed text show as nothing.
    if (text.empty() || text == _passwordStyleText)
        return;
    _passwordStyleText = text;
    redraw();
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // A delegate returning true takes over this visit, and Label's own is skipped.
    if (_delegate && _delegate->onVisit(this, renderer, parentTransform, parentFlags))
        return;
    Label::visit(renderer, parentTransform, parentFlags);
}

// --- cursor ------------------------------------------------------------------------

void TextFieldTTF::setCursorEnabled(bool enabled)
{
    // Takes effect on TrueType labels only; with another label type the cursor stays off. Enabling
    // puts it after the last character and schedules update, which does the blinking.
    if (_currentLabelType != LabelType::TTF || _cursorEnabled == enabled)
        return;
    _cursorEnabled = enabled;
    if (_cursorEnabled) {
        _cursorPosition = _charCount;
        scheduleUpdate();
    } else {
        _cursorPosition = 0;
        unscheduleUpdate();
    }
}

void TextFieldTTF::setCursorChar(char cursor)
{
    if (_cursorChar == cursor)
        return;
    _cursorChar = cursor;
    redraw();
}

void TextFieldTTF::setCursorPosition(std::size_t position)
{
    // A position equal to _charCount is allowed and means after the last character. This doesn't
    // redraw, so the caller has to do that for the mark to move.
    if (!_cursorEnabled || position > _charCount)
        return;
    _cursorPosition = position;
    _cursorShowingTime = 1.0f;
}

void TextFieldTTF::update(float delta)
{
    if (!_cursorEnabled || !_isAttachWithIME)
        return;
    // The mark shows while the timer is at or above zero. From 1.0 it stays for a second, hides
    // until -0.5, then restarts at 0.5, giving about half a second on and half a second off.
    _cursorShowingTime -= delta;
    if (_cursorShowingTime < -0.5f)
        _cursorShowingTime = 0.5f;
    // Index _cursorPosition holds the backspace of the mark, the next one
    // its visible character.
    if (Sprite* cursor = getLetter(static_cast<int>(_cursorPosition) + 1)) {
        cursor->setOpacity(_cursorShowingTime >= 0.0f ? 255 : 0);
        cursor->setDirty(true);
    }
}

void TextFieldTTF::setCursorFromPoint(const Vec2& point, const Camera* camera)
{
    if (!_cursorEnabled)
        return;
    // Without the mark the letters match the characters one to one.
    const bool attached = _isAttachWithIME;
    // Clearing the flag also leaves uncommitted input out of the display. It is restored at the
    // end, and no path in between returns early.
    _isAttachWithIME = false;
    redraw();

    const Rect area(0, 0, getContentSize().width, getContentSize().height);
    if (screenPointHitsRect(point, camera, getWorldToNodeTransform(), area, nullptr)) {
        // Brings the letter layout up to date with the redrawn text before it is read.
        updateContent();
        const int letters = _lengthOfString;
        // A point inside the field but on no letter puts the cursor at the end. One on a letter
        // puts it before that letter, so hitting "b" in "abc" gives 1.
        int hit = letters;
        for (int i = 0; i < letters && i < static_cast<int>(_lettersInfo.size()); ++i) {
            if (!_lettersInfo[static_cast<std::size_t>(i)].valid)
                continue;
            Sprite* letter = getLetter(i);
            if (!letter)
                continue;
            const Rect letterArea(0, 0, letter->getContentSize().width, letter->getContentSize().height);
            if (screenPointHitsRect(point, camera, letter->getWorldToNodeTransform(), letterArea, nullptr)) {
                hit = i;
                break;
            }
        }
        setCursorPosition(static_cast<std::size_t>(hit));
    }

    _isAttachWithIME = attached;
    // Shows the mark again at the chosen position if the field was attached.
    redraw();
}

} // namespace e2d
