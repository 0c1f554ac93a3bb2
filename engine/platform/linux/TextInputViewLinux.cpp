#include "platform/linux/TextInputViewLinux.h"

#include "base/Log.h"
#include "base/events/IMEDispatcher.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"
#include "platform/PlatformDirectorSeam.h"
#include "platform/linux/GLViewImpl.h"
#include "platform/linux/NativeViewPainter.h"

#include <cmath>

namespace e2d {

const Color4B TextInputViewLinux::kLightGrey{170, 170, 170, 255};

namespace {

// Bytes of the UTF-8 character led by `lead`, or 1 for a byte that leads none.
std::size_t textinputSequenceLength(unsigned char lead)
{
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

// One character at `pos`: its byte length (within the text) and UTF-16 units.
void textinputNextCharacter(const std::string& text, std::size_t pos, std::size_t& bytes, int& units)
{
    bytes = textinputSequenceLength(static_cast<unsigned char>(text[pos]));
    if (pos + bytes > text.size())
        bytes = 1;
    units = bytes == 4 ? 2 : 1;
}

int kTextinputeyboardTypeForMode(int mode)
{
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
    PlatformDirectorSeam* director = PlatformDirectorSeam::get();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view)
        return 5.0f;
    float scale = view->getContentScaleFactor();
    return view->getScaleX() * 5.0f / (scale > 0.0f ? scale : 1.0f);
}

} // namespace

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
    _control.fontSize = static_cast<int>(frame.size.height * 2.0f / 3.0f);
    _control.placeholderFontName = _control.fontName;
    _control.placeholderFontSize = _control.fontSize;
    setInputFlag(_dataInputMode);
    setReturnType(_keyboardReturnType);
}

TextInputViewLinux::~TextInputViewLinux()
{
    // No report from a view going away: its partner may be going too.
    _partner = nullptr;
    if (_editState)
        resignFirstResponder();
}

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
    _control.text = text;
}

void TextInputViewLinux::setPlaceHolder(const std::string& text)
{
    _control.placeholder = text;
}

void TextInputViewLinux::replaceControl(bool multiLine)
{
    if (_control.multiLine == multiLine)
        return;
    // The old control gives up the keyboard before it goes.
    if (_editState)
        resignFirstResponder();
    removeFromView();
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
    // A new control starts hidden; the flag and return type survive the change.
    setHidden(true);
    setInputFlag(_dataInputMode);
    setReturnType(_keyboardReturnType);
}

void TextInputViewLinux::setInputMode(int mode)
{
    replaceControl(mode == 0);
    _control.keyboardType = mode == 0 ? kKeyboardDefault : kTextinputeyboardTypeForMode(mode);
}

void TextInputViewLinux::setInputFlag(int flag)
{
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
    _keyboardReturnType = returnType;
    _control.returnKeyType = textinputReturnKeyForType(returnType);
}

void TextInputViewLinux::setVisible(bool visible)
{
    setHidden(!visible);
}

void TextInputViewLinux::updateFrame(const Rect& frame)
{
    setOverlayFrame(frame);
}

void TextInputViewLinux::openKeyboard()
{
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
    detachWithIME();
    if (GLViewImpl* view = glView())
        if (!IMEDispatcher::sharedDispatcher()->isAnyDelegateAttachedWithIME())
            view->setIMEKeyboardState(false);
}

void TextInputViewLinux::didAttachWithIME()
{
    GLViewImpl* view = glView();
    bool keyboardWasShown = view && view->isKeyboardShown();
    _editState = true;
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
        if (used + charUnits > units)
            break;
        used += charUnits;
        pos += bytes;
    }
    return utf8.substr(0, pos);
}

bool TextInputViewLinux::shouldChange(int removedUnits, const std::string& replacement)
{
    int max = _partner ? _partner->getMaxLength() : -1;
    if (max < 0)
        return true;
    int current = utf16Length(_control.text);
    if (removedUnits > current)
        return false;
    // A change that does not lengthen the text is always allowed, so a text
    // set longer than the limit can still be shortened.
    int added = utf16Length(replacement);
    return added <= removedUnits || current - removedUnits + added <= max;
}

void TextInputViewLinux::textChanged()
{
    int max = _partner ? _partner->getMaxLength() : -1;
    if (max >= 0 && utf16Length(_control.text) > max)
        _control.text = cutToUtf16Length(_control.text, max);
    if (_partner)
        _partner->editBoxEditingChanged(_control.text);
}

void TextInputViewLinux::insertText(const char* text, std::size_t len)
{
    if (!_editState || !text)
        return;
    std::string typed(text, len);
    std::size_t lineFeed = _control.multiLine ? std::string::npos : typed.find('\n');
    std::string inserted = typed.substr(0, lineFeed);
    if (!inserted.empty() && shouldChange(0, inserted)) {
        _control.text += inserted;
        textChanged();
    }
    if (lineFeed == std::string::npos || !_editState)
        return;
    // The return key of a one-line field: editing ends and nothing is inserted.
    _returnPressed = true;
    resignFirstResponder();
}

void TextInputViewLinux::deleteBackward()
{
    if (!_editState || _control.text.empty())
        return;
    std::size_t start = _control.text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(_control.text[start]) & 0xC0) == 0x80)
        --start;
    // A broken sequence at the end goes one byte at a time.
    if (textinputSequenceLength(static_cast<unsigned char>(_control.text[start])) != _control.text.size() - start)
        start = _control.text.size() - 1;
    std::string last = _control.text.substr(start);
    if (!shouldChange(utf16Length(last), ""))
        return;
    _control.text.erase(start);
    textChanged();
}

std::string TextInputViewLinux::displayedText() const
{
    if (_control.text.empty())
        return _control.placeholder;
    if (!_control.secureTextEntry)
        return _control.text;
    std::string bullets;
    for (std::size_t pos = 0; pos < _control.text.size();) {
        std::size_t bytes = 0;
        int units = 0;
        textinputNextCharacter(_control.text, pos, bytes, units);
        bullets += "\xE2\x80\xA2"; // U+2022
        pos += bytes;
    }
    return bullets;
}

void TextInputViewLinux::paint(NativeViewPainter& painter, const GLView& view)
{
    std::string shown = displayedText();
    if (shown.empty())
        return;
    bool placeholder = _control.text.empty();
    float scale = view.getContentScaleFactor() > 0.0f ? view.getContentScaleFactor() : 1.0f;
    Rect pixels = frameInPixels(view);
    float inset = textinputTextInset() * scale;
    float width = std::floor(pixels.size.width - 2.0f * inset);
    float height = std::floor(pixels.size.height - 2.0f * inset);
    if (width < 1.0f || height < 1.0f)
        return;

    FontDefinition font;
    font._fontName = placeholder ? _control.placeholderFontName : _control.fontName;
    int size = placeholder ? _control.placeholderFontSize : _control.fontSize;
    font._fontSize = static_cast<int>(static_cast<float>(size) * scale);
    const Color4B& colour = placeholder ? _control.placeholderColor : _control.textColor;
    font._fontFillColor = Color3B(colour.r, colour.g, colour.b);
    font._fontAlpha = colour.a;
    font._dimensions = Size(width, height);
    font._enableWrap = _control.multiLine;
    font._overflow = 1;
    // Alignment nibbles: horizontal 1 left, 2 right, 3 centre; vertical 1 top, 3 centre.
    int horizontal = _control.alignment == 1 ? 3 : (_control.alignment == 2 ? 2 : 1);
    int vertical = _control.multiLine ? 1 : 3;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    bool premultiplied = false;
    Data bitmap = Device::getTextureDataForText(shown.c_str(), font, (vertical << 4) | horizontal, bitmapWidth,
                                                bitmapHeight, premultiplied);
    if (bitmap.isNull())
        return;
    painter.drawBitmap(pixels.origin.x + inset, pixels.origin.y + pixels.size.height - inset, bitmap.getBytes(),
                       bitmapWidth, bitmapHeight);
}

} // namespace e2d
