#pragma once
// A node with a second, protected child list for its own parts (widget
// backgrounds, labels, scroll bars). Protected children are entered, exited,
// cleaned up, tinted and drawn with the ordinary ones, but getChildren, the
// look-ups and the removeChild family do not see them.
//
// Drawing order: negative ordinary children, negative protected children,
// the node, the other protected children, the other ordinary children.
// Colour and opacity always reach the protected children, cascading or not.
// Main thread only.

#include "2d/core/Node.h"

namespace e2d {

class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    ~ProtectedNode() override;

    void setGlobalZOrder(float globalZOrder) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    // Keeps the child's own local z order and tag.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    // A copy: changing it leaves the node alone.
    virtual Vector<Node*> getProtectedChildren() const { return _protectedChildren; }
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

protected:
    ProtectedNode() = default;

    // Sorts both child lists and visits them in drawing order around the
    // node itself: children, then protected children, with a negative local
    // z; the node; protected children, then children, with the others. Each
    // list is walked with a fresh bound and each child held while it is
    // visited: drawing code may change the lists.
    void visitChildrenAndSelf(Renderer* renderer, std::uint32_t flags);

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;

private:
    // A life-cycle pass: offered to a type 2 script engine first, then the
    // node's own pass, then the same pass on each protected child, walked on
    // a copy because the passes may change the list.
    void runLifeCyclePass(int scriptAction, void (*ownPass)(ProtectedNode*), void (Node::*childPass)());
};

} // namespace e2d
