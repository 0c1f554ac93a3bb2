/*
 * Wraps an inner text field as a widget and turns what the keyboard did to it into events. Text,
 * limits, password mode and event flags live in the inner field, while the widget keeps the font
 * name, size and type, the touch area and the listeners. A touch attaches or detaches the
 * keyboard, the inner field raises flags, and update reads them, tells the listeners and clears
 * them. Changes that can alter the text's size go through rendererChanged, which takes the new
 * size and leaves the layout to adaptRenderers. The inner field must exist before the setters and
 * getters are used, as they call it unchecked.
 */
#include "ui/textinput/TextField.h"

#include "2d/core/Camera.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "ui/core/Helper.h"
#include "ui/textinput/UICCTextField.h"

#include <new>

namespace e2d {
namespace ui {

namespace {
// Registers the type during static initialisation, so the object factory can make a field from the
// name "TextField".
const ObjectFactory::TInfo s_textFieldType("TextField", &TextField::createInstance);
} // namespace

TextField* TextField::create()
{
    return initAutoreleased(new (std::nothrow) TextField());
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize)
{
    TextField* field = create();
    if (!field)
        return nullptr;
    // The name goes first because it settles the font type, and setFontSize uses that type to
    // choose between the TrueType config and the system font size.
    field->setFontName(fontName);
    field->setFontSize(fontSize);
    field->_textFieldRenderer->setPlaceHolder(placeholder);
    field->rendererChanged();
    return field;
}

Ref* TextField::createInstance()
{
    return TextField::create();
}

bool TextField::init()
{
    if (!Widget::init())
        return false;
    setTouchEnabled(true);
    return true;
}

void TextField::createRenderers()
{
    // The second argument of nameSystemFont marks this font as one nobody asked for.
    // copyClassProperties carries that mark over to clones.
    _textFieldRenderer = UICCTextField::create("input words here", "Thonburi", 20);
    // The field's stand-in until a font is named for it.
    if (_textFieldRenderer)
        _textFieldRenderer->nameSystemFont("Thonburi", false);
    addProtectedChild(_textFieldRenderer, -1, -1);
}

void TextField::onEnter()
{
    Widget::onEnter();
    // The keyboard flags are reported from update, so without this no listener would hear of them.
    scheduleUpdate();
}

// Call this after a change that can alter the text's size. It updates the widget's size at once,
// but the inner field is laid out again only when adaptRenderers next runs.
void TextField::rendererChanged()
{
    _textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextureSize(_textFieldRenderer->getContentSize());
}

// ---- touch ----------------------------------------------------------------------------

void TextField::setTouchSize(const Size& size)
{
    _touchWidth = size.width;
    _touchHeight = size.height;
}

Size TextField::getTouchSize() const
{
    return Size(_touchWidth, _touchHeight);
}

bool TextField::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const
{
    if (!_useTouchArea)
        return Widget::hitTest(point, camera, hitPoint);
    // The area sits on the widget as the anchor point sits on the content.
    const Vec2 origin(_anchorPoint.x * (_contentSize.width - _touchWidth),
                      _anchorPoint.y * (_contentSize.height - _touchHeight));
    const Rect area(origin.x, origin.y, _touchWidth, _touchHeight);
    return screenPointHitsRect(point, camera, getWorldToNodeTransform(), area, hitPoint);
}

bool TextField::handleTouchBegan(Touch* touch, Event* event)
{
    const bool claimed = Widget::handleTouchBegan(touch, event);
    // The hit flag is read only after the base class has handled the touch. The keyboard follows
    // that flag and not the returned claim, and it is attached even when focus is disabled.
    if (_hit) {
        if (isFocusEnabled())
            requestFocus();
        _textFieldRenderer->attachWithIME();
    } else {
        didNotSelectSelf();
    }
    return claimed;
}

void TextField::didNotSelectSelf()
{
    _textFieldRenderer->detachWithIME();
}

void TextField::attachWithIME()
{
    _textFieldRenderer->attachWithIME();
}

// ---- text and placeholder ---------------------------------------------------------------

void TextField::setPlaceHolder(const std::string& value)
{
    _textFieldRenderer->setPlaceHolder(value);
    rendererChanged();
}

const std::string& TextField::getPlaceHolder() const
{
    return _textFieldRenderer->getPlaceHolder();
}

const Color4B& TextField::getPlaceHolderColor() const
{
    return _textFieldRenderer->getColorSpaceHolder();
}

void TextField::setPlaceHolderColor(const Color3B& color)
{
    _textFieldRenderer->setColorSpaceHolder(color);
}

void TextField::setPlaceHolderColor(const Color4B& color)
{
    _textFieldRenderer->setColorSpaceHolder(color);
}

const Color4B& TextField::getTextColor() const
{
    return _textFieldRenderer->getTextColor();
}

void TextField::setTextColor(const Color4B& textColor)
{
    _textFieldRenderer->setTextColor(textColor);
}

void TextField::setString(const std::string& text)
{
    // The copy is needed because setMaxLength and setPasswordStyleText pass in the inner field's
    // own string, which is cleared below before the text is inserted again.
    std::string shown = text;
    if (isMaxLengthEnabled()) {
        const int max = getMaxLength();
        // The limit counts characters and not bytes: "héllo" with a limit of 3 becomes "hél",
        // which is 4 bytes long. A negative limit cuts the text to nothing.
        if (StringUtils::getCharacterCountInUTF8String(shown) > max)
            shown = Helper::getSubStringOfUTF8String(shown, 0, static_cast<std::size_t>(max < 0 ? 0 : max));
    }
    if (isPasswordEnabled()) {
        _textFieldRenderer->setPasswordText(shown);
        // The field is emptied first, so that the insertion replaces the old text and does not add
        // to it.
        _textFieldRenderer->setString("");
        _textFieldRenderer->insertText(shown.data(), shown.size());
    } else {
        _textFieldRenderer->setString(shown);
    }
    rendererChanged();
}

const std::string& TextField::getString() const
{
    return _textFieldRenderer->getString();
}

int TextField::getStringLength() const
{
    return _textFieldRenderer->getStringLength();
}

// ---- font -----------------------------------------------------------------------------

void TextField::setFontName(const std::string& name)
{
    applyFontName(name, true);
}

void TextField::applyFontName(const std::string& name, bool given)
{
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = _textFieldRenderer->getTTFConfig();
        config.fontFilePath = name;
        // The config carries its own size, so the widget's stored size is written into it. A size
        // set while a system font was in use therefore survives the switch to a font file.
        config.fontSize = static_cast<float>(_fontSize);
        _textFieldRenderer->setTTFConfig(config);
        _fontType = FontType::TTF;
    } else {
        _textFieldRenderer->nameSystemFont(name, given);
        // This tests the previous type, so it must come before the assignment below. The refresh
        // is requested only on a change from a TrueType font to a system font.
        if (_fontType == FontType::TTF)
            _textFieldRenderer->requestSystemFontRefresh();
        _fontType = FontType::SYSTEM;
    }
    _fontName = name;
    rendererChanged();
}

void TextField::setFontSize(int size)
{
    if (_fontType == FontType::TTF) {
        TTFConfig config = _textFieldRenderer->getTTFConfig();
        config.fontSize = static_cast<float>(size);
        _textFieldRenderer->setTTFConfig(config);
    } else {
        _textFieldRenderer->setSystemFontSize(static_cast<float>(size));
    }
    _fontSize = size;
    rendererChanged();
}

// ---- limits and password ------------------------------------------------------------------

void TextField::setMaxLengthEnabled(bool enable)
{
    // Switching the limit on does not put the present text in again here. A later setString or
    // setMaxLength does the cutting.
    _textFieldRenderer->setMaxLengthEnabled(enable);
}

bool TextField::isMaxLengthEnabled() const
{
    return _textFieldRenderer->isMaxLengthEnabled();
}

void TextField::setMaxLength(int length)
{
    _textFieldRenderer->setMaxLength(length);
    // Sets the current text again so that a shorter limit takes effect at once when limits are on.
    // In password mode this goes through the keyboard path and so leads to an INSERTED event.
    setString(getString());
}

int TextField::getMaxLength() const
{
    return _textFieldRenderer->getMaxLength();
}

void TextField::setPasswordEnabled(bool enable)
{
    _textFieldRenderer->setPasswordEnabled(enable);
}

bool TextField::isPasswordEnabled() const
{
    return _textFieldRenderer->isPasswordEnabled();
}

void TextField::setPasswordStyleText(const char* styleText)
{
    _textFieldRenderer->setPasswordStyleText(styleText ? styleText : "");
    // Setting the text again runs it through the password path, so text already entered takes on
    // the new mask.
    setString(getString());
}

const char* TextField::getPasswordStyleText() const
{
    return _textFieldRenderer->getPasswordTextStyle().c_str();
}

// ---- event flags and listeners ---------------------------------------------------------------

bool TextField::getAttachWithIME() const
{
    return _textFieldRenderer->getAttachWithIME();
}

void TextField::setAttachWithIME(bool attach)
{
    _textFieldRenderer->setAttachWithIME(attach);
}

bool TextField::getDetachWithIME() const
{
    return _textFieldRenderer->getDetachWithIME();
}

void TextField::setDetachWithIME(bool detach)
{
    _textFieldRenderer->setDetachWithIME(detach);
}

bool TextField::getInsertText() const
{
    return _textFieldRenderer->getInsertText();
}

void TextField::setInsertText(bool insertText)
{
    _textFieldRenderer->setInsertText(insertText);
}

bool TextField::getDeleteBackward() const
{
    return _textFieldRenderer->getDeleteBackward();
}

void TextField::setDeleteBackward(bool deleteBackward)
{
    _textFieldRenderer->setDeleteBackward(deleteBackward);
}

void TextField::addEventListenerTextField(Ref* target, SEL_TextFieldEvent selector)
{
    // Replaces the earlier target and selector. The target is kept as a plain pointer, so it must
    // outlive its use here or be cleared with a null.
    _textFieldEventListener = target;
    _textFieldEventSelector = selector;
}

void TextField::update(float)
{
    // Each flag is cleared after its event has gone out, so if a listener raises the same flag
    // during the call, it is cleared too and brings no second event. A flag tested further down is
    // still reported in this frame, and one tested further up waits for the next.
    if (getDetachWithIME()) {
        dispatchEvent(EventType::DETACHED);
        setDetachWithIME(false);
    }
    if (getAttachWithIME()) {
        dispatchEvent(EventType::ATTACHED);
        setAttachWithIME(false);
    }
    if (getDeleteBackward()) {
        // The size is taken before the event goes out, so listeners already see the widget at the
        // size of the edited text.
        rendererChanged();
        dispatchEvent(EventType::DELETED);
        setDeleteBackward(false);
    }
    if (getInsertText()) {
        rendererChanged();
        dispatchEvent(EventType::INSERTED);
        setInsertText(false);
    }
}

void TextField::dispatchEvent(EventType type)
{
    // A listener may drop the last outside reference to the widget.
    retain();
    if (_textFieldEventListener && _textFieldEventSelector)
        (_textFieldEventListener->*_textFieldEventSelector)(this, type);
    if (_eventCallback)
        _eventCallback(this, type);
    // The studio callback gets the bare enum value, for example 2 for INSERTED, so renumbering
    // EventType would change what it receives.
    if (_ccEventCallback)
        _ccEventCallback(this, static_cast<int>(type));
    release();
}

// ---- alignment and cursor ------------------------------------------------------------------

void TextField::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _textFieldRenderer->setHorizontalAlignment(alignment);
}

TextHAlignment TextField::getTextHorizontalAlignment() const
{
    return _textFieldRenderer->getHorizontalAlignment();
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment)
{
    _textFieldRenderer->setVerticalAlignment(alignment);
}

TextVAlignment TextField::getTextVerticalAlignment() const
{
    return _textFieldRenderer->getVerticalAlignment();
}

void TextField::setCursorEnabled(bool enabled)
{
    _textFieldRenderer->setCursorEnabled(enabled);
}

void TextField::setCursorChar(char cursor)
{
    _textFieldRenderer->setCursorChar(cursor);
}

void TextField::setCursorPosition(std::size_t position)
{
    _textFieldRenderer->setCursorPosition(position);
}

void TextField::setCursorFromPoint(const Vec2& point, const Camera* camera)
{
    _textFieldRenderer->setCursorFromPoint(point, camera);
}

// ---- size adaptation and cloning -------------------------------------------------------------

void TextField::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    // Only marks the layout as stale. Several size changes before the next adaptRenderers cost one
    // layout.
    _textFieldRendererAdaptDirty = true;
}

void TextField::adaptRenderers()
{
    if (!_textFieldRendererAdaptDirty)
        return;
    // A widget that ignores its set size leaves the text unbounded. Otherwise the text area
    // becomes the content size.
    if (!_ignoreSize)
        _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    _textFieldRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    _textFieldRendererAdaptDirty = false;
}

Node* TextField::getVirtualRenderer()
{
    return _textFieldRenderer;
}

Size TextField::getVirtualRendererSize() const
{
    return _textFieldRenderer->getContentSize();
}

Size TextField::getAutoRenderSize()
{
    if (_ignoreSize)
        return _textFieldRenderer->getContentSize();
    // Measures by lifting the text area for a moment, then puts the content size back, so the
    // field ends with the bounds adaptRenderers would give it. A widget that ignores its size has
    // no such bounds and is measured as it is.
    _textFieldRenderer->setDimensions(0, 0);
    const Size needed = _textFieldRenderer->getContentSize();
    _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    return needed;
}

Widget* TextField::createCloneInstance()
{
    return TextField::create();
}

void TextField::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<TextField*>(source);
    // A source of another type leaves this field unchanged.
    if (!model)
        return;
    setString(model->_textFieldRenderer->getString());
    setPlaceHolder(model->getPlaceHolder());
    // The size comes before the name because applyFontName builds the TrueType config from the
    // stored size.
    setFontSize(model->_fontSize);
    applyFontName(model->_fontName, model->_textFieldRenderer->isSystemFontGiven());
    setMaxLengthEnabled(model->isMaxLengthEnabled());
    setMaxLength(model->getMaxLength());
    setPasswordEnabled(model->isPasswordEnabled());
    // This also sets the text again, now that the limit and password mode are in place, so the
    // copied text is cut and masked like the source's.
    setPasswordStyleText(model->getPasswordStyleText());
    // The flags are copied after the text, because setting it in password mode raises the insert
    // flag. The clone thus ends with the source's pending events and not with ones caused by the
    // copying.
    setAttachWithIME(model->getAttachWithIME());
    setDetachWithIME(model->getDetachWithIME());
    setInsertText(model->getInsertText());
    setDeleteBackward(model->getDeleteBackward());
    _eventCallback = model->_eventCallback;
    _ccEventCallback = model->_ccEventCallback;
    _textFieldEventListener = model->_textFieldEventListener;
    _textFieldEventSelector = model->_textFieldEventSelector;
}

} // namespace ui
} // namespace e2d
