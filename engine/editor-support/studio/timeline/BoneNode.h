#pragma once
// A bone of the timeline skeleton: an ordinary node whose transform the
// action timelines animate. Its children are of two kinds, kept in two
// retained lists beside the node's own child list: child bones (other
// BoneNodes, skeletons included) and skins (any other node, typically
// sprites), of which any number may be visible.
//
// A bone can draw a debug marker: a kite along its x axis, blunt end at the
// anchor point, widest at a tenth of its length, tip at the length.
//
// Bones below a SkeletonNode are registered with it (by name, in its bone
// map) through the parent bone's addChild: the skeleton then draws all
// their skins in one order across the whole skeleton and all their markers
// in one batch, so a registered bone neither draws its own skins nor its own
// marker. Main thread only.

#include "2d/core/BlendProtocol.h"
#include "2d/core/Node.h"
#include "base/Vector.h"
#include "math/Color4F.h"
#include "math/Vec3.h"
#include "renderer/CustomCommand.h"

#include <string>

namespace studio {
namespace timeline {

class SkeletonNode;

class BoneNode : public e2d::Node, public e2d::BlendProtocol {
public:
    // Autoreleased; null when allocation or init fails.
    static BoneNode* create();
    // With the marker length given (truncated to whole points).
    static BoneNode* create(int length);

    ~BoneNode() override;

    // --- bones and skins -------------------------------------------------
    virtual const e2d::Vector<BoneNode*>& getChildBones() const { return _childBones; }
    virtual e2d::Vector<BoneNode*>& getChildBones() { return _childBones; }
    // The skeleton this bone is registered with (not retained), or null.
    virtual SkeletonNode* getRootSkeletonNode() const { return _rootSkeleton; }

    virtual void addSkin(e2d::Node* skin, bool display);
    // Adds skin as a child under its own z order and name, then shows or
    // hides it; with hideOthers the skins already present are hidden first.
    virtual void addSkin(e2d::Node* skin, bool display, bool hideOthers);
    // Shows skin; with hideOthers every other skin is hidden.
    virtual void displaySkin(e2d::Node* skin, bool hideOthers);
    // Shows every skin of that name; with hideOthers every other skin is
    // hidden.
    virtual void displaySkin(const std::string& skinName, bool hideOthers);
    // The visible skins, in list order.
    virtual e2d::Vector<e2d::Node*> getVisibleSkins() const;
    virtual const e2d::Vector<e2d::Node*>& getSkins() const { return _skins; }
    virtual e2d::Vector<e2d::Node*>& getSkins() { return _skins; }

    // Given to every skin that takes a blend function, and used for the
    // marker.
    void setBlendFunc(const e2d::BlendFunc& blendFunc) override;
    const e2d::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // --- debug marker ------------------------------------------------------
    virtual void setDebugDrawEnabled(bool enabled) { _markerShown = enabled; }
    virtual bool isDebugDrawEnabled() const { return _markerShown; }
    // Whole points: 33.7 gives 33; sizes past the int range give its ends,
    // and a size that is no number is refused with a log line.
    virtual void setDebugDrawLength(float length);
    virtual float getDebugDrawLength() const { return static_cast<float>(_markerLength); }
    virtual void setDebugDrawWidth(float width);
    virtual float getDebugDrawWidth() const { return static_cast<float>(_markerWidth); }
    virtual void setDebugDrawColor(const e2d::Color4F& color);
    virtual const e2d::Color4F& getDebugDrawColor() const { return _markerColor; }

    // The union of the visible skins' bounding boxes in this bone's space;
    // with the marker on (here and on the skeleton) the marker's box counts
    // too. (0, 0, 0, 0) without a visible skin.
    virtual e2d::Rect getVisibleSkinsRect() const;

    // Every descendant bone once, depth first, later siblings before earlier
    // ones; this bone is not included.
    e2d::Vector<BoneNode*> getAllSubBones() const;
    // The skins of every bone of getAllSubBones, bone by bone.
    e2d::Vector<e2d::Node*> getAllSubSkins() const;

    // Marker corners in node space and their colours (four each).
    const e2d::Vec2* getMarkerVertices() const { return _markerVertices; }
    const e2d::Color4F* getMarkerColors() const { return _markerColors; }

    // --- Node ----------------------------------------------------------------
    using e2d::Node::addChild;
    // Registers the child as a bone or a skin, then adds it as Node does; a
    // child Node would refuse is not registered.
    void addChild(e2d::Node* child, int localZOrder, int tag) override;
    void addChild(e2d::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(e2d::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setLocalZOrder(int localZOrder) override;
    void setAnchorPoint(const e2d::Vec2& anchorPoint) override;
    void setContentSize(const e2d::Size& contentSize) override;
    void setVisible(bool visible) override;
    void sortAllChildren() override;
    void setName(const std::string& name) override;
    void draw(e2d::Renderer* renderer, const e2d::Mat4& transform, std::uint32_t flags) override;
    using e2d::Node::draw;
    void visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, std::uint32_t parentFlags) override;
    using e2d::Node::visit;
    e2d::Rect getBoundingBox() const override;
    // Skins take the bone's displayed colour and opacity while cascading is
    // on; child bones keep their own.
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const e2d::Color3B& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;
    bool init() override;
    // The marker colours take the debug colour.
    void updateColor() override;

protected:
    // Skins and child bones take other values than the bone's own.
    bool cascadesPlainly() const override { return false; }
    friend class SkeletonNode;

    BoneNode();

    // A BoneNode goes to the bone list, anything else to the skins.
    virtual void registerChild(e2d::Node* child);
    virtual void unregisterChild(e2d::Node* child);
    virtual void registerChildBone(BoneNode* bone);
    virtual void unregisterChildBone(BoneNode* bone);
    virtual void registerSkin(e2d::Node* skin);
    virtual void unregisterSkin(e2d::Node* skin);
    virtual void updateMarkerVertices();
    // False, after a log line, for a marker size that is no number.
    bool isMarkerSize(const char* setter, float value) const;
    // The marker's corners taken to view space for drawMarker (by draw,
    // under the current model-view transform).
    virtual void markerToViewSpace();
    // Run by the renderer: the marker as one triangle fan.
    virtual void drawMarker(const e2d::Mat4& transform, std::uint32_t flags);
    // Writes bone's marker (view space) into the skeleton's batch.
    virtual void appendMarkerToSkeleton(BoneNode* bone);
    // Visits bone's skins under bone's model-view transform.
    virtual void visitBoneSkins(e2d::Renderer* renderer, BoneNode* bone);

    static void setRootSkeleton(BoneNode* bone, SkeletonNode* skeleton) { bone->_rootSkeleton = skeleton; }
    // The node's transform caches are to be recomputed.
    void markMarkerDirty();
    // Whether the child is a skin of this bone that the skeleton draws.
    bool isSkinDrawnBySkeleton(e2d::Node* child) const;

    e2d::CustomCommand _customCommand;
    e2d::BlendFunc _blendFunc = e2d::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _markerShown = false;
    e2d::Color4F _markerColor{1.0f, 1.0f, 1.0f, 1.0f};
    int _markerLength = 50;
    int _markerWidth = 20;
    e2d::Vector<BoneNode*> _childBones;
    e2d::Vector<e2d::Node*> _skins;
    SkeletonNode* _rootSkeleton = nullptr;
    e2d::Vec2 _markerVertices[4];
    e2d::Color4F _markerColors[4];
    e2d::Vec3 _markerViewVertices[4];
};

} // namespace timeline
} // namespace studio
