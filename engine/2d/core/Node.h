#pragma once
// Base of everything in the scene graph. A node has at most one parent (not
// retained) and an ordered list of retained children. Children sort lazily
// by a 64-bit key: local z order in the high half, arrival number in the low
// half, so equal z orders keep the order in which children arrived.
//
// Life cycle: onEnter / onEnterTransitionDidFinish / onExitTransitionDidStart
// / onExit act on the node, then on its children; the node's script event of
// each goes out after its children's, except cleanup, whose event goes first.
// The passes walk a retained copy of the child list, so callbacks may add or
// remove children safely. Work a node starts (timers, updates, actions)
// while it is not running starts paused; onEnter resumes it.
//
// The scheduler, action manager and event dispatcher are taken from
// NodeServiceSeam at construction and retained; when one is missing the calls
// that forward to it do nothing.
//
// The *Alias virtuals are second names of the operation beside them (nothing
// in the engine calls them): each keeps a slot of its own so that every node
// class has the virtual-table layout the rest of the system is built
// against. Override the operation itself, not its alias.
//
// Transforms: position, anchor, rotations (with the x/y rotation-skew
// mixing), scale, skew and an optional additional matrix make the local
// transform T·R'·S·K·A, cached behind dirty flags. visit() brings the
// model-view matrix up to date and queues drawing in z order. Angles are
// degrees. Main thread only.

#include "base/Ref.h"
#include "base/Timer.h"
#include "base/Vector.h"
#include "math/AffineTransform.h"
#include "math/Color3B.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace e2d {

class Action;
class ActionManager;
class Camera;
class Component;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class NodeComponents;
class Renderer;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Visit flags passed from parent to child.
    enum : std::uint32_t {
        VISIT_TRANSFORM_DIRTY = 1u << 0,
        VISIT_CONTENT_SIZE_DIRTY = 1u << 1,
    };

    // Longest enumerateChildren pattern, and longest child name it will
    // match against: the regular-expression engine recurses per character.
    static constexpr std::size_t kMaxEnumeratePatternLength = 256;
    static constexpr std::size_t kMaxEnumerateNameLength = 256;

    // Autoreleased; null when init fails.
    static Node* create();
    // Nodes between onEnter and onExit, process-wide.
    static int getAttachedNodeCount();

    ~Node() override;

    // "<Node | Tag = %d" (no closing bracket).
    virtual std::string getDescription() const;

    // --- z order -----------------------------------------------------------
    virtual void setLocalZOrder(int localZOrder);
    // Second name of setLocalZOrder, kept for the shared virtual-table layout.
    virtual void setLocalZOrderAlias(int localZOrder) { setLocalZOrder(localZOrder); }
    // Writes the z order into the sort key only (no re-ordering of the parent).
    virtual void _setLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    // Second name of getLocalZOrder, kept for the shared virtual-table layout.
    virtual int getLocalZOrderAlias() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // --- scale, position, skew, anchor, size ---------------------------
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    virtual void setPosition(const Vec2& position);
    virtual void setPositionNormalized(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position) { setPositionNormalized(position); }
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getPositionNormalized() const { return _normalizedPosition; }
    virtual const Vec2& getNormalizedPosition() const { return getPositionNormalized(); }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    virtual void setPositionZ(float positionZ);
    // Second name of setPositionZ, kept for the shared virtual-table layout.
    virtual void setPositionZAlias(float positionZ) { setPositionZ(positionZ); }
    virtual float getPositionZ() const { return _positionZ; }
    // Second name of getPositionZ, kept for the shared virtual-table layout.
    virtual float getPositionZAlias() const { return getPositionZ(); }

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // --- rotation ----------------------------------------------------------
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    virtual void setRotationSkewX(float rotationX);
    // Second name of setRotationSkewX, kept for the shared virtual-table layout.
    virtual void setRotationSkewXAlias(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    // Second name of getRotationSkewX, kept for the shared virtual-table layout.
    virtual float getRotationSkewXAlias() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    // Second name of setRotationSkewY, kept for the shared virtual-table layout.
    virtual void setRotationSkewYAlias(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    // Second name of getRotationSkewY, kept for the shared virtual-table layout.
    virtual float getRotationSkewYAlias() const { return getRotationSkewY(); }

    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    // Second name of setIgnoreAnchorPointForPosition, kept for the shared virtual-table layout.
    virtual void setIgnoreAnchorPointForPositionAlias(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // --- children ----------------------------------------------------------
    // Keeps the child's own local z order, tag and name.
    virtual void addChild(Node* child);
    // Keeps the child's tag and name.
    virtual void addChild(Node* child, int localZOrder);
    // Sets the tag; the name stays.
    virtual void addChild(Node* child, int localZOrder, int tag);
    // Sets the name; the tag stays.
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // First match in list order (the list may be unsorted between frames).
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls callback for every descendant whose name path matches, until it
    // returns true. "//" at the start searches at every depth; "/.." at the
    // end matches one level below alphanumerically named children; each
    // "/"-separated component is a regular expression that must match a
    // whole name. Patterns that are too long or do not compile are refused
    // with a log line; names too long to match safely never match.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual std::size_t getChildrenCount() const { return _children.size(); }
    // Stores the pointer (not retained) and dirties the transform.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // A node that is not a child is ignored.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Gives the child a new arrival number, so it goes after the other
    // children of its z order, even when the z order is unchanged.
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts by the 64-bit key when the order is dirty.
    virtual void sortAllChildren();

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    // Retained.
    virtual void setUserObject(Ref* userObject);

    virtual void setGLProgram(GLProgram* glProgram);
    virtual void setGLProgramState(GLProgramState* glProgramState);
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    GLProgram* getGLProgram() const;

    // --- life cycle --------------------------------------------------------
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops actions, timers and listeners of the node and its subtree.
    virtual void cleanup();

    // --- traversal ---------------------------------------------------------
    // Queues render commands; empty here.
    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags);
    virtual void draw();
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    virtual void visit();

    // The root of this node's tree when that root is a scene; null for a
    // detached node and for a scene itself.
    virtual Scene* getScene() const;
    virtual Rect getBoundingBox() const;
    // Second name of getBoundingBox, kept for the shared virtual-table layout.
    virtual Rect getBoundingBoxAlias() const { return getBoundingBox(); }

    // --- services ----------------------------------------------------------
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    virtual Action* runAction(Action* action);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }
    // Resume / pause the node's timers, actions and listeners.
    virtual void resume();
    virtual void pause();
    // The per-frame update: the script update handler, then the components.
    virtual void update(float dt);
    // Calls updateTransform on the children (batched sprites override it).
    virtual void updateTransform();

    // --- transforms --------------------------------------------------------
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Chain of local transforms up to (not including) ancestor, or to the
    // root when ancestor is null or not an ancestor.
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    // Replaces the local transform until the next property change.
    virtual void setNodeToParentTransform(const Mat4& transform);
    // Second name of getNodeToParentAffineTransform, kept for the shared virtual-table layout.
    virtual AffineTransform getNodeToParentTransformAlias() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    // Second name of getParentToNodeAffineTransform, kept for the shared virtual-table layout.
    virtual AffineTransform getParentToNodeTransformAlias() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    // Second name of getNodeToWorldAffineTransform, kept for the shared virtual-table layout.
    virtual AffineTransform getNodeToWorldTransformAlias() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    // Second name of getWorldToNodeAffineTransform, kept for the shared virtual-table layout.
    virtual AffineTransform getWorldToNodeTransformAlias() const { return getWorldToNodeAffineTransform(); }

    // --- components --------------------------------------------------------
    // Schedules the node's update (paused when not running) whether or not
    // the add succeeds; false when a component of that name is present.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    // Also unschedules the node's update when there was any component.
    virtual void removeAllComponents();
    Component* getComponent(const std::string& name) const;

    // --- colour and opacity ------------------------------------------------
    virtual std::uint8_t getOpacity() const { return _realOpacity; }
    virtual std::uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(std::uint8_t opacity);
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual void setOpacityModifyRGB(bool /*value*/) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    virtual void setCameraMask(std::uint16_t mask, bool applyChildren = true);
    std::uint16_t getCameraMask() const { return _cameraMask; }

    virtual bool init() { return true; }

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Shows the displayed colour and opacity in derived classes' vertices.
    virtual void updateColor() {}

    // --- non-virtual helpers -------------------------------------------------
    void setAdditionalTransform(const Mat4* additionalTransform);
    void setAdditionalTransform(const Mat4& additionalTransform);
    void setAdditionalTransform(const AffineTransform& additionalTransform);

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    std::int64_t getZOrderSortKey() const { return _zOrderSortKey; }
    std::uint32_t getOrderOfArrival() const { return static_cast<std::uint32_t>(_zOrderSortKey & 0xFFFFFFFF); }
    // A new arrival number from the process-wide counter.
    void updateOrderOfArrival();
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }
    bool isTransformChanged() const { return _transformUpdated; }

    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback)
    {
        _onEnterTransitionDidFinishCallback = callback;
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback)
    {
        _onExitTransitionDidStartCallback = callback;
    }

    // Scheduling; every call starts paused while the node is not running.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    // Replaces any update; the handler is given back to the script engine by
    // unscheduleUpdate and by the destructor.
    void scheduleUpdateWithPriorityLua(int handler, int priority);
    void unscheduleUpdate();
    int getScriptUpdateHandler() const { return _updateScriptHandler; }
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(SEL_SCHEDULE selector);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(SEL_SCHEDULE selector) const;
    bool isScheduled(const std::string& key) const;

    // Actions, forwarded to the action manager with this node as target.
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopActionsByFlags(unsigned int flags);
    Action* getActionByTag(int tag);
    std::size_t getNumberOfRunningActions() const;
    std::size_t getNumberOfRunningActionsByTag(int tag) const;

protected:
    Node();

    // The shared adding steps of both addChild forms; setTag chooses
    // whether the tag or the name is written.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    // True, with a log line naming operation, for a null child, the node
    // itself, a child that has a parent, or an ancestor (a cycle).
    bool refusesChild(const Node* child, const char* operation) const;
    // The exit passes, the cleanup and the unlinking of one child of list
    // (the ordinary or a subclass's own list), or of every child in it.
    void detachChild(Vector<Node*>& list, Node* child, bool cleanup);
    void detachAllChildren(Vector<Node*>& list, bool cleanup);
    // When a node this one tints may sit outside it (a child left, a
    // control took a part that has a parent of its own): a node that does
    // not cascade plainly is no longer settled (see _colorSettled).
    void markTintReachingOut();
    // The linking steps of an accepted child whose z order and tag or name
    // are written: into list, parented, entered when this node runs, tinted
    // by the cascades.
    void attachChild(Vector<Node*>& list, Node* child);
    // Whether updateDisplayedColor and updateDisplayedOpacity compute this
    // node's displayed value and give it to each child they reach, as Node's
    // do (an override that adds to them calls Node's). A class whose
    // overrides give children anything else, or leave out children that
    // Node's would reach, returns false: a child attached to it then gets
    // the whole cascade.
    virtual bool cascadesPlainly() const { return true; }
    // Tints a child just attached by this node's cascades: the whole cascade,
    // or the new child alone when the whole cascade would leave everything
    // else as it is (see _colorSettled).
    void cascadeToNewChild(Node* child);
    // What updateCascadeColor and updateCascadeOpacity pass down: the
    // parent's displayed value when it cascades, else white or 255.
    Color3B cascadedParentColor() const;
    std::uint8_t cascadedParentOpacity() const;
    // A change of colour or opacity state in this node's subtree: this node
    // and its ancestors are no longer settled.
    void markColorChanged();
    void markOpacityChanged();
    // Gives node a value as part of this node's own update: Node's to its
    // children, and the overrides' to what else they tint (protected
    // children, a label's letters, a bone's skins, a control's parts). The
    // change is this node's, so the ancestors are left to whoever began the
    // update. The tints that keep this node from being settled (see
    // _colorSettled) are decided here: a node that is not this node's child
    // (a control's part kept elsewhere) is tinted and has its own ancestors
    // marked, unless it is this node or one of its ancestors, which is left
    // out; a node whose update is under way (parts that hold each other in a
    // loop) is left out too, so no node is tinted again within its own tint.
    void cascadeColorTo(Node* node, const Color3B& color);
    void cascadeOpacityTo(Node* node, std::uint8_t opacity);
    // Whether this node is node or sits somewhere below it.
    bool sitsUnder(const Node* node) const;
    // On, every child attached to a cascading node gets the whole cascade,
    // settled or not: the reference the tests hold the shortcut to. Off by
    // default.
    static void setAttachCascadesWholeForTesting(bool whole);
    // Orders list by z order, then order of arrival.
    static void sortByZOrder(Vector<Node*>& list);
    // Runs pass on each child of list, walked on a copy: the pass may change
    // the list.
    static void passToChildren(const Vector<Node*>& list, void (Node::*pass)());
    // Calls a copy of hook when it is set: the hook may replace itself.
    static void callHook(const std::function<void()>& hook);
    // The parent's flags combined with this node's changes; also brings the
    // model-view matrix up to date.
    std::uint32_t processParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags);
    // Whether the visiting camera (if any) draws this node.
    bool isVisitableByVisitingCamera() const;
    void updateRotationQuat();
    void updateRotation3D();
    template <bool kOwnTransform> bool updateModelView(const Mat4& parentTransform, std::uint32_t& flags);
    const Mat4& ownNodeToParentTransform() const;
    void markTransformDirty() { _transformDirty = _inverseDirty = _transformUpdated = true; }
    // Script type 2 engines may take a life-cycle event over: true ends the
    // operation.
    bool offerToScriptExtended(int action);
    void sendToLua(int action);

    // Ordered by use rather than by meaning: the traversal reads and writes
    // the first few cache lines of every node every frame, so what it touches
    // comes first and the rest follows.
    //
    // A sprite's mark that its quad's place changed since its batch last
    // rewrote it; kept in the node's first cache line (it fills the base
    // class's tail padding), which moving a node reads anyway.
    bool _recursiveDirty = false;
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    Quaternion _rotationQuat;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _normalizedPosition;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    bool _contentSizeDirty = true;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    mutable bool _additionalTransformDirty = false;
    bool _transformUpdated = true;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    std::uint16_t _cameraMask = 1;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    std::int64_t _zOrderSortKey = 0;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    Vector<Node*> _children;
    Node* _parent = nullptr;
    // [0] the additional transform, [1] the local transform without it.
    mutable std::unique_ptr<Mat4[]> _additionalTransform;
    Mat4 _modelViewTransform;
    mutable Mat4 _transform;
    GLProgramState* _glProgramState = nullptr;

    // Not touched by the traversal.
    mutable Mat4 _inverse;
    int _tag = INVALID_TAG;
    std::string _name;
    std::size_t _hashOfName = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    bool _running = false;
    bool _isTransitionFinished = false;
    int _updateScriptHandler = 0;
    int _scriptType = 0;
    NodeComponents* _componentContainer = nullptr;
    std::uint8_t _displayedOpacity = 255;
    std::uint8_t _realOpacity = 255;
    Color3B _displayedColor{255, 255, 255};
    Color3B _realColor{255, 255, 255};
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    // The parent value the displayed value was last computed from, whoever
    // gave it (the parent's cascade, a protected parent, a direct call).
    Color3B _colorFromParent{255, 255, 255};
    std::uint8_t _opacityFromParent = 255;
    // Settled: updating this node again from the value kept above would
    // leave every node it reaches as it is, so a child attached to it needs
    // only its own tint (see cascadeToNewChild). The one rule: a node is
    // settled while its last update reached nothing outside its own subtree
    // and left nothing out, and nothing below has changed since. An update
    // of the node sets it; it is cleared in the node and every ancestor by
    // any change of colour or opacity state below (a value set or given, a
    // cascade switched, a child attached, a part given to a control or
    // leaving it), by a tint that reaches a node other than through its
    // parent (a control's part kept elsewhere, which its own tree may tint
    // again), and by a node left out (a part that holds its control, or one
    // whose update is under way). So a control with a part elsewhere, or a
    // part that holds it, leaves every ancestor to the whole cascade.
    bool _colorSettled = false;
    bool _opacitySettled = false;
    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

private:
    // Runs the node's update from the parent value with its tint marked
    // under way; false, without running it, when it already is.
    bool tintColorFrom(const Color3B& parentColor);
    bool tintOpacityFrom(std::uint8_t parentOpacity);
    // What updateCascadeColor and updateCascadeOpacity do, from the parent
    // value given.
    void cascadeColorWholeFrom(const Color3B& parentColor);
    void cascadeOpacityWholeFrom(std::uint8_t parentOpacity);
    // The new child tinted alone as part of this node's update; whether
    // this node is still settled after it.
    bool tintNewChildColorAlone(Node* child);
    bool tintNewChildOpacityAlone(Node* child);

    static int s_attachedNodeCount;
    // Set while the node's update runs from cascadeColorTo or
    // updateCascadeColor (and the opacity twins): a loop of parts that comes
    // back to the node is cut there.
    bool _colorTintUnderWay = false;
    bool _opacityTintUnderWay = false;

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// Whether the ray through a screen point (origin bottom left) crosses the
// plane of rect, given in the space worldToNode leads to, inside rect (edges
// included). The crossing point goes to hitPoint when given. False without
// a camera, for an empty rect and for a ray parallel to the plane.
bool screenPointHitsRect(const Vec2& point, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
                         Vec3* hitPoint);

} // namespace e2d
