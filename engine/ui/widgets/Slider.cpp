/*
 * Keeps one whole-number value in step with the finger, the ball and the visible part of the
 * progress image. The touch handlers turn a position into a value with percentFromPoint, pass it
 * to setPercent, which clamps it and moves the images, and then tell the listeners through
 * sendEvent. A new bar image or size only marks the bars dirty; adaptRenderers fits them later and
 * calls setPercent again. Both directions depend on _barLength, which is 0 until the first
 * fitting, so a value set before that is stored at once but takes its place on the bar only then.
 */
#include "ui/widgets/Slider.h"

#include "2d/core/Camera.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "base/events/Touch.h"
#include "ui/core/Helper.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/core/ScopedRetain.h"
#include "ui/widgets/SliceSizing.h"
#include "ui/widgets/WidgetImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace e2d {
namespace ui {

namespace {

// Built during static initialization, this ties the type name to createInstance, so a slider can
// be made from its name alone.
const ObjectFactory::TInfo s_sliderType("Slider", &Slider::createInstance);

// Whether the screen point falls on the node's content rectangle.
bool pointHitsNode(const Vec2& point, const Camera* camera, const Node* node)
{
    // The rectangle is in the node's own space, starting at its origin; the world-to-node
    // transform accounts for position, scale and rotation. Visibility plays no part, because only
    // the size and the transform are passed on.
    const Rect rect(Vec2::ZERO, node->getContentSize());
    return screenPointHitsRect(point, camera, node->getWorldToNodeTransform(), rect, nullptr);
}

} // namespace

Slider::Slider()
{
    setTouchEnabled(true);
}

Slider::~Slider()
{
    _eventCallback = nullptr;
}

Slider* Slider::create()
{
    // A failed allocation gives null here instead of throwing.
    return initAutoreleased(new (std::nothrow) Slider());
}

Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName, TextureType resType)
{
    Slider* slider = create();
    if (!slider)
        return nullptr;
    // The results of the two loads are not checked: a refused name logs a line and the slider is
    // still returned, without that image.
    slider->loadBarTexture(barTextureName, resType);
    slider->loadSlidBallTextureNormal(normalBallTextureName, resType);
    return slider;
}

Ref* Slider::createInstance()
{
    return Slider::create();
}

void Slider::createRenderers()
{
    _barRenderer = Scale9Sprite::create();
    _progressBarRenderer = Scale9Sprite::create();
    _barRenderer->setScale9Enabled(false);
    _progressBarRenderer->setScale9Enabled(false);
    // Anchored at the middle of its left edge, the progress image grows and shrinks to the right
    // only. The fitting code relies on this when it places the image at x 0 and half the height.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // Both bars share order -2, with the bar added first and the progress image after it; the ball
    // at -1 is drawn above them.
    addProtectedChild(_barRenderer, -2, -1);
    addProtectedChild(_progressBarRenderer, -2, -1);

    _slidBallNormalRenderer = Sprite::create();
    _slidBallPressedRenderer = Sprite::create();
    _slidBallDisabledRenderer = Sprite::create();
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(false);
    // The three ball images hang under one node, so setPercent moves them with a single position,
    // and colour and opacity set on that node cascade to whichever image is visible.
    _slidBallRenderer = Node::create();
    _slidBallRenderer->addChild(_slidBallNormalRenderer);
    _slidBallRenderer->addChild(_slidBallPressedRenderer);
    _slidBallRenderer->addChild(_slidBallDisabledRenderer);
    _slidBallRenderer->setCascadeColorEnabled(true);
    _slidBallRenderer->setCascadeOpacityEnabled(true);
    addProtectedChild(_slidBallRenderer, -1, -1);
}

Node* Slider::getVirtualRenderer()
{
    // The bar's image stands for the whole widget: its size, not that of the progress image or the
    // ball, is the slider's natural size.
    return _barRenderer;
}

Size Slider::getVirtualRendererSize() const
{
    // The renderer is null until createRenderers has run, so an early question about the size gets
    // zero.
    return _barRenderer ? _barRenderer->getContentSize() : Size::ZERO;
}

void Slider::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    // Only marks the work. The fitting waits for adaptRenderers, so several size changes in a row
    // cost one pass.
    _barRendererAdaptDirty = true;
    _progressBarRendererAdaptDirty = true;
}

void Slider::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreSizeUnlessSliced(*this, _scale9Enabled, _prevIgnoreSize, ignore);
}

// ---- images -------------------------------------------------------------------------

bool Slider::loadInto(Sprite* renderer, const std::string& name, TextureType texType, const char* what)
{
    if (name.empty()) {
        // An empty texture path leaves the sprite with no image and no size.
        renderer->setTexture(std::string());
        // Emptying counts as success, so the callers go on to record the empty name.
        return true;
    }
    // Checked before the renderer is touched, so a refusal leaves the old image in place.
    if (!widgetImageExists(name, texType, "Slider", what))
        return false;
    loadWidgetImage(renderer, name, texType);
    return true;
}

void Slider::loadBarTexture(const std::string& fileName, TextureType resType)
{
    // Leaving before the name and type are stored keeps getBackFile describing the image that is
    // really shown.
    if (!loadInto(_barRenderer, fileName, resType, "loadBarTexture"))
        return;
    _textureFile = fileName;
    _barTexType = resType;
    // A widget that should keep its own size but was never given one takes the size of the bar
    // image. A custom size that is already set is left alone.
    if (!_ignoreSize && _customSize.equals(Size::ZERO))
        _customSize = _barRenderer->getContentSize();
    setupBarTexture();
}

void Slider::setupBarTexture()
{
    refreshDisplayedColor();
    _barRendererAdaptDirty = true;
    _progressBarRendererAdaptDirty = true;
    updateContentSizeWithTextureSize(_barRenderer->getContentSize());
    // Size and rectangle of the whole image are remembered here because the renderer's own values
    // change later with slicing. The stretch factors, the insets and cloning all start from these
    // two.
    _barTextureSize = _barRenderer->getContentSize();
    _barTextureRect = _barRenderer->getTextureRect();
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureType resType)
{
    if (!loadInto(_progressBarRenderer, fileName, resType, "loadProgressBarTexture"))
        return;
    _progressBarTextureFile = fileName;
    _progressBarTexType = resType;
    setupProgressBarTexture();
}

void Slider::setupProgressBarTexture()
{
    refreshDisplayedColor();
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // The uncut image is recorded before setPercent trims it. Taking these values from a trimmed
    // renderer would make the image shrink further with each change of the value.
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _progressBarTextureRect = _progressBarRenderer->getTextureRect();
    _progressBarRendererAdaptDirty = true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureType texType)
{
    // Each image is loaded on its own, so one refused name does not stop the others. A pressed or
    // disabled name left at its empty default removes that image.
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

const Slider::BallLook Slider::kBallNormal{&Slider::_slidBallNormalRenderer, &Slider::_slidBallNormalTextureFile,
                                           &Slider::_ballNTexType, nullptr, "loadSlidBallTextureNormal"};
const Slider::BallLook Slider::kBallPressed{&Slider::_slidBallPressedRenderer, &Slider::_slidBallPressedTextureFile,
                                            &Slider::_ballPTexType, &Slider::_isSliderBallPressedTextureLoaded,
                                            "loadSlidBallTexturePressed"};
const Slider::BallLook Slider::kBallDisabled{&Slider::_slidBallDisabledRenderer, &Slider::_slidBallDisabledTextureFile,
                                             &Slider::_ballDTexType, &Slider::_isSliderBallDisabledTextureLoaded,
                                             "loadSlidBallTextureDisabled"};

// Serves all three ball images through the member pointers in look, so a rule changed here changes
// for each of them.
void Slider::loadBallImage(const BallLook& look, const std::string& name, TextureType texType)
{
    if (name.empty()) {
        (this->*look.renderer)->init();
    } else if (!loadInto(this->*look.renderer, name, texType, look.loadSetter)) {
        return;
    }
    // Reached only when the image was loaded or emptied; a refused name has returned above with
    // the old record intact.
    this->*look.fileName = name;
    this->*look.texType = texType;
    // The flag tells the show...State methods whether a real image exists. After an empty name it
    // is false, and they fall back to zooming or graying the normal ball.
    if (look.textureLoaded)
        this->*look.textureLoaded = !name.empty();
    refreshDisplayedColor();
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureType resType)
{
    loadBallImage(kBallNormal, normal, resType);
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureType resType)
{
    loadBallImage(kBallPressed, pressed, resType);
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureType resType)
{
    loadBallImage(kBallDisabled, disabled, resType);
}

ResourceData Slider::getBackFile() const
{
    return ResourceData(static_cast<int>(_barTexType), _textureFile, "");
}

ResourceData Slider::getProgressBarFile() const
{
    return ResourceData(static_cast<int>(_progressBarTexType), _progressBarTextureFile, "");
}

ResourceData Slider::getBallNormalFile() const
{
    return ResourceData(static_cast<int>(_ballNTexType), _slidBallNormalTextureFile, "");
}

ResourceData Slider::getBallPressedFile() const
{
    return ResourceData(static_cast<int>(_ballPTexType), _slidBallPressedTextureFile, "");
}

ResourceData Slider::getBallDisabledFile() const
{
    return ResourceData(static_cast<int>(_ballDTexType), _slidBallDisabledTextureFile, "");
}

// ---- value ----------------------------------------------------------------------------

void Slider::setPercent(int percent)
{
    // With a maximum of 100, 130 becomes 100 and -5 becomes 0. The maximum itself is not negative,
    // since setMaxPercent refuses that, so the two limits cannot cross.
    _percent = std::max(0, std::min(percent, _maxPercent));
    // A maximum of 0 has no positions between the ends: keep to the start.
    const float ratio = _maxPercent > 0 ? static_cast<float>(_percent) / static_cast<float>(_maxPercent) : 0.0f;
    // For example, 30 of 100 on a bar 200 long gives ratio 0.3 and distance 60, where the ball's
    // node is placed.
    const float distance = _barLength * ratio;
    _slidBallRenderer->setPosition(distance, _contentSize.height / 2.0f);
    if (_scale9Enabled) {
        // A sliced image is resized to the distance, so its end caps keep their shape instead of
        // being cut off.
        _progressBarRenderer->setPreferredSize(Size(distance, _contentSize.height));
    } else {
        // An unsliced image is cut, not squeezed: only the width of its rectangle changes. At
        // ratio 0.3 a texture 150 wide shows its first 45 units; the scale of 200 / 150 set during
        // fitting turns them into 60, level with the ball.
        Rect rect = _progressBarRenderer->getTextureRect();
        rect.size.width = _progressBarTextureSize.width * ratio;
        _progressBarRenderer->setTextureRect(rect, _progressBarRenderer->isTextureRectRotated(), rect.size);
    }
}

void Slider::setMaxPercent(int percent)
{
    if (percent < 0) {
        log("Slider::setMaxPercent refused: %d is negative", percent);
        return;
    }
    // The current value and the images stay as they are until setPercent runs again. 0 is accepted
    // and handled there.
    _maxPercent = percent;
}

int Slider::percentFromPoint(const Vec2& point) const
{
    Vec3 local;
    // Called on the base class for the local point alone; the result is ignored, so a finger
    // dragged off the slider still moves the value. The override would test the ball and the bar
    // instead.
    Widget::hitTest(point, _hittingCamera, &local);
    // A length of 0, as before the first fitting, would divide by zero, and a NaN would pass
    // through the clamp below into an undefined conversion.
    if (_barLength <= 0.0f || !std::isfinite(local.x))
        return 0;
    // With a bar 200 long and a maximum of 50, x 75 gives 18.75 and so 18. x -30 gives -7.5 and so
    // -7, which setPercent then raises to 0; limiting to the slider's range is left to it.
    const double value = static_cast<double>(local.x) / _barLength * _maxPercent;
    // Truncated toward zero; kept inside int before the conversion.
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// ---- touch ------------------------------------------------------------------------------

bool Slider::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const
{
    // The base call only fills in the caller's local point. Whether the touch counts is decided
    // below by the ball and the bar.
    if (hitPoint)
        Widget::hitTest(point, camera, hitPoint);
    // The normal ball is tested even while the pressed or disabled image is shown in its place, so
    // the touch area follows the normal image.
    return pointHitsNode(point, camera, _slidBallNormalRenderer) || pointHitsNode(point, camera, _barRenderer);
}

bool Slider::handleTouchBegan(Touch* touch, Event* event)
{
    // A listener may release the slider while it is being told of the touch; the extra reference
    // keeps the members valid until this method returns.
    ScopedRetain keep(this);
    // The base class goes first because _hit and the begin position are read right after it.
    const bool pass = Widget::handleTouchBegan(touch, event);
    if (_hit) {
        setPercent(percentFromPoint(_touchBeganPosition));
        // The jump to the finger is announced by BALL_DOWN alone, without PERCENT_CHANGED. The
        // value is already set, so a listener can read it with getPercent.
        sendEvent(EventType::BALL_DOWN);
    }
    return pass;
}

// The base handler is not called, which is why no MOVED goes out. PERCENT_CHANGED is sent for each
// move, even when truncation leaves the value the same.
void Slider::handleTouchMoved(Touch* touch, Event*)
{
    if (!touch)
        return;
    ScopedRetain keep(this);
    _touchMovePosition = touch->getLocation();
    setPercent(percentFromPoint(_touchMovePosition));
    sendEvent(EventType::PERCENT_CHANGED);
}

void Slider::handleTouchEnded(Touch* touch, Event* event)
{
    ScopedRetain keep(this);
    Widget::handleTouchEnded(touch, event);
    // No value is worked out from the release point here: this event repeats the value of the last
    // move, and BALL_UP must come after it.
    sendEvent(EventType::PERCENT_CHANGED);
    sendEvent(EventType::BALL_UP);
}

void Slider::handleTouchCancelled(Touch* touch, Event* event)
{
    ScopedRetain keep(this);
    Widget::handleTouchCancelled(touch, event);
    // The value reached so far is kept; this method does not return to the one from before the
    // touch.
    sendEvent(EventType::BALL_CANCEL);
}

void Slider::sendEvent(EventType type)
{
    // Needed here as well: the first callback may drop the last outside reference, and the second
    // callback is read from this object afterwards.
    ScopedRetain keep(this);
    // Copies: a callback may replace itself.
    if (ccSliderCallback callback = _eventCallback)
        callback(this, type);
    // The editor's callback hears every kind as 0.
    if (ccWidgetEventCallback callback = _ccEventCallback)
        callback(this, static_cast<int>(EventType::PERCENT_CHANGED));
}

// ---- looks ---------------------------------------------------------------------------------

void Slider::showNormalState()
{
    _slidBallNormalRenderer->setVisible(true);
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(false);
    // Undoes what the other two states may have left on the normal ball: the gray program from the
    // disabled state and the zoom from the pressed one.
    _slidBallNormalRenderer->setGLProgramState(normalProgramStateFor(_slidBallNormalRenderer->getTexture()));
    _slidBallNormalRenderer->setScale(1.0f);
}

void Slider::showPressedState()
{
    _slidBallNormalRenderer->setGLProgramState(normalProgramStateFor(_slidBallNormalRenderer->getTexture()));
    if (_isSliderBallPressedTextureLoaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallPressedRenderer->setVisible(true);
        _slidBallDisabledRenderer->setVisible(false);
    } else {
        // Without a pressed image the normal ball is enlarged instead, by default to 1 + 0.1 = 1.1
        // times its size.
        _slidBallNormalRenderer->setScale(1.0f + _zoomScale);
    }
}

void Slider::showDisabledState()
{
    if (_isSliderBallDisabledTextureLoaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallDisabledRenderer->setVisible(true);
    } else {
        // Without a disabled image the normal ball stays in view and is drawn gray.
        // showNormalState and showPressedState put the normal program back.
        _slidBallNormalRenderer->setGLProgramState(grayProgramStateFor(_slidBallNormalRenderer->getTexture()));
        _slidBallNormalRenderer->setVisible(true);
    }
    _slidBallNormalRenderer->setScale(1.0f);
    _slidBallPressedRenderer->setVisible(false);
}

void Slider::setZoomScale(float scale)
{
    if (!std::isfinite(scale)) {
        log("Slider::setZoomScale refused: scale is not finite");
        return;
    }
    // Read the next time showPressedState runs; a ball that is already enlarged keeps its scale
    // until then.
    _zoomScale = scale;
}

// ---- size, scale-9 and insets ------------------------------------------------------------------

void Slider::adaptRenderers()
{
    // The bar must be fitted first: it sets _barLength, which the setPercent call in the progress
    // image's fitting uses.
    if (_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        _barRendererAdaptDirty = false;
    }
    if (_progressBarRendererAdaptDirty) {
        progressBarRendererScaleChangedWithSize();
        _progressBarRendererAdaptDirty = false;
    }
}

void Slider::barRendererScaleChangedWithSize()
{
    // The track is as long as the widget is wide, whatever the image's own width. This is the
    // length that positions and values are converted with.
    _barLength = _contentSize.width;
    if (_unifySize) {
        _barRenderer->setPreferredSize(_contentSize);
    } else if (_ignoreSize) {
        // When the size is ignored the widget takes the size of the bar image, so the image needs
        // no stretching.
        _barRenderer->setScale(1.0f);
    } else if (_scale9Enabled) {
        _barRenderer->setPreferredSize(_contentSize);
        _barRenderer->setScale(1.0f);
    } else if (_barTextureSize.width <= 0.0f || _barTextureSize.height <= 0.0f) {
        // Guards the divisions below when there is no image.
        _barRenderer->setScale(1.0f);
    } else {
        // A 100 x 10 image in a 300 x 20 widget gets the scales 3 and 2.
        _barRenderer->setScaleX(_contentSize.width / _barTextureSize.width);
        _barRenderer->setScaleY(_contentSize.height / _barTextureSize.height);
    }
    _barRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    // The ball's place depends on the length just set, so the unchanged value is applied again.
    setPercent(_percent);
}

void Slider::progressBarRendererScaleChangedWithSize()
{
    const Size textureSize = _progressBarTextureSize;
    const bool emptyTexture = textureSize.width <= 0.0f || textureSize.height <= 0.0f;
    if (_unifySize) {
        _progressBarRenderer->setPreferredSize(_contentSize);
    } else if (_ignoreSize) {
        // Ignoring the size ties the widget to the bar image, not to this one. A progress image of
        // another size must still be stretched: 150 wide over a bar 200 wide needs a scale of 4/3.
        if (!_scale9Enabled) {
            if (emptyTexture) {
                _progressBarRenderer->setScale(1.0f);
            } else {
                _progressBarRenderer->setScaleX(_contentSize.width / textureSize.width);
                _progressBarRenderer->setScaleY(_contentSize.height / textureSize.height);
            }
        }
    } else if (_scale9Enabled) {
        // Sets the full size first; the setPercent call at the end narrows it to the current
        // value.
        _progressBarRenderer->setPreferredSize(_contentSize);
        _progressBarRenderer->setScale(1.0f);
    } else if (emptyTexture) {
        _progressBarRenderer->setScale(1.0f);
        return;
    } else {
        _progressBarRenderer->setScaleX(_contentSize.width / textureSize.width);
        _progressBarRenderer->setScaleY(_contentSize.height / textureSize.height);
    }
    _progressBarRenderer->setPosition(0.0f, _contentSize.height / 2.0f);
    setPercent(_percent);
}

void Slider::setScale9Enabled(bool able)
{
    if (_scale9Enabled == able)
        return;
    // Set before followSizeWhileSliced, which calls ignoreContentAdaptWithSize and so reads this
    // flag. Were it still true while slicing is turned off, restoring an earlier wish to ignore
    // the size would be refused.
    _scale9Enabled = able;
    _barRenderer->setScale9Enabled(able);
    _progressBarRenderer->setScale9Enabled(able);
    followSizeWhileSliced(*this, able, _prevIgnoreSize);
    // The inset setters pass their values to the renderers only while slicing is on, so insets
    // stored earlier have to be sent again now.
    setCapInsetsBarRenderer(_capInsetsBarRenderer);
    setCapInsetProgressBarRenderer(_capInsetsProgressBarRenderer);
    // The two modes size the bars differently, one by scale and one by preferred size, so both
    // must be fitted anew.
    _barRendererAdaptDirty = true;
    _progressBarRendererAdaptDirty = true;
}

void Slider::setCapInsets(const Rect& capInsets)
{
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRenderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets)
{
    if (!isFiniteRect(capInsets)) {
        log("Slider::setCapInsetsBarRenderer refused: insets are not finite");
        return;
    }
    // Stored even while slicing is off; setScale9Enabled applies the insets once it is turned on.
    _capInsetsBarRenderer = Helper::restrictCapInsetRect(capInsets, _barRenderer->getContentSize());
    if (!_scale9Enabled)
        return;
    // Puts the whole image back before slicing it, because the insets are meant for the full
    // image.
    _barRenderer->setTextureRect(_barTextureRect, _barRenderer->isTextureRectRotated(), _barTextureSize);
    _barRenderer->setCapInsets(_capInsetsBarRenderer);
}

void Slider::setCapInsetProgressBarRenderer(const Rect& capInsets)
{
    if (!isFiniteRect(capInsets)) {
        log("Slider::setCapInsetProgressBarRenderer refused: insets are not finite");
        return;
    }
    _capInsetsProgressBarRenderer = Helper::restrictCapInsetRect(capInsets, _progressBarRenderer->getContentSize());
    if (!_scale9Enabled)
        return;
    // setPercent may have cut this rectangle down to the value while slicing was off. Slicing what
    // was left would put the caps in the wrong place.
    _progressBarRenderer->setTextureRect(_progressBarTextureRect, _progressBarRenderer->isTextureRectRotated(),
                                         _progressBarTextureSize);
    _progressBarRenderer->setCapInsets(_capInsetsProgressBarRenderer);
}

// ---- cloning -------------------------------------------------------------------------------

Widget* Slider::createCloneInstance()
{
    return Slider::create();
}

void Slider::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<Slider*>(source);
    if (!model)
        return;
    // Comes first because the inset and fitting code behaves differently with slicing on, and the
    // images copied below should meet the final mode.
    copySlicing(*this, _prevIgnoreSize, model->_prevIgnoreSize, model->_scale9Enabled);

    // The model's renderers show only part of their images (the progress
    // is cut to the value, a scale-9 bar has the widget's size): start the
    // copies from the whole images.
    model->_barRenderer->copyTo(_barRenderer);
    _barRenderer->setTextureRect(model->_barTextureRect, _barRenderer->isTextureRectRotated(), model->_barTextureSize);
    setupBarTexture();
    model->_progressBarRenderer->copyTo(_progressBarRenderer);
    _progressBarRenderer->setTextureRect(model->_progressBarTextureRect, _progressBarRenderer->isTextureRectRotated(),
                                         model->_progressBarTextureSize);
    setupProgressBarTexture();

    _slidBallNormalRenderer->setSpriteFrame(model->_slidBallNormalRenderer->getSpriteFrame());
    refreshDisplayedColor();
    _slidBallPressedRenderer->setSpriteFrame(model->_slidBallPressedRenderer->getSpriteFrame());
    refreshDisplayedColor();
    _slidBallDisabledRenderer->setSpriteFrame(model->_slidBallDisabledRenderer->getSpriteFrame());
    refreshDisplayedColor();

    // Limited by this slider's own maximum before the model's is taken.
    setPercent(model->_percent);
    _maxPercent = model->_maxPercent;
    // The frames above were set straight on the sprites, past loadBallImage, so its flags have to
    // be carried over by hand. Without them the copy would zoom or gray the normal ball despite
    // having the images.
    _isSliderBallPressedTextureLoaded = model->_isSliderBallPressedTextureLoaded;
    _isSliderBallDisabledTextureLoaded = model->_isSliderBallDisabledTextureLoaded;
    // The copy reports to the same listeners but passes itself as the sender, so a listener can
    // tell the two apart.
    _eventCallback = model->_eventCallback;
    _ccEventCallback = model->_ccEventCallback;
}

} // namespace ui
} // namespace e2d
