/*
 * Joins a widget to one text implementation: settings, node changes and keyboard notifications are
 * passed on to it, while the box looks after the background, the script handler and the shift made
 * for the keyboard. Both init paths run Widget::init and meet in initBox, which makes the
 * implementation; until then the setters here forward nothing and the getters return fixed
 * fallbacks. A tap that ends on the box reaches openKeyboard through the touch listener added in
 * initBox. While the box runs, a scheduled callback asks the implementation to update its
 * position; onExit stops it and closes the keyboard.
 */
#include "ui/textinput/EditBox.h"

#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "math/AffineTransform.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/textinput/EditBoxImpl.h"

namespace e2d {
namespace ui {

namespace {

// Names the callback for both schedule in onEnter and unschedule in onExit; the two must use the
// same key or the callback would outlive the exit.
constexpr const char* kEditboxPositionUpdateKey = "EditBox::updatePosition";
constexpr float kEditboxPositionUpdateInterval = 0.1f;
// The colour getters return references, so their fallbacks are constants that outlive the call; a
// temporary would leave the caller with a dangling reference.
const Color4B kEditboxDefaultFontColor{255, 255, 255, 255};
const Color4B kEditboxDefaultPlaceholderColor{166, 166, 166, 255};

} // namespace

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureType textureType)
{
    return initAutoreleased(new EditBox(), [&](EditBox* made) {
        return made->initWithSizeAndBackgroundSprite(size, normalImage, textureType);
    });
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite*, Scale9Sprite*)
{
    return initAutoreleased(new EditBox(),
                            [&](EditBox* made) { return made->initWithSizeAndBackgroundSprite(size, normalSprite); });
}

EditBox::~EditBox()
{
    // Cleared first: a text control that still edits gives up the keyboard
    // as it goes, and the keyboard notifications that follow reach this box.
    EditBoxImpl* impl = _editBoxImpl;
    // The forwarding methods test this pointer, so whatever calls back during the delete below
    // finds null and is dropped instead of entering a half-destroyed implementation.
    _editBoxImpl = nullptr;
    delete impl;
    unregisterScriptEditBoxHandler();
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage, TextureType textureType)
{
    if (!Widget::init())
        return false;
    Scale9Sprite* background = textureType == TextureType::LOCAL ? Scale9Sprite::create(normalImage)
                                                                 : Scale9Sprite::createWithSpriteFrameName(normalImage);
    // A missing image does not fail the init: the null goes on to initBox, which puts an empty
    // nine-slice sprite in its place.
    if (!background)
        log("EditBox: no background image '%s'; the box has none", normalImage.c_str());
    return initBox(size, background);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite)
{
    if (!Widget::init())
        return false;
    return initBox(size, normalSprite);
}

// Builds the box in a fixed order: implementation, then background and sizes, then touch. When the
// text control cannot be made it returns false and leaves the implementation in _editBoxImpl,
// where the destructor deletes it.
bool EditBox::initBox(const Size& size, Scale9Sprite* background)
{
    // A second init would overwrite the pointer to the first implementation and add another
    // background, so it is refused.
    if (_editBoxImpl) {
        log("EditBox: already initialised");
        return false;
    }
    _editBoxImpl = createSystemEditBox(this);
    if (!_editBoxImpl->initWithSize(size)) {
        log("EditBox: the platform's text control could not be made");
        return false;
    }
    // The box does not have its new content size yet, and the shared implementation places its
    // labels by that size when the mode changes. The setContentSize call below places them again
    // with the real size.
    _editBoxImpl->setInputMode(static_cast<int>(InputMode::MULTI_LINE_TEXT));

    _backgroundSprite = background ? background : Scale9Sprite::create();
    setContentSize(size);
    setPosition(Vec2::ZERO);
    _backgroundSprite->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
    _backgroundSprite->setContentSize(size);
    addProtectedChild(_backgroundSprite);
    // Marks the background as already fitted, so adaptRenderers does nothing until the size really
    // changes.
    _lastAdaptedSize = size;

    setTouchEnabled(true);
    addTouchEventListener([this](Ref* sender, TouchEventType type) { touchDownAction(sender, type); });
    return true;
}

// Refits the background only when the content size differs from the last one used. For a box
// resized to 200 x 40 the background takes that size and is placed at (100, 20).
void EditBox::adaptRenderers()
{
    if (!_backgroundSprite || _lastAdaptedSize.equals(_contentSize))
        return;
    _lastAdaptedSize = _contentSize;
    _backgroundSprite->setContentSize(_contentSize);
    _backgroundSprite->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
}

// Acts on ENDED alone, so a touch that is cancelled or still moving does not open the keyboard.
void EditBox::touchDownAction(Ref*, TouchEventType type)
{
    if (type == TouchEventType::ENDED)
        openKeyboard();
}

void EditBox::openKeyboard()
{
    if (_editBoxImpl)
        _editBoxImpl->openKeyboard();
}

bool EditBox::isEditing() const
{
    return _editBoxImpl && _editBoxImpl->isEditing();
}

// --- node operations -----------------------------------------------------------------

void EditBox::setPosition(const Vec2& position)
{
    Widget::setPosition(position);
    if (_editBoxImpl)
        _editBoxImpl->setPosition(position);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint)
{
    Widget::setAnchorPoint(anchorPoint);
    if (_editBoxImpl)
        _editBoxImpl->setAnchorPoint(anchorPoint);
}

void EditBox::setContentSize(const Size& size)
{
    Widget::setContentSize(size);
    // The widget is resized first because the shared implementation also reads the size back from
    // the box when it fits its text label.
    if (_editBoxImpl)
        _editBoxImpl->setContentSize(size);
}

void EditBox::setVisible(bool visible)
{
    Widget::setVisible(visible);
    if (_editBoxImpl)
        _editBoxImpl->setVisible(visible);
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Widget::draw(renderer, transform, flags);
    // The flags are reduced to one question, whether the transform changed, so that the
    // implementation can leave its control alone on frames where the box did not move.
    if (_editBoxImpl)
        _editBoxImpl->draw(renderer, transform, (flags & VISIT_TRANSFORM_DIRTY) != 0);
}

void EditBox::onEnter()
{
    Widget::onEnter();
    // A script engine that runs the enter itself leaves the node not running.
    if (!isRunning())
        return;
    if (_editBoxImpl)
        _editBoxImpl->onEnter();
    schedule(
        [this](float dt) {
            if (_editBoxImpl)
                _editBoxImpl->updatePosition(dt);
        },
        kEditboxPositionUpdateInterval, kEditboxPositionUpdateKey);
}

void EditBox::onExit()
{
    Widget::onExit();
    // Counterpart of the check in onEnter: a node still running after the base call has not left
    // the scene here, so its callback and keyboard stay.
    if (isRunning())
        return;
    unschedule(kEditboxPositionUpdateKey);
    if (_editBoxImpl)
        _editBoxImpl->closeKeyboard();
}

// --- keyboard --------------------------------------------------------------------

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    // Works in world coordinates: the box's own rectangle is transformed, then lowered by the gap,
    // before it is compared with the keyboard's final rectangle.
    Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    rect = rectApplyAffineTransform(rect, getNodeToWorldAffineTransform());
    rect.origin.y -= kKeyboardGap;
    if (!rect.intersectsRect(info.end))
        return;
    // The distance from the lowered bottom edge to the keyboard's top. With the box's bottom at
    // 100 and the keyboard's top at 250, the lowered edge is 96 and the view moves by 154.
    _adjustHeight = info.end.getMaxY() - rect.getMinY();
    if (_editBoxImpl)
        _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, _adjustHeight);
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo&) {}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    // The negated distance reverses the shift stored by keyboardWillShow: 154 on showing becomes
    // -154 on hiding.
    if (_editBoxImpl)
        _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, -_adjustHeight);
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo&) {}

// --- settings --------------------------------------------------------------------

void EditBox::setText(const char* text)
{
    if (text && _editBoxImpl)
        _editBoxImpl->setText(text);
}

const char* EditBox::getText() const
{
    return _editBoxImpl ? _editBoxImpl->getText() : "";
}

void EditBox::setFont(const char* fontName, int fontSize)
{
    if (fontName && _editBoxImpl)
        _editBoxImpl->setFont(fontName, fontSize);
}

// Changes the name and keeps the current size; a null name is dropped by setFont.
void EditBox::setFontName(const char* fontName)
{
    if (_editBoxImpl)
        setFont(fontName, _editBoxImpl->getFontSize());
}

void EditBox::setFontSize(int fontSize)
{
    if (_editBoxImpl)
        _editBoxImpl->setFont(_editBoxImpl->getFontName(), fontSize);
}

const char* EditBox::getFontName() const
{
    return _editBoxImpl ? _editBoxImpl->getFontName() : "";
}

int EditBox::getFontSize() const
{
    return _editBoxImpl ? _editBoxImpl->getFontSize() : -1;
}

// A three-part colour carries no alpha, so the text becomes fully opaque.
void EditBox::setFontColor(const Color3B& color)
{
    setFontColor(Color4B(color.r, color.g, color.b, 255));
}

void EditBox::setFontColor(const Color4B& color)
{
    if (_editBoxImpl)
        _editBoxImpl->setFontColor(color);
}

const Color4B& EditBox::getFontColor() const
{
    return _editBoxImpl ? _editBoxImpl->getFontColor() : kEditboxDefaultFontColor;
}

void EditBox::setPlaceholderFont(const char* fontName, int fontSize)
{
    if (fontName && _editBoxImpl)
        _editBoxImpl->setPlaceholderFont(fontName, fontSize);
}

void EditBox::setPlaceholderFontName(const char* fontName)
{
    if (_editBoxImpl)
        setPlaceholderFont(fontName, _editBoxImpl->getPlaceholderFontSize());
}

void EditBox::setPlaceholderFontSize(int fontSize)
{
    if (_editBoxImpl)
        _editBoxImpl->setPlaceholderFont(_editBoxImpl->getPlaceholderFontName(), fontSize);
}

const char* EditBox::getPlaceholderFontName() const
{
    return _editBoxImpl ? _editBoxImpl->getPlaceholderFontName() : "";
}

int EditBox::getPlaceholderFontSize() const
{
    return _editBoxImpl ? _editBoxImpl->getPlaceholderFontSize() : -1;
}

void EditBox::setPlaceholderFontColor(const Color3B& color)
{
    setPlaceholderFontColor(Color4B(color.r, color.g, color.b, 255));
}

void EditBox::setPlaceholderFontColor(const Color4B& color)
{
    if (_editBoxImpl)
        _editBoxImpl->setPlaceholderFontColor(color);
}

const Color4B& EditBox::getPlaceholderFontColor() const
{
    return _editBoxImpl ? _editBoxImpl->getPlaceholderFontColor() : kEditboxDefaultPlaceholderColor;
}

void EditBox::setPlaceHolder(const char* text)
{
    if (text && _editBoxImpl)
        _editBoxImpl->setPlaceHolder(text);
}

const char* EditBox::getPlaceHolder() const
{
    return _editBoxImpl ? _editBoxImpl->getPlaceHolder() : "";
}

// Modes, flags and return types cross to the implementation as plain integers, and it compares
// them with literals such as 0 for multi-line or masked. Renumbering the enums would change its
// behaviour without a compile error.
void EditBox::setInputMode(InputMode inputMode)
{
    if (_editBoxImpl)
        _editBoxImpl->setInputMode(static_cast<int>(inputMode));
}

EditBox::InputMode EditBox::getInputMode() const
{
    // The fallback 6 is ONE_LINE_TEXT, whereas a box that has been through initBox starts as
    // MULTI_LINE_TEXT.
    return static_cast<InputMode>(_editBoxImpl ? _editBoxImpl->getInputMode() : 6);
}

void EditBox::setInputFlag(InputFlag inputFlag)
{
    if (_editBoxImpl)
        _editBoxImpl->setInputFlag(static_cast<int>(inputFlag));
}

EditBox::InputFlag EditBox::getInputFlag() const
{
    // The fallback 5 is NO_CAPITALIZE.
    return static_cast<InputFlag>(_editBoxImpl ? _editBoxImpl->getInputFlag() : 5);
}

void EditBox::setReturnType(ReturnType returnType)
{
    if (_editBoxImpl)
        _editBoxImpl->setReturnType(static_cast<int>(returnType));
}

EditBox::ReturnType EditBox::getReturnType() const
{
    return static_cast<ReturnType>(_editBoxImpl ? _editBoxImpl->getReturnType() : 0);
}

void EditBox::setMaxLength(int maxLength)
{
    if (_editBoxImpl)
        _editBoxImpl->setMaxLength(maxLength);
}

int EditBox::getMaxLength()
{
    // The fallback -1 reads as no limit, like any negative length.
    return _editBoxImpl ? _editBoxImpl->getMaxLength() : -1;
}

void EditBox::setTextHorizontalAlignment(TextHAlignment alignment)
{
    if (_editBoxImpl)
        _editBoxImpl->setTextHorizontalAlignment(static_cast<int>(alignment));
}

TextHAlignment EditBox::getTextHorizontalAlignment() const
{
    return static_cast<TextHAlignment>(_editBoxImpl ? _editBoxImpl->getTextHorizontalAlignment() : 0);
}

// Gives up the old handler before storing the new one, so a replaced handler does not stay
// registered with the script engine.
void EditBox::registerScriptEditBoxHandler(int handler)
{
    unregisterScriptEditBoxHandler();
    _scriptEditBoxHandler = handler;
}

// Zero stands for no handler, which makes repeated calls harmless, including the one from the
// destructor. Without a script engine the number is simply forgotten.
void EditBox::unregisterScriptEditBoxHandler()
{
    if (_scriptEditBoxHandler == 0)
        return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->removeScriptHandler(_scriptEditBoxHandler);
    _scriptEditBoxHandler = 0;
}

} // namespace ui
} // namespace e2d
