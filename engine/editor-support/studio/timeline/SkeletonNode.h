#pragma once
// The root of a skeleton of BoneNodes, itself a bone (its own skeleton).
// Every bone below it registers with it by name. Instead of the node tree's
// order, it draws the skins of all its visible bones in one sequence sorted
// by the bones' local z orders compared across the whole skeleton (ties by
// order of arrival), and all their debug markers in one batched draw. Named
// skin groups switch several bones' skins at once.
//
// The draw order is collected and sorted lazily at the next visit after a
// bone was added, removed, renamed, shown, hidden or reordered. The
// skeleton's own marker is a cross of two diamonds; its colours stay
// transparent until setDebugDrawColor. Main thread only.

#include "base/Map.h"
#include "editor-support/studio/timeline/BoneNode.h"

#include <map>
#include <string>
#include <vector>

namespace studio {
namespace timeline {

class SkeletonNode : public BoneNode {
public:
    using SkinGroup = std::map<std::string, std::string>; // bone name -> skin name

    // Autoreleased; null when allocation or init fails.
    static SkeletonNode* create();

    ~SkeletonNode() override;

    // The registered bone of that name, or null.
    BoneNode* getBoneNode(const std::string& boneName);
    const e2d::Map<std::string, BoneNode*>& getAllSubBonesMap() const { return _subBonesMap; }

    // A group name already present keeps its first map.
    void addSkinGroup(const std::string& groupName, const SkinGroup& boneSkinNameMap);
    // For each registered bone named in the map (in name order) shows that
    // skin and hides the bone's others; unknown bone names are skipped.
    void changeSkins(const SkinGroup& boneSkinNameMap);
    // The group's map; nothing for an unknown group.
    void changeSkins(const std::string& skinGroupName);

    // The eight corners of the skeleton's own marker and their colours.
    const e2d::Vec2* getSkeletonMarkerVertices() const { return _squareVertices; }
    const e2d::Color4F* getSkeletonMarkerColors() const { return _squareColors; }
    // The bones whose skins and markers are drawn, in drawing order, as of
    // the last visit or batch.
    const e2d::Vector<BoneNode*>& getDrawOrder() const { return _drawOrder; }
    // Vertices of the last marker batch.
    int getBatchVertexCount() const { return _batchVertexCount; }

    // --- BoneNode / Node ---------------------------------------------------
    bool init() override;
    void updateColor() override;
    void visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, std::uint32_t parentFlags) override;
    using BoneNode::visit;
    // The union of every bone's visible skins, in the skeleton's parent's
    // space.
    e2d::Rect getBoundingBox() const override;

protected:
    friend class BoneNode;

    SkeletonNode();

    void updateMarkerVertices() override;
    void markerToViewSpace() override;
    // Two triangle strips of four corners each.
    void drawMarker(const e2d::Mat4& transform, std::uint32_t flags) override;

    void refreshDrawOrder();
    void collectVisibleBones();
    // Run by the renderer: every bone of the draw order as one fan each,
    // from one vertex list.
    void drawMarkerBatch(const e2d::Mat4& transform);
    void setDirty()
    {
        _bonesDirty = true;
        _orderDirty = true;
    }

    e2d::Map<std::string, BoneNode*> _subBonesMap;
    e2d::Vec2 _squareVertices[8];
    e2d::Color4F _squareColors[8]{};
    e2d::Vec3 _noMVPVertices[8];
    std::map<std::string, SkinGroup> _skinGroups;
    e2d::Vector<BoneNode*> _drawOrder;
    bool _bonesDirty = true;
    bool _orderDirty = true;
    std::vector<e2d::Vec3> _batchVertices;
    std::vector<e2d::Color4F> _batchColors;
    int _batchVertexCount = 0;
    e2d::CustomCommand _batchBoneCommand;
};

} // namespace timeline
} // namespace studio
