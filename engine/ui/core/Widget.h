#pragma once
// Base of every UI control: containers, buttons, texts, images, sliders and
// the rest. A widget is a protected node (its renderers are protected
// children it owns; ordinary children are the user's) that adds:
//
// - touch handling on one one-by-one listener (made by setTouchEnabled):
//   a touch is claimed only by a visible, enabled widget whose ancestor
//   widgets are all enabled and ancestor nodes all visible, when the point
//   hits the widget and lies inside every clipping Layout above it. The
//   widget highlights while the finger stays on it, offers every phase to
//   its parent widget (interceptTouchEvent; scroll views take touches over
//   there), and reports BEGAN, MOVED, then ENDED plus a click, or CANCELED
//   when the finger left it;
// - bright / highlight / disabled states shown through three hooks that
//   subclasses fill with their textures;
// - size and position as absolute values or as fractions of the parent,
//   a custom size versus the renderer's own size (ignore size), flips
//   shown as negative node scale while the scale getters stay positive;
// - layout parameters for the parent Layout, one per kind, one kind current;
// - focus (one process-wide focused widget) and direction-key navigation;
// - clone support, a background colour layer and a free script string.
//
// Subclasses override the virtual operations below in the order declared;
// every widget class keeps that order. Main thread only; the focus state is
// process-wide and unsynchronised.

#include "2d/core/ProtectedNode.h"
#include "base/Map.h"
#include "base/events/EventKeyboard.h"
#include "math/Color3B.h"
#include "math/Vec2.h"
#include "ui/layout/LayoutParameterProtocol.h"

#include <cstdint>
#include <functional>
#include <string>

namespace e2d {

class Camera;
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class GLProgramState;
class LayerColor;
class Texture2D;
class Touch;

namespace ui {

class LayoutComponent;
class LayoutParameter;

class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection : std::int32_t {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };
    enum class PositionType : std::int32_t {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class SizeType : std::int32_t {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class TouchEventType : std::int32_t {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELED = 3,
    };
    // Where a widget image comes from: a file through the texture cache, or
    // a frame of the sprite-frame cache.
    enum class TextureType : std::int32_t {
        LOCAL = 0,
        PLIST = 1,
    };
    enum class BrightStyle : std::int32_t {
        NONE = -1,
        NORMAL = 0,
        HIGHLIGHT = 1,
    };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetEventCallback = std::function<void(Ref*, int)>;
    using ccWidgetMouseCallback = std::function<void(Ref*, Event*)>;
    using ccWidgetFocusChangedCallback = std::function<void(Widget*, Widget*)>;
    using ccWidgetNextFocusCallback = std::function<Widget*(FocusDirection)>;

    // Directional-pad navigation: listens to the keyboard and moves the
    // focus from its first focused widget on the four pad keys.
    class FocusNavigationController {
    public:
        // The first pad key code; the four are left, right, up, down.
        static constexpr int kFirstPadKeyCode = 159;

        FocusNavigationController() = default;
        ~FocusNavigationController();
        FocusNavigationController(const FocusNavigationController&) = delete;
        FocusNavigationController& operator=(const FocusNavigationController&) = delete;

        void setNavigationEnabled(bool enabled);
        bool isNavigationEnabled() const { return _enableFocusNavigation; }
        void setFirstFocusedWidget(Widget* widget) { _firstFocusedWidget = widget; }
        Widget* getFirstFocusedWidget() const { return _firstFocusedWidget; }
        void handleKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);

    private:
        void attachKeyboardListener();
        void detachKeyboardListener();

        EventListenerKeyboard* _keyboardListener = nullptr;
        Widget* _firstFocusedWidget = nullptr;
        bool _enableFocusNavigation = false;
        const int _keyboardEventPriority = 1;
    };

    // Autoreleased; null when init fails.
    static Widget* create();

    ~Widget() override;

    // --- virtual operations added to the node's, in this order --------------
    virtual void setEnabled(bool enabled);
    virtual void setBackGroundColorEnable(bool enable);
    virtual void setBackGroundColor(const Color3B& color);
    virtual void setBackGroundColorExpandSize(int width, int height);
    virtual void setBackGroundColorOpacity(std::uint8_t opacity);
    virtual const Color3B& getBackGroundColor() const;
    virtual void setTouchEnabled(bool enabled);
    virtual void addStudioEventListener(const ccWidgetEventCallback& callback);
    virtual void addMouseEventListener(const ccWidgetMouseCallback& callback);
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    virtual void setContentSizeAlias(const Size& size) { setContentSize(size); }
    virtual void setSizePercent(const Vec2& percent);
    virtual Size getLayoutSize() { return _contentSize; }
    // Whether the screen point (origin bottom left) falls inside the content
    // rectangle under the camera; the point in node space goes to hitPoint
    // when given. False without a camera.
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const;
    virtual bool handleTouchBegan(Touch* touch, Event* event);
    virtual void handleTouchMoved(Touch* touch, Event* event);
    virtual bool onMouseMoved(Event* event);
    virtual void handleTouchEnded(Touch* touch, Event* event);
    virtual void handleTouchCancelled(Touch* touch, Event* event);
    LayoutParameter* getLayoutParameter() const override;
    virtual void ignoreContentAdaptWithSize(bool ignore);
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    virtual void onContentSizeChanged();

protected:
    virtual void createRenderers() {}
    virtual void showNormalState() {}
    virtual void showPressedState() {}
    virtual void showDisabledState() {}
    virtual void fireReleaseUp();
    virtual void fireCancelUp();
    virtual void adaptRenderers() {}
    // Stretches a renderer over the widget's size (scale 1 while the size is
    // ignored or the renderer has no size of its own) and centres it.
    void fitRendererToContentSize(Node* renderer) const;
    virtual Widget* createCloneInstance();
    virtual void copyClassProperties(Widget* source);
    virtual void copyClonedChildren(Widget* source);

public:
    // --- node overrides --------------------------------------------------------
    std::string getDescription() const override { return "Widget"; }
    void setContentSize(const Size& size) override;
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScaleX() const override;
    float getScaleY() const override;
    float getScale() const override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    bool init() override;

    // --- creation and copying ------------------------------------------------------
    // A new autoreleased widget of the same class with this one's
    // properties, class properties, layout parameters and cloned children.
    Widget* clone();

    // --- touch -----------------------------------------------------------------
    bool isTouchEnabled() const { return _touchEnabled; }
    // Works on the listener only: without one it does nothing, and every new
    // listener starts swallowing.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }
    void addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventListener = callback; }
    // True when the point lies inside every clipping Layout above the widget.
    bool isClippingParentContainsPoint(const Vec2& point);
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }
    const Vec2& getMouseMovePosition() const { return _mouseMovePosition; }
    bool isHit() const { return _hit; }
    Camera* getHittingCamera() const { return _hittingCamera; }

    // --- states ----------------------------------------------------------------
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    // Stores any value; 0 and 1 run the normal and pressed hooks.
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }

    // --- size and position ---------------------------------------------------------
    // Types other than absolute and percent are refused with a log line.
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    const Vec2& getSizePercent();
    const Size& getCustomSize() const { return _customSize; }
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent();
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void setUnifySizeEnabled(bool enable) { _unifySize = enable; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    void setLayoutComponentEnabled(bool enable) { _usingLayoutComponent = enable; }
    bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }
    // Re-applies the size and position rules against the parent's size; the
    // form without argument does nothing for a widget without a parent.
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);
    // The anchor point in world space.
    Vec2 getWorldPosition() const;
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;

    // --- layout parameters -------------------------------------------------------
    // Files the parameter under its kind (replacing one of that kind) and
    // makes the kind current; null is ignored.
    void setLayoutParameter(LayoutParameter* parameter);

    // --- background colour, script and mouse state -----------------------------------
    std::uint8_t getBackGroundColorOpacity() const { return _backGroundColorOpacity; }
    void setLuaParam(const std::string& param) { _luaParam = param; }
    const std::string& getLuaParam() const { return _luaParam; }
    void setMouseMoveEnabled(bool enabled) { _mouseMoveEnabled = enabled; }
    bool isMouseMoveEnabled() const { return _mouseMoveEnabled; }

    // --- other -----------------------------------------------------------------
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }

    // --- focus ------------------------------------------------------------------
    static void enableDpadNavigation(bool enable);
    static Widget* getCurrentFocusedWidget() { return _focusedWidget; }
    bool isFocused() const { return _focused; }
    // True also makes this the focused widget (and the navigation's start).
    void setFocused(bool focus);
    void setFocusEnabled(bool enable) { _focusEnabled = enable; }
    bool isFocusEnabled() const { return _focusEnabled; }
    void requestFocus();
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);

    // Scripts and containers may replace these.
    ccWidgetFocusChangedCallback onFocusChanged;
    ccWidgetNextFocusCallback onNextFocusedWidget;

    // --- helpers for subclasses ----------------------------------------------------
    void updateContentSizeWithTextureSize(const Size& size);
    void refreshDisplayedColor();
    static GLProgramState* normalProgramStateFor(Texture2D* texture);
    static GLProgramState* grayProgramStateFor(Texture2D* texture);
    Widget* findParentWidget() const;
    static Widget* findAncestorWidget(Node* node);
    void copyWidgetProperties(Widget* source);

protected:
    Widget();

    // Bounds one focus search: a tree that keeps handing the search back and
    // forth must not exhaust the stack. Past the bound the search keeps the
    // current widget.
    class FocusSearchDepth {
    public:
        FocusSearchDepth();
        ~FocusSearchDepth();
        FocusSearchDepth(const FocusSearchDepth&) = delete;
        FocusSearchDepth& operator=(const FocusSearchDepth&) = delete;
        bool exceeded() const;
    };

    void firePushDown();
    void fireMove();
    // The layout component of this widget, made when missing.
    LayoutComponent* getOrCreateLayoutComponent();
    // The parent's content size (the parent widget's or parent node's).
    Size parentContentSize() const;
    bool isAncestorsEnabled();
    bool isAncestorsVisible() const;

    // Focus navigation and d-pad state are process-wide.
    static Widget* _focusedWidget;
    static FocusNavigationController* _focusNavigationController;

    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    bool _mouseMoveEnabled = false;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hit = false;
    Camera* _hittingCamera = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    Vec2 _mouseMovePosition;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _backGroundColorEnabled = false;
    int _backGroundColorExpandWidth = 0;
    int _backGroundColorExpandHeight = 0;
    LayerColor* _backGroundColorLayer = nullptr;
    Color3B _backGroundColor{255, 255, 255};
    std::uint8_t _backGroundColorOpacity = 255;
    Map<int, LayoutParameter*> _layoutParameterDictionary;
    int _layoutParameterType = 0;
    // The map's entry for the current kind, kept at hand for the layout
    // managers, which ask for it once per child and pass.
    LayoutParameter* _currentLayoutParameter = nullptr;
    bool _focused = false;
    bool _focusEnabled = true;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventListener;
    ccWidgetEventCallback _ccEventCallback;
    ccWidgetMouseCallback _mouseEventCallback;
    std::string _callbackType;
    std::string _callbackName;
    std::string _luaParam;
};

} // namespace ui
} // namespace e2d
