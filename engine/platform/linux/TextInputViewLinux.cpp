/*
 * Edits UTF-8 text in software and paints it with its caret, placeholder and uncommitted
 * input-method text. The caret is a byte offset that has to rest on a character boundary, so the
 * walks through the text share textinputNextCharacter. Typing, deletion and the committing of
 * marked text go through replaceRange, which asks shouldChange first and calls textChanged
 * afterwards to trim the text and tell the partner. Input is ignored until didAttachWithIME sets
 * _editState, and resignFirstResponder ends that state. paint only reads the result, apart from
 * settling the placeholder on the first draw, and reports the caret's rectangle to the surface.
 */
#include "platform/linux/TextInputViewLinux.h"

#include "base/Log.h"
#include "base/events/EventKeyboard.h"
#include "base/events/IMEDispatcher.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"
#include "platform/PlatformDirectorSeam.h"
#include "platform/linux/DeviceTextRenderer.h"
#include "platform/linux/GLViewImpl.h"
#include "platform/linux/NativeViewPainter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace e2d {

const Color4B TextInputViewLinux::kLightGrey{170, 170, 170, 255};

namespace {

// Bytes of the UTF-8 character led by `lead`, or 1 for a byte that leads none.
std::size_t textinputSequenceLength(unsigned char lead)
{
    // The masks keep only the length marker of the byte: 0xC3 & 0xE0 is 0xC0, so two bytes, and
    // 0xE2 & 0xF0 is 0xE0, so three. A continuation byte such as 0x80 matches none of them and
    // ends as 1.
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// One character at `pos`: its byte length (within the text) and UTF-16
// units. A lead byte without all the continuation bytes it announces is a
// character of its own, so every walk from the start meets the same
// boundaries.
void textinputNextCharacter(const std::string& text, std::size_t pos, std::size_t& bytes, int& units)
{
    // A text that breaks off after 0xE2 0x80 announces three bytes but has two, so the length
    // drops to 1 and both bytes then count as characters of their own.
    bytes = textinputSequenceLength(static_cast<unsigned char>(text[pos]));
    if (pos + bytes > text.size())
        bytes = 1;
    for (std::size_t i = 1; i < bytes; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) {
            bytes = 1;
            break;
        }
    // Four-byte sequences hold the code points above U+FFFF, which take a surrogate pair in
    // UTF-16: U+1F600 counts 2 units, U+20AC counts 1.
    units = bytes == 4 ? 2 : 1;
}

// Moves on by at least one byte while `pos` is inside the text, which is what lets the loops built
// on it end.
std::size_t textinputNextBoundary(const std::string& text, std::size_t pos)
{
    if (pos >= text.size())
        return text.size();
    std::size_t bytes = 0;
    int units = 0;
    textinputNextCharacter(text, pos, bytes, units);
    return pos + bytes;
}

// The start of the character that ends at `pos` (0 stays 0).
std::size_t textinputPreviousBoundary(const std::string& text, std::size_t pos)
{
    // Walks from the start instead of stepping back over continuation bytes, which could group
    // stray bytes differently from the forward walk. In "aé" (3 bytes) with `pos` 3 the starts met
    // are 0 and 1, so 1 is returned. The cost grows with `pos`.
    std::size_t last = 0;
    for (std::size_t at = 0; at < pos && at < text.size(); at = textinputNextBoundary(text, at))
        last = at;
    return last;
}

// Characters in the bytes [from, to) of the text.
int textinputCharacterCount(const std::string& text, std::size_t from, std::size_t to)
{
    // `from` has to be a character boundary and `to` no larger than the text: the step stays put
    // at the end, so a larger `to` would loop forever.
    int count = 0;
    for (std::size_t at = from; at < to; at = textinputNextBoundary(text, at))
        ++count;
    return count;
}

// Where the line holding `pos` starts and ends (before its line feed).
std::size_t textinputLineStart(const std::string& text, std::size_t pos)
{
    // The search begins one byte before `pos`, so a caret just before a line feed still belongs to
    // the line that feed ends: in "ab\ncd", 2 gives 0 and 3 gives 3. Position 0 is kept apart
    // because `pos - 1` would wrap round and search the whole text.
    std::size_t feed = pos == 0 ? std::string::npos : text.rfind('\n', pos - 1);
    return feed == std::string::npos ? 0 : feed + 1;
}

std::size_t textinputLineEnd(const std::string& text, std::size_t pos)
{
    // A `pos` standing on a line feed is itself the end of its line: in "ab\ncd", 0 to 2 give 2
    // and 3 to 5 give 5.
    std::size_t feed = text.find('\n', pos);
    return feed == std::string::npos ? text.size() : feed;
}

// `count` characters on from `from`, stopping at `limit`.
std::size_t textinputAdvance(const std::string& text, std::size_t from, int count, std::size_t limit)
{
    // Callers pass a line's end as `limit`, so a line shorter than `count` gives its end and the
    // caret never slips into the next one.
    std::size_t at = from;
    for (int i = 0; i < count && at < limit; ++i)
        at = std::min(textinputNextBoundary(text, at), limit);
    return at;
}

// One clock shared by all views; an empty function means that now() reads the steady clock.
std::function<double()>& textinputClockFunction()
{
    static std::function<double()> s_clock;
    return s_clock;
}

// The ease-in-out curve of a view animation: the cubic Bezier through
// (0, 0), (0.42, 0), (0.58, 1), (1, 1), as progress for a time fraction.
float textinputEaseInOut(float t)
{
    // Fractions outside 0 to 1 are pinned, so a fade whose time has long passed keeps giving its
    // final value.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    // One coordinate of the curve for the parameter u. The end points 0 and 1 are built in, so
    // only the two inner control values are passed: the x pair to find u, the y pair to read off
    // the progress.
    auto bezier = [](float a, float b, float u) {
        float v = 1.0f - u;
        return 3.0f * v * v * u * a + 3.0f * v * u * u * b + u * u * u;
    };
    // x(u) rises monotonically: bisect for the u whose x is t.
    float low = 0.0f;
    float high = 1.0f;
    // Thirty halvings narrow u to about 1e-9, finer than a float can show near 1. By symmetry t =
    // 0.5 finds u = 0.5 and gives progress 0.5.
    for (int i = 0; i < 30; ++i) {
        float mid = 0.5f * (low + high);
        if (bezier(0.42f, 0.58f, mid) < t)
            low = mid;
        else
            high = mid;
    }
    return bezier(0.0f, 1.0f, 0.5f * (low + high));
}

// Width in pixels of a line's start, trailing spaces included: measured with
// a closing mark whose own width is then taken off.
float textinputAdvanceWidth(const std::u32string& text, const std::string& fontName, int fontPixels)
{
    if (text.empty())
        return 0.0f;
    const std::u32string mark = U"|";
    float withMark =
        DeviceTextRenderer::measure(text + mark, fontName, fontPixels, DeviceTextRenderer::kUnconstrained).width;
    float markOnly = DeviceTextRenderer::measure(mark, fontName, fontPixels, DeviceTextRenderer::kUnconstrained).width;
    return std::max(0.0f, withMark - markOnly);
}

// The UTF-32 of a UTF-8 text, a stray byte taken as the character of its value.
std::u32string textinputToUtf32(const std::string& text)
{
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t bytes = 0;
        int units = 0;
        textinputNextCharacter(text, at, bytes, units);
        auto lead = static_cast<unsigned char>(text[at]);
        char32_t code = lead;
        if (bytes > 1) {
            // Keeps the payload bits of the lead byte, then shifts in six bits per continuation
            // byte. For E2 82 AC the mask is 0x0F, leaving 2; the next bytes make it 0x82 and then
            // 0x20AC.
            code = lead & (0xFF >> (bytes + 1));
            for (std::size_t i = 1; i < bytes; ++i)
                code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        }
        // One element per character as textinputNextCharacter sees them, so a character index from
        // textinputCharacterCount is also an index into this string. paintCaret depends on that.
        out.push_back(code);
        at += bytes;
    }
    return out;
}

int textinputKeyboardTypeForMode(int mode)
{
    // Mode 0 and unknown values end at the default keyboard, and modes 2 and 5 share the decimal
    // pad.
    switch (mode) {
    case 1:
        return TextInputViewLinux::kKeyboardEmail;
    case 2:
    case 5:
        return TextInputViewLinux::kKeyboardDecimalPad;
    case 3:
        return TextInputViewLinux::kKeyboardPhonePad;
    case 4:
        return TextInputViewLinux::kKeyboardURL;
    default:
        return TextInputViewLinux::kKeyboardDefault;
    }
}

int textinputReturnKeyForType(int returnType)
{
    switch (returnType) {
    case 1:
        return TextInputViewLinux::kReturnKeyDone;
    case 2:
        return TextInputViewLinux::kReturnKeySend;
    case 3:
        return TextInputViewLinux::kReturnKeySearch;
    case 4:
        return TextInputViewLinux::kReturnKeyGo;
    case 5:
        return TextInputViewLinux::kReturnKeyNext;
    default:
        return TextInputViewLinux::kReturnKeyDefault;
    }
}

// The inset of the text inside the control, in points.
float textinputTextInset()
{
    // Five units scaled by the view's x scale and brought back to points: with both scales at 2
    // the inset is 5 points, which paint multiplies by the content scale to get 10 pixels. Without
    // a view, or with a content scale of zero, it falls back instead of failing.
    PlatformDirectorSeam* director = PlatformDirectorSeam::get();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view)
        return 5.0f;
    float scale = view->getContentScaleFactor();
    return view->getScaleX() * 5.0f / (scale > 0.0f ? scale : 1.0f);
}

} // namespace

void TextInputViewLinux::setClock(std::function<double()> clock)
{
    // Passing an empty function puts the steady clock back. A fade under way has its start time
    // from the former clock, so a switch in the middle changes its progress.
    textinputClockFunction() = std::move(clock);
}

double TextInputViewLinux::now()
{
    if (textinputClockFunction())
        return textinputClockFunction()();
    using namespace std::chrono;
    // Only differences between two readings matter, and steady_clock does not jump when the system
    // time is set.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Defines the base class's factory for this platform, so callers need to know only
// NativeTextInputView.
std::unique_ptr<NativeTextInputView> NativeTextInputView::create(const Rect& frame, NativeTextInputPartner* partner)
{
    return std::make_unique<TextInputViewLinux>(frame, partner);
}

TextInputViewLinux::TextInputViewLinux(const Rect& frame, NativeTextInputPartner* partner) : _partner(partner)
{
    setOverlayFrame(frame);
    // The first control takes the fallbacks: white text, no text or
    // placeholder, the system font at two thirds of the frame's height.
    _control.multiLine = true;
    _control.fontName.clear();
    // A frame 30 points high gives a font size of 20; fractions are cut off.
    _control.fontSize = static_cast<int>(frame.size.height * 2.0f / 3.0f);
    _control.placeholderFontName = _control.fontName;
    _control.placeholderFontSize = _control.fontSize;
    // Runs the members' starting values through the setters so that they land on the control, as
    // replaceControl does for a new one.
    setInputFlag(_dataInputMode);
    setReturnType(_keyboardReturnType);
}

TextInputViewLinux::~TextInputViewLinux()
{
    // No report from a view going away: its partner may be going too.
    _partner = nullptr;
    // With the partner gone, marked text is still committed, but shouldChange finds no limit and
    // textChanged and didDetachWithIME report to no one.
    if (_editState)
        resignFirstResponder();
}

// Null without a director, without a view or when the view is of another class, so callers test
// the result each time.
GLViewImpl* TextInputViewLinux::glView()
{
    PlatformDirectorSeam* director = PlatformDirectorSeam::get();
    return director ? dynamic_cast<GLViewImpl*>(director->getOpenGLView()) : nullptr;
}

void TextInputViewLinux::setFont(const std::string& name, int size)
{
    _control.fontName = name;
    _control.fontSize = size;
}

void TextInputViewLinux::setTextColor(const Color4B& color)
{
    _control.textColor = color;
}

void TextInputViewLinux::setPlaceholderFont(const std::string& name, int size)
{
    _control.placeholderFontName = name;
    _control.placeholderFontSize = size;
}

void TextInputViewLinux::setPlaceholderTextColor(const Color4B& color)
{
    _control.placeholderColor = color;
}

void TextInputViewLinux::setTextHorizontalAlignment(int alignment)
{
    _control.alignment = alignment;
}

void TextInputViewLinux::setText(const std::string& text)
{
    // Text set by the program replaces any composition and puts the caret at the end. Neither the
    // length limit nor the partner is consulted here; the limit is applied at the next edit.
    _marked.clear();
    _control.text = text;
    _caret = _control.text.size();
    if (_control.multiLine && !_control.placeholder.empty())
        fadePlaceholderTo(_control.text.empty() ? 1.0f : 0.0f);
}

void TextInputViewLinux::setPlaceHolder(const std::string& text)
{
    _control.placeholder = text;
}

float TextInputViewLinux::placeholderAlpha() const
{
    // Equal ends mean that no fade is running, so the clock need not be read.
    if (_fadeFrom == _fadeTo)
        return _fadeTo;
    auto elapsed = static_cast<float>((now() - _fadeStart) / kPlaceholderFadeSeconds);
    return _fadeFrom + (_fadeTo - _fadeFrom) * textinputEaseInOut(elapsed);
}

void TextInputViewLinux::fadePlaceholderTo(float target)
{
    // Starts from the alpha showing at this moment, so a fade reversed halfway does not jump. It
    // has to be read before the target and start time change, since placeholderAlpha depends on
    // both.
    _fadeFrom = placeholderAlpha();
    _fadeTo = target;
    _fadeStart = now();
}

// Turns the byte offset into a count of characters: a caret at byte 2, after "é", gives 1.
int TextInputViewLinux::getCaretCharacterIndex() const
{
    return textinputCharacterCount(_control.text, 0, _caret);
}

void TextInputViewLinux::replaceControl(bool multiLine)
{
    // Setting the same kind again leaves the control as it is, with its caret, flags and any
    // editing under way.
    if (_control.multiLine == multiLine)
        return;
    // The old control gives up the keyboard before it goes.
    if (_editState)
        resignFirstResponder();
    removeFromView();
    // Fields not copied, such as secure entry and the keyboard type, go back to what Control
    // starts with. The calls at the end put only the last input flag and the return type back.
    Control next;
    next.multiLine = multiLine;
    next.textColor = _control.textColor;
    next.text = _control.text;
    next.placeholder = _control.placeholder;
    next.fontName = _control.fontName;
    next.fontSize = _control.fontSize;
    next.placeholderFontName = _control.placeholderFontName;
    next.placeholderFontSize = _control.placeholderFontSize;
    next.placeholderColor = _control.placeholderColor;
    next.alignment = _control.alignment;
    _control = next;
    _caret = _control.text.size();
    // The new control's placeholder starts hidden until it is first drawn.
    _fadeFrom = _fadeTo = 0.0f;
    _needsDisplay = true;
    // A new control starts hidden; the flag and return type survive the change.
    setHidden(true);
    setInputFlag(_dataInputMode);
    setReturnType(_keyboardReturnType);
}

void TextInputViewLinux::setInputMode(int mode)
{
    // The control has to be settled first: a replacement starts with a fresh keyboard type and
    // would lose one set before it. Only mode 0 is multi-line.
    replaceControl(mode == 0);
    _control.keyboardType = mode == 0 ? kKeyboardDefault : textinputKeyboardTypeForMode(mode);
}

void TextInputViewLinux::setInputFlag(int flag)
{
    // Kept so that replaceControl can apply it to a new control.
    _dataInputMode = flag;
    // Flags add up on one control: a capitalisation flag leaves secure entry on.
    switch (flag) {
    case 0:
        _control.secureTextEntry = true;
        break;
    case 1:
        _control.autocorrectionType = 1;
        break;
    case 2:
        _control.autocapitalizationType = 1;
        break;
    case 3:
        _control.autocapitalizationType = 2;
        break;
    case 4:
        _control.autocapitalizationType = 3;
        break;
    case 5:
        _control.autocapitalizationType = 0;
        break;
    default:
        break;
    }
}

void TextInputViewLinux::setReturnType(int returnType)
{
    // The raw value is kept as well as the mapped key, because getEndAction decides by it and
    // replaceControl applies it again.
    _keyboardReturnType = returnType;
    _control.returnKeyType = textinputReturnKeyForType(returnType);
}

void TextInputViewLinux::setVisible(bool visible)
{
    // Only the step from hidden to visible asks for a first draw; showing a visible control again
    // leaves a running fade alone.
    if (visible && isHidden())
        _needsDisplay = true;
    setHidden(!visible);
}

void TextInputViewLinux::updateFrame(const Rect& frame)
{
    setOverlayFrame(frame);
}

void TextInputViewLinux::openKeyboard()
{
    // The control stays added even when the keyboard is refused.
    addToView();
    if (!attachWithIME())
        log("TextInputViewLinux: another text receiver keeps the keyboard; editing not started");
}

void TextInputViewLinux::closeKeyboard()
{
    if (_editState)
        resignFirstResponder();
    removeFromView();
}

void TextInputViewLinux::resignFirstResponder()
{
    if (!_editState)
        return;
    // Uncommitted text still standing when editing ends is committed.
    if (!_marked.empty()) {
        // Moved out before the insertion, because replaceRange calls the partner: if that leads
        // back here, nothing is left to commit twice. The length limit applies to this commit too,
        // and a refused text is dropped.
        std::string marked;
        marked.swap(_marked);
        replaceRange(_caret, _caret, marked);
    }
    _marked.clear();
    // Detaching comes before the question below, or this view would itself count as a receiver.
    // The keyboard state is lowered only when no other field has taken over.
    detachWithIME();
    if (GLViewImpl* view = glView())
        if (!IMEDispatcher::sharedDispatcher()->isAnyDelegateAttachedWithIME())
            view->setIMEKeyboardState(false);
}

void TextInputViewLinux::didAttachWithIME()
{
    GLViewImpl* view = glView();
    // Read before the partner is called and before the state is raised below, so it tells whether
    // another field already had the keyboard up.
    bool keyboardWasShown = view && view->isKeyboardShown();
    _editState = true;
    _caret = _control.text.size();
    if (_control.multiLine)
        _returnPressed = false;
    if (_partner)
        _partner->editBoxEditingDidBegin();
    if (!view)
        return;
    // With the keyboard already up (another field had it) no will-show comes,
    // so the last one is posted again for this field to make its room.
    if (keyboardWasShown)
        view->doAnimationWhenAnotherEditBeClicked();
    else
        view->setIMEKeyboardState(true);
}

void TextInputViewLinux::didDetachWithIME()
{
    if (!_editState)
        return;
    // Cleared before the partner hears of it, so a closeKeyboard called from its handler does not
    // end editing a second time.
    _editState = false;
    if (!_partner)
        return;
    if (_control.multiLine)
        _partner->refreshInactiveText();
    if (_partner)
        _partner->editBoxEditingDidEnd(_control.text, getEndAction());
}

TextInputEndAction TextInputViewLinux::getEndAction() const
{
    // Only return types 2, 4 and 5 lead to an action; with the others the return key just ends
    // editing. A multi-line view inserts its line feeds and clears the flag on attaching, so it
    // reports NONE.
    if (!_returnPressed)
        return TextInputEndAction::NONE;
    if (_keyboardReturnType == 5)
        return TextInputEndAction::NEXT_FIELD;
    if (_keyboardReturnType == 4 || _keyboardReturnType == 2)
        return TextInputEndAction::RETURN;
    return TextInputEndAction::NONE;
}

void TextInputViewLinux::doAnimationWhenKeyboardMove(float duration, float distance)
{
    if (GLViewImpl* view = glView())
        view->doAnimationWhenKeyboardMove(duration, distance);
}

int TextInputViewLinux::utf16Length(const std::string& utf8)
{
    // Length limits are counted in these units, not in bytes or characters: "a€" followed by
    // U+1F600 is 8 bytes and 3 characters but 1 + 1 + 2 = 4 units.
    int units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t bytes = 0;
        int charUnits = 0;
        textinputNextCharacter(utf8, pos, bytes, charUnits);
        units += charUnits;
        pos += bytes;
    }
    return units;
}

std::string TextInputViewLinux::cutToUtf16Length(const std::string& utf8, int units)
{
    int used = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t bytes = 0;
        int charUnits = 0;
        textinputNextCharacter(utf8, pos, bytes, charUnits);
        // A character that would cross the limit is left out whole, so a surrogate pair is never
        // halved: two units of "a" and U+1F600 give just "a".
        if (used + charUnits > units)
            break;
        used += charUnits;
        pos += bytes;
    }
    return utf8.substr(0, pos);
}

bool TextInputViewLinux::shouldChange(int removedUnits, const std::string& replacement)
{
    // No partner or a negative maximum means no limit.
    int max = _partner ? _partner->getMaxLength() : -1;
    if (max < 0)
        return true;
    int current = utf16Length(_control.text);
    if (removedUnits > current)
        return false;
    // A change that does not lengthen the text is always allowed, so a text
    // set longer than the limit can still be shortened.
    int added = utf16Length(replacement);
    // Text that does not fit is refused whole, not shortened: with a maximum of 5 and 4 units
    // present, inserting 3 gives 7 and fails. Replacing 1 unit by 1 passes even in a text of 8.
    return added <= removedUnits || current - removedUnits + added <= max;
}

void TextInputViewLinux::textChanged()
{
    int max = _partner ? _partner->getMaxLength() : -1;
    // Catches a text that was already too long when edited: at a maximum of 5, deleting one of 8
    // units leaves 7, which is cut to 5 here. The cut falls on a character boundary, so a caret
    // pulled back to the new end does too.
    if (max >= 0 && utf16Length(_control.text) > max) {
        _control.text = cutToUtf16Length(_control.text, max);
        _caret = std::min(_caret, _control.text.size());
    }
    if (_control.multiLine && !_control.placeholder.empty())
        fadePlaceholderTo(_control.text.empty() ? 1.0f : 0.0f);
    // Called last, when text, caret and fade are settled, because the partner's handler may act on
    // this view.
    if (_partner)
        _partner->editBoxEditingChanged(_control.text);
}

bool TextInputViewLinux::replaceRange(std::size_t start, std::size_t end, const std::string& replacement)
{
    // Offsets are bytes and have to be character boundaries. False means that nothing was changed
    // and the partner was not told.
    if (start > end || end > _control.text.size())
        return false;
    if (!shouldChange(utf16Length(_control.text.substr(start, end - start)), replacement))
        return false;
    _control.text.replace(start, end - start, replacement);
    // Set before textChanged, which may trim the text and then has to pull the caret back with it.
    _caret = start + replacement.size();
    textChanged();
    return true;
}

void TextInputViewLinux::insertText(const char* text, std::size_t len)
{
    if (!_editState || !text)
        return;
    // Committed text takes the place of the composition, which would otherwise still be drawn
    // beside it.
    _marked.clear();
    std::string typed(text, len);
    // In a one-line field "ab\ncd" inserts "ab", drops "cd" and counts as the return key. A
    // multi-line view never looks for the line feed, so substr takes the whole text with its
    // feeds.
    std::size_t lineFeed = _control.multiLine ? std::string::npos : typed.find('\n');
    std::string inserted = typed.substr(0, lineFeed);
    if (!inserted.empty())
        replaceRange(_caret, _caret, inserted);
    // Editing is tested again because the partner, called through replaceRange, may have ended it.
    if (lineFeed == std::string::npos || !_editState)
        return;
    // The return key of a one-line field: editing ends and nothing is inserted.
    _returnPressed = true;
    resignFirstResponder();
}

void TextInputViewLinux::setMarkedText(const std::string& text, int cursor, int selectionLength)
{
    if (!_editState)
        return;
    // Marked text stays out of _control.text: until it is committed it is not measured against the
    // limit and the partner does not hear of it.
    _marked = text;
    const int characters = textinputCharacterCount(text, 0, text.size());
    // Cursor and selection count characters and are clamped so that their sum stays within the
    // text: with 3 characters, cursor 2 and selection 5 become 2 and 1. paintCaret adds them up
    // without further checks.
    _markedCursor = std::clamp(cursor, 0, characters);
    _markedSelection = std::clamp(selectionLength, 0, characters - _markedCursor);
    // Judged by the composed text, so the placeholder starts to fade with the first uncommitted
    // character and returns if the composition is dropped from an empty text.
    if (_control.multiLine && !_control.placeholder.empty())
        fadePlaceholderTo(composedText().empty() ? 1.0f : 0.0f);
}

std::string TextInputViewLinux::composedText() const
{
    std::string composed = _control.text;
    // The cap keeps insert within its valid range, as a position past the end would throw.
    if (!_marked.empty())
        composed.insert(std::min(_caret, composed.size()), _marked);
    return composed;
}

void TextInputViewLinux::deleteBackward()
{
    _marked.clear();
    if (!_editState || _caret == 0)
        return;
    // Takes off the whole character before the caret, so "é" loses both its bytes at once.
    replaceRange(textinputPreviousBoundary(_control.text, _caret), _caret, "");
}

bool TextInputViewLinux::keyPressed(int keyCode)
{
    // The result tells the caller whether the key was used here; without editing, none is.
    if (!_editState)
        return false;
    using K = EventKeyboard::KeyCode;
    switch (static_cast<K>(keyCode)) {
    case K::KEY_DELETE:
    case K::KEY_KP_DELETE:
        // At the end of the text there is nothing to remove, yet the key still counts as handled.
        if (_caret < _control.text.size()) {
            std::size_t caret = _caret;
            if (replaceRange(caret, textinputNextBoundary(_control.text, caret), ""))
                _caret = caret;
        }
        return true;
    case K::KEY_LEFT_ARROW:
    case K::KEY_RIGHT_ARROW:
    case K::KEY_UP_ARROW:
    case K::KEY_DOWN_ARROW:
    case K::KEY_HOME:
    case K::KEY_KP_HOME:
    case K::KEY_END:
        moveCaret(keyCode);
        return true;
    default:
        return false;
    }
}

void TextInputViewLinux::moveCaret(int keyCode)
{
    using K = EventKeyboard::KeyCode;
    const std::string& text = _control.text;
    // Both ends are taken from the caret before it moves; the vertical moves need them to count
    // the column and find the neighbouring line.
    const std::size_t lineStart = textinputLineStart(text, _caret);
    const std::size_t lineEnd = textinputLineEnd(text, _caret);
    switch (static_cast<K>(keyCode)) {
    case K::KEY_LEFT_ARROW:
        // Left and right also cross line feeds, since a feed is a character like any other.
        _caret = textinputPreviousBoundary(text, _caret);
        break;
    case K::KEY_RIGHT_ARROW:
        _caret = textinputNextBoundary(text, _caret);
        break;
    case K::KEY_HOME:
    case K::KEY_KP_HOME:
        _caret = lineStart;
        break;
    case K::KEY_END:
        _caret = lineEnd;
        break;
    case K::KEY_UP_ARROW:
        // From the first line, or in a one-line field, up goes to the very start; down likewise
        // goes to the very end.
        if (!_control.multiLine || lineStart == 0) {
            _caret = 0;
        } else {
            // The column is counted in characters, not in drawn width. In "ab\ncdef" with the
            // caret at 6 the column is 3, and the line above, ending at 2, stops it there. The
            // column is not remembered, so a further move counts from the shorter line.
            int column = textinputCharacterCount(text, lineStart, _caret);
            std::size_t above = textinputLineStart(text, lineStart - 1);
            _caret = textinputAdvance(text, above, column, lineStart - 1);
        }
        break;
    case K::KEY_DOWN_ARROW:
        if (!_control.multiLine || lineEnd == text.size()) {
            _caret = text.size();
        } else {
            // In "abcd\ne" with the caret at 3 the line below starts at 5 and ends at 6, so column
            // 3 lands on 6.
            int column = textinputCharacterCount(text, lineStart, _caret);
            std::size_t below = lineEnd + 1;
            _caret = textinputAdvance(text, below, column, textinputLineEnd(text, below));
        }
        break;
    default:
        break;
    }
}

std::string TextInputViewLinux::displayedText() const
{
    const std::string composed = composedText();
    // The placeholder is returned unmasked, even for secure entry.
    if (composed.empty())
        return _control.placeholder;
    if (!_control.secureTextEntry)
        return composed;
    std::string bullets;
    // One bullet per character keeps character indexes valid in the masked text, so the caret can
    // be placed without the real one.
    for (std::size_t pos = 0; pos < composed.size();) {
        std::size_t bytes = 0;
        int units = 0;
        textinputNextCharacter(composed, pos, bytes, units);
        bullets += "\xE2\x80\xA2"; // U+2022
        pos += bytes;
    }
    return bullets;
}

void TextInputViewLinux::paint(NativeViewPainter& painter, const GLView& view)
{
    float scale = view.getContentScaleFactor() > 0.0f ? view.getContentScaleFactor() : 1.0f;
    Rect pixels = frameInPixels(view);
    float inset = textinputTextInset() * scale;
    // Rounded down to whole pixels for the bitmap; a frame too small to hold the insets draws
    // nothing, not even a caret.
    float width = std::floor(pixels.size.width - 2.0f * inset);
    float height = std::floor(pixels.size.height - 2.0f * inset);
    if (width < 1.0f || height < 1.0f)
        return;
    // The first draw of a shown control puts an empty view's placeholder up at once.
    if (_needsDisplay) {
        _needsDisplay = false;
        if (_control.multiLine && _control.text.empty() && !_control.placeholder.empty())
            _fadeFrom = _fadeTo = 1.0f;
    }

    // Alignment nibbles: horizontal 1 left, 2 right, 3 centre; vertical 1 top, 3 centre.
    int horizontal = _control.alignment == 1 ? 3 : (_control.alignment == 2 ? 2 : 1);
    int vertical = _control.multiLine ? 1 : 3;
    auto paintText = [&](const std::string& shown, const std::string& fontName, int size, const Color4B& colour,
                         float alpha) {
        FontDefinition font;
        font._fontName = fontName;
        font._fontSize = static_cast<int>(static_cast<float>(size) * scale);
        font._fontFillColor = Color3B(colour.r, colour.g, colour.b);
        // The fade scales the colour's own alpha: 200 at half fade gives 100.
        font._fontAlpha = static_cast<std::uint8_t>(std::lround(colour.a * std::clamp(alpha, 0.0f, 1.0f)));
        font._dimensions = Size(width, height);
        font._enableWrap = _control.multiLine;
        font._overflow = 1;
        int bitmapWidth = 0;
        int bitmapHeight = 0;
        bool premultiplied = false;
        // The vertical nibble goes in the high four bits: a left-aligned multi-line view passes
        // 0x11, a centred field 0x33.
        Data bitmap = Device::getTextureDataForText(shown.c_str(), font, (vertical << 4) | horizontal, bitmapWidth,
                                                    bitmapHeight, premultiplied);
        if (!bitmap.isNull())
            painter.drawBitmap(pixels.origin.x + inset, pixels.origin.y + pixels.size.height - inset, bitmap.getBytes(),
                               bitmapWidth, bitmapHeight);
    };

    // The placeholder lies behind the text: a multi-line view's fades, a
    // field's shows while the text is empty.
    const bool empty = _control.text.empty() && _marked.empty();
    float placeholder = _control.multiLine ? placeholderAlpha() : (empty ? 1.0f : 0.0f);
    if (!_control.placeholder.empty() && placeholder > 0.0f)
        paintText(_control.placeholder, _control.placeholderFontName, _control.placeholderFontSize,
                  _control.placeholderColor, placeholder);
    // The test matters because displayedText gives the placeholder for an empty text, which would
    // then be drawn again in the text's font and colour.
    if (!empty)
        paintText(displayedText(), _control.fontName, _control.fontSize, _control.textColor, 1.0f);
    if (_editState)
        paintCaret(painter, Rect(pixels.origin.x + inset, pixels.origin.y + inset, width, height), scale,
                   static_cast<int>(static_cast<float>(_control.fontSize) * scale));
}

// The x of the boundary before character `index`, on the line that holds it. The caret, the
// underline and the selection all use it, so they line up with one another.
float TextInputViewLinux::boundaryX(const std::u32string& shown, std::size_t index, const Rect& inner,
                                    int fontPixels) const
{
    index = std::min(index, shown.size());
    std::size_t lineStart = index == 0 ? std::u32string::npos : shown.rfind(U'\n', index - 1);
    lineStart = lineStart == std::u32string::npos ? 0 : lineStart + 1;
    std::size_t lineEnd = shown.find(U'\n', index);
    lineEnd = lineEnd == std::u32string::npos ? shown.size() : lineEnd;
    const std::string& fontName = _control.fontName;
    // The whole line is measured, not just the part before the index, because alignment shifts the
    // line as one. In an area 100 wide, a centred line of 40 starts at 30, so a boundary 10 into
    // it lies at 40.
    float lineWidth = DeviceTextRenderer::measure(shown.substr(lineStart, lineEnd - lineStart), fontName, fontPixels,
                                                  DeviceTextRenderer::kUnconstrained)
                          .width;
    float x = inner.origin.x + textinputAdvanceWidth(shown.substr(lineStart, index - lineStart), fontName, fontPixels);
    if (_control.alignment == 1)
        x += std::floor((inner.size.width - lineWidth) / 2.0f);
    else if (_control.alignment == 2)
        x += inner.size.width - lineWidth;
    return x;
}

void TextInputViewLinux::paintCaret(NativeViewPainter& painter, const Rect& inner, float scale, int fontPixels)
{
    if (fontPixels <= 0)
        return;
    // Bullets stand one for one for the characters of a secure text; the
    // marked text stands at the caret, which goes to the input method's cursor.
    std::u32string shown = textinputToUtf32(composedText().empty() ? std::string() : displayedText());
    // In characters, to match the UTF-32 string. With the caret at 1 and the input method's cursor
    // at 2, the bar is drawn before index 3.
    const auto textCaret = static_cast<std::size_t>(getCaretCharacterIndex());
    const auto markedLength = textinputToUtf32(_marked).size();
    auto caret = std::min(textCaret + (_marked.empty() ? 0 : static_cast<std::size_t>(_markedCursor)), shown.size());
    auto lineIndex = static_cast<float>(std::count(shown.begin(), shown.begin() + static_cast<long>(caret), U'\n'));

    float lineHeight =
        DeviceTextRenderer::measure(U"X", _control.fontName, fontPixels, DeviceTextRenderer::kUnconstrained).height;
    // Written as a negation so that a height that is not a number also falls back to the font
    // size.
    if (!(lineHeight > 0.0f))
        lineHeight = static_cast<float>(fontPixels);
    float x = boundaryX(shown, caret, inner, fontPixels);
    // The y axis points up here, so lines further down are subtracted from the upper edge. On line
    // index 2 the top lies two line heights lower; a one-line field 40 high with a 20 high line
    // lowers it by 10.
    float top = inner.origin.y + inner.size.height;
    top -= _control.multiLine ? lineIndex * lineHeight : std::floor((inner.size.height - lineHeight) / 2.0f);
    // A Rect starts at its lower edge, hence the line height taken off. The bar is one pixel wide
    // at scale 1 and two at scale 2.
    Rect bar(x, top - lineHeight, std::max(1.0f, std::floor(scale)), lineHeight);
    auto fillInside = [&](const Rect& r) {
        // Only the part inside the text area shows.
        float left = std::max(r.origin.x, inner.origin.x);
        float right = std::min(r.origin.x + r.size.width, inner.origin.x + inner.size.width);
        float bottom = std::max(r.origin.y, inner.origin.y);
        float upper = std::min(r.origin.y + r.size.height, inner.origin.y + inner.size.height);
        // A rectangle wholly outside the text area has no overlap left and is not drawn.
        if (right > left && upper > bottom)
            painter.fillRect(Rect(left, bottom, right - left, upper - bottom), _control.textColor);
    };
    fillInside(bar);
    // The marked text is underlined, its selection thicker.
    if (markedLength > 0) {
        const float thin = std::max(1.0f, std::floor(scale));
        // The composition is inserted at the text's caret, so its underline runs from there for
        // the marked length, wherever the input method's cursor stands.
        const float start = boundaryX(shown, textCaret, inner, fontPixels);
        const float end = boundaryX(shown, textCaret + markedLength, inner, fontPixels);
        // The minimum width keeps a mark visible when the end does not lie to the right of the
        // start, as with a composition that spans a line feed.
        fillInside(Rect(start, bar.origin.y, std::max(end - start, thin), thin));
        if (_markedSelection > 0) {
            // The selection runs forward from the input method's cursor and is drawn over the thin
            // line at twice its height.
            const float from = boundaryX(shown, textCaret + static_cast<std::size_t>(_markedCursor), inner, fontPixels);
            const float to = boundaryX(shown, textCaret + static_cast<std::size_t>(_markedCursor + _markedSelection),
                                       inner, fontPixels);
            fillInside(Rect(from, bar.origin.y, std::max(to - from, thin), 2.0f * thin));
        }
    }
    // The input method's candidate window follows the caret (top-left origin).
    if (GLViewImpl* view = glView())
        if (GLSurface* surface = view->getSurface())
            surface->setTextInputRect(static_cast<int>(std::lround(bar.origin.x)),
                                      static_cast<int>(std::lround(static_cast<float>(surface->getHeight()) -
                                                                   bar.origin.y - bar.size.height)),
                                      static_cast<int>(std::lround(bar.size.width)),
                                      static_cast<int>(std::lround(bar.size.height)));
}

} // namespace e2d
