/*
 * Edits pass through this code on their way into the base text field: insertText trims the input
 * to the room left, the base class stores it, and setPasswordText then rewrites the label with
 * masks. The delegate callbacks only set flags, which stay set until the poller resets them
 * through the setters.
 */
#include "ui/textinput/UICCTextField.h"

#include "base/StringUtils.h"
#include "ui/core/Helper.h"

#include <new>

namespace e2d {
namespace ui {

UICCTextField* UICCTextField::create(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    return madeWithPlaceHolder(new (std::nothrow) UICCTextField(), placeholder, fontName, fontSize);
}

void UICCTextField::onEnter()
{
    TextFieldTTF::onEnter();
    // Runs on each entry, so a delegate set from outside before then is replaced.
    setDelegate(this);
}

bool UICCTextField::onTextFieldAttachWithIME(TextFieldTTF*)
{
    _attachWithIME = true;
    return false;
}

bool UICCTextField::onTextFieldDetachWithIME(TextFieldTTF*)
{
    _detachWithIME = true;
    return false;
}

bool UICCTextField::onTextFieldInsertText(TextFieldTTF*, const char* text, std::size_t nLen)
{
    if (nLen == 1 && text && text[0] == '\n')
        return false;
    _insertText = true;
    // True refuses the text. With a limit of 5, the fifth character finds a count of 4 and passes,
    // the sixth finds 5 and is refused, though its flag is already set.
    return _maxLengthEnabled && getCharCount() >= _maxLength;
}

bool UICCTextField::onTextFieldDeleteBackward(TextFieldTTF*, const char*, std::size_t)
{
    _deleteBackward = true;
    return false;
}

void UICCTextField::insertText(const char* text, std::size_t len)
{
    if (!text || len == 0)
        return;
    std::string inserted(text, len);
    // A lone line feed skips the limit, so the return key still reaches the base class when the
    // field is full.
    if (inserted != "\n" && _maxLengthEnabled) {
        const int current = StringUtils::getCharacterCountInUTF8String(getString());
        if (current >= _maxLength) {
            if (isSecureTextEntry())
                setPasswordText(getString());
            return;
        }
        const int adding = StringUtils::getCharacterCountInUTF8String(inserted);
        // Cuts by characters, not bytes, so no multibyte character is split. With a limit of 10, 8
        // present and 5 arriving, the first 2 are kept.
        if (current + adding > _maxLength)
            inserted = Helper::getSubStringOfUTF8String(inserted, 0, static_cast<std::size_t>(_maxLength - current));
    }
    TextFieldTTF::insertText(inserted.data(), inserted.size());
    if (isSecureTextEntry() && getCharCount() > 0)
        setPasswordText(getString());
}

void UICCTextField::deleteBackward()
{
    TextFieldTTF::deleteBackward();
    // An empty field is not masked: an empty mask would replace whatever the base class displays
    // for it.
    if (getCharCount() > 0 && isSecureTextEntry())
        setPasswordText(getString());
}

void UICCTextField::setPasswordText(const std::string& text)
{
    std::size_t count = static_cast<std::size_t>(StringUtils::getCharacterCountInUTF8String(text));
    // A negative limit is left out here, as the cast would turn it into a huge count.
    if (_maxLengthEnabled && _maxLength >= 0 && count > static_cast<std::size_t>(_maxLength))
        count = static_cast<std::size_t>(_maxLength);
    std::string masked;
    masked.reserve(count * getPasswordTextStyle().size());
    for (std::size_t i = 0; i < count; ++i)
        masked += getPasswordTextStyle();
    // The qualified call goes past the text field's own setString, so the masks reach the display
    // and not the stored input.
    Label::setString(masked);
}

} // namespace ui
} // namespace e2d
