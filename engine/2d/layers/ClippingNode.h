#pragma once
// Draws its children only where a stencil node drew. The stencil is an
// ordinary node tree drawn into one bit of the stencil buffer instead of the
// colour buffer; the children then draw with a stencil test on that bit.
// Inverted, the children show only where the stencil did not draw. With an
// alpha threshold below 1 the stencil is drawn with the alpha-test program,
// so its texels of that alpha or less do not count. Clipping nodes nest, one
// stencil bit per level (see StencilStateManager).
//
// The whole pass is gathered in one group command, so the renderer draws it
// at the group's place in the frame. A clipping node without children draws
// nothing, not even itself; one with children but no stencil draws them
// unclipped. Main thread only.

#include "2d/core/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"

#include <memory>

namespace e2d {

class StencilStateManager;

class ClippingNode : public Node {
public:
    // Autoreleased; null when init fails.
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    ~ClippingNode() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    // Also reaches the stencil.
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    bool init() override;

    virtual bool hasContent() const;
    virtual bool init(Node* stencil);

    // Retained. Replacing the stencil of a running node exits the old one
    // and enters the new one.
    void setStencil(Node* stencil);
    Node* getStencil() const { return _stencil; }

    // Going back to 1 puts the stencil's own program back on it.
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const;
    void setInverted(bool inverted);
    bool isInverted() const;

protected:
    ClippingNode();

    Node* _stencil = nullptr;
    GLProgram* _savedStencilProgram = nullptr;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;

private:
    // The children and the node itself, in the order of Node::visit.
    void visitContent(Renderer* renderer, std::uint32_t flags);
    bool offeredToScript(int action);
};

} // namespace e2d
