#pragma once
// The UI container. A Layout adds to a widget:
// - an arrangement of its children by layout type: ABSOLUTE (children keep
//   their positions), VERTICAL and HORIZONTAL (stacked by the linear
//   managers) or RELATIVE (placed by alignment); the arrangement runs
//   lazily at the next visit after a change (children added or removed,
//   type or size changed, requestDoLayout);
// - clipping of everything it draws to its content rectangle, by the
//   stencil buffer (any transform; nests through one stencil bit per level)
//   or by the scissor test (axis-aligned; nested scissor Layouts clip to the
//   intersection with their clipping ancestors). Touches outside a clipping
//   Layout never reach the widgets inside it;
// - a background: a solid colour or a two-colour gradient, and an image,
//   plain or nine-slice;
// - focus navigation among its children for direction keys: linear
//   Layouts step through their children in order (optionally wrapping),
//   and focus entering a Layout lands on the child nearest to (or farthest
//   from) the widget that had it.
//
// Children added as widgets get the default layout parameter of the
// current type. Main thread only; the clipping commands run later on the
// same thread inside Renderer::render.

#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "ui/core/ResourceData.h"
#include "ui/core/Widget.h"
#include "ui/layout/LayoutProtocol.h"

#include <functional>
#include <memory>

namespace e2d {

class DrawNode;
class LayerColor;
class LayerGradient;
class StencilStateManager;

namespace ui {

class Scale9Sprite;

class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type : std::int32_t {
        ABSOLUTE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        RELATIVE = 3,
    };
    enum class ClippingType : std::int32_t {
        STENCIL = 0,
        SCISSOR = 1,
    };
    enum class BackGroundColorType : std::int32_t {
        NONE = 0,
        SOLID = 1,
        GRADIENT = 2,
    };

    // Autoreleased; null when init fails.
    static Layout* create();
    // The object-factory creator registered under "Layout".
    static Ref* createInstance();

    ~Layout() override;

    // --- node and widget overrides -------------------------------------------------
    std::string getDescription() const override { return "Layout"; }
    void setGlobalZOrder(float globalZOrder) override;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    bool init() override;
    void setBackGroundColor(const Color3B& color) override;
    void setBackGroundColorOpacity(std::uint8_t opacity) override;
    const Color3B& getBackGroundColor() const override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    void onContentSizeChanged() override;

    // --- operations added by the Layout, in this order -----------------------------
    virtual void setBackGroundImageOpacity(std::uint8_t opacity);
    // Unchanged values do nothing.
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    // Unknown types are refused with a log line.
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    // requestDoLayout, then doLayout.
    virtual void forceDoLayout();
    virtual void requestDoLayout() { _doLayoutDirty = true; }
    // Arranges the children when a change asked for it.
    void doLayout() override;
    LayoutManager* makeLayoutManager() override;
    Size getLayoutAreaSize() const override { return _contentSize; }
    const Vector<Node*>& getLayoutChildren() const override { return _children; }

    // --- background ----------------------------------------------------------------
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    // An empty name does nothing; the same name loads again.
    void setBackGroundImage(const std::string& fileName, TextureType texType = TextureType::LOCAL);
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void removeBackGroundImage();
    // Unknown types are refused with a log line.
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _startColor; }
    const Color3B& getBackGroundEndColor() const { return _endColor; }
    std::uint8_t getBackGroundColorOpacity() const { return _backGroundColorOpacityOfLayout; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    std::uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    ResourceData getRenderFile() const;
    Scale9Sprite* getBackGroundImageRenderer() const { return _backGroundImage; }

    // --- clipping --------------------------------------------------------------------
    // Unknown types are refused with a log line.
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The scissor rectangle in world points: the content rectangle cut to
    // the clipping ancestors' rectangles; never negative.
    const Rect& getClippingRect();

    // --- focus ---------------------------------------------------------------------
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }

    bool isLayoutDirty() const { return _doLayoutDirty; }
    void setTouchIntercepting(bool intercepting) { _isInterceptTouch = intercepting; }
    bool isTouchIntercepting() const { return _isInterceptTouch; }

    // Picks the child index focus goes to when it enters the Layout.
    std::function<int(FocusDirection, Widget*)> focusIndexSelector;

protected:
    Layout();

    friend class LayoutComponent;
    // After this layout's own layout component placed and sized it: the
    // layout components of its children refresh (Helper::doLayout).
    virtual void refreshChildLayoutComponents();

    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* model) override;

    // --- children and background helpers ------------------------------------------
    void attachDefaultLayoutParameter(Node* child);
    void createBackGroundImageRenderer();
    void applyBackGroundImageSize();

    // --- clipping --------------------------------------------------------------------
    void visitStencilClipped(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    void visitScissorClipped(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    void resizeClippingStencil();
    void beginScissorClipping();
    void endScissorClipping();
    const Rect& computeClippingRect();
    Layout* findClippingParent() const;

    // --- focus search ------------------------------------------------------------------
    Widget* handFocusToChild(FocusDirection direction, Widget* current);
    void pickFocusSearch(FocusDirection direction, Widget* baseWidget);
    int indexOfNearestChild(FocusDirection direction, Widget* baseWidget);
    int indexOfFarthestChild(FocusDirection direction, Widget* baseWidget);
    float nearestChildDistance(Widget* baseWidget);
    float farthestChildDistance(Widget* baseWidget);
    // The two above and their distances in one: the farthest or the nearest.
    int indexOfExtremeChild(FocusDirection direction, Widget* baseWidget, bool farthest);
    float extremeChildDistance(Widget* baseWidget, bool farthest);
    static Vec2 worldCenterOf(Widget* widget);
    static Size accumulatedLayoutSize(Layout* layout);
    int indexOfFirstFocusableChild();
    Widget* widgetFromIndex(int index);
    Widget* firstNonLayoutDescendant();
    // The focus moved from current to the child before (forward false) or
    // after it, passing children that take no focus and looping round when
    // the layout loops its focus.
    Widget* neighbourWidgetInLayout(FocusDirection direction, Widget* current, bool forward);
    // Past the first or last child: the Widget search up and out of this
    // Layout, or null when the focus stays where it is.
    Widget* leaveOverEdge(FocusDirection direction, Widget* edgeWidget, Layout* loopBase);
    bool isAtLayoutEdge(Widget* widget, FocusDirection direction) const;
    bool ancestorAllowsLoopFocus(Widget* widget, FocusDirection direction) const;
    static bool focusEnabledWidget(Node* node);

    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureType _bgImageTexType = TextureType::LOCAL;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor{255, 255, 255};
    std::uint8_t _backGroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;
    LayerGradient* _gradientRender = nullptr;
    Color3B _cColor{255, 255, 255};
    Color3B _startColor{255, 255, 255};
    Color3B _endColor{255, 255, 255};
    Vec2 _alongVector{0.0f, -1.0f};
    std::uint8_t _backGroundColorOpacityOfLayout = 255;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr;
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;
    bool _clippingRectDirty = true;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
    bool _doLayoutDirty = true;
    bool _isInterceptTouch = false;
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _isFocusPassing = false;
};

} // namespace ui
} // namespace e2d
