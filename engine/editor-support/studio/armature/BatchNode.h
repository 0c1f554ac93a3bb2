#pragma once
// A node that draws each run of consecutive armature children inside one
// render group; other children are visited outside the groups.

#include "2d/core/Node.h"
#include "renderer/GroupCommand.h"

#include <memory>
#include <vector>

namespace studio {

class BatchNode : public e2d::Node {
public:
    // Autoreleased; null when allocation or init fails.
    static BatchNode* create();

    ~BatchNode() override;

    bool init() override;
    using e2d::Node::addChild;
    void addChild(e2d::Node* child, int localZOrder, int tag) override;
    void addChild(e2d::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(e2d::Node* child, bool cleanup) override;
    void draw(e2d::Renderer* renderer, const e2d::Mat4& transform, std::uint32_t flags) override;
    void visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, std::uint32_t parentFlags) override;
    using e2d::Node::draw;
    using e2d::Node::visit;
    std::string getDescription() const override { return "BatchNode"; }

    // Starts a group for the next run of armatures.
    void openGroup(e2d::Renderer* renderer);
    // Groups the last draw opened.
    std::size_t getGroupCount() const { return _groupsThisFrame; }

protected:
    BatchNode() = default;
    void adopt(e2d::Node* child);

    // One command per group of a frame: a group command's queue must stay
    // put until the renderer has drawn the frame.
    std::vector<std::unique_ptr<e2d::GroupCommand>> _groupCommands;
    std::size_t _groupsThisFrame = 0;
};

} // namespace studio
