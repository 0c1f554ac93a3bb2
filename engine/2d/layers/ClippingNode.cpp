/*
 * Runs the stencil pass and the clipped content pass for a node, and keeps a separate stencil node
 * in step with it. The stencil is held by a reference rather than as a child, so entering, leaving
 * and the camera mask are forwarded to it by hand. visit hands two callbacks to
 * queueStencilClipped, one drawing the stencil and one the content, while StencilStateManager
 * holds the threshold and the inversion between frames.
 */
#include "2d/layers/ClippingNode.h"

#include "2d/core/ChildVisit.h"
#include "2d/core/ModelViewStack.h"
#include "base/RefMaking.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/StencilClipping.h"
#include "renderer/StencilStateManager.h"

#include <new>

namespace e2d {

namespace {

// Sets the program on the node and then on its whole subtree, because the alpha test has to apply
// to whatever any descendant draws.
void clippingSetProgram(Node* node, GLProgram* program)
{
    node->setGLProgram(program);
    for (Node* child : node->getChildren())
        clippingSetProgram(child, program);
}

} // namespace

ClippingNode::ClippingNode() : _stencilStateManager(std::make_unique<StencilStateManager>()) {}

ClippingNode::~ClippingNode()
{
    if (_stencil) {
        _stencil->stopAllActions();
        _stencil->release();
        _stencil = nullptr;
    }
}

ClippingNode* ClippingNode::create()
{
    return initAutoreleased(new (std::nothrow) ClippingNode());
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    return initAutoreleased(new (std::nothrow) ClippingNode(), [&](ClippingNode* made) { return made->init(stencil); });
}

bool ClippingNode::init()
{
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil)
{
    setStencil(stencil);
    return true;
}

bool ClippingNode::hasContent() const
{
    return !_children.empty();
}

void ClippingNode::setStencil(Node* stencil)
{
    // Without this return, releasing the same node below could destroy it before the retain.
    if (_stencil == stencil)
        return;
    if (_stencil) {
        if (_stencil->isRunning()) {
            _stencil->onExitTransitionDidStart();
            _stencil->onExit();
        }
        _stencil->release();
    }
    _stencil = stencil;
    if (!_stencil)
        return;
    _stencil->retain();
    // A running node has already had its own onEnter, so a late stencil gets the missed calls
    // here. If the transition is still going on, onEnterTransitionDidFinish passes the last one on
    // later.
    if (_running) {
        _stencil->onEnter();
        if (_isTransitionFinished)
            _stencil->onEnterTransitionDidFinish();
    }
    // Kept before visit can replace it with the alpha-test program.
    _savedStencilProgram = _stencil->getGLProgram();
}

void ClippingNode::setAlphaThreshold(float threshold)
{
    // Must run before the manager takes the new value, since it compares with the old one: 0.5 to
    // 1 restores the program, 0.5 to 0.2 does not.
    if (threshold == 1.0f && _stencilStateManager->getAlphaThreshold() != 1.0f && _stencil)
        clippingSetProgram(_stencil, _savedStencilProgram);
    _stencilStateManager->setAlphaThreshold(threshold);
}

float ClippingNode::getAlphaThreshold() const
{
    return _stencilStateManager->getAlphaThreshold();
}

void ClippingNode::setInverted(bool inverted)
{
    _stencilStateManager->setInverted(inverted);
}

bool ClippingNode::isInverted() const
{
    return _stencilStateManager->isInverted();
}

void ClippingNode::setCameraMask(std::uint16_t mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (_stencil)
        _stencil->setCameraMask(mask, applyChildren);
}

// True means the script took the event, and the four callers then return without telling Node or
// the stencil.
bool ClippingNode::offeredToScript(int action)
{
    return _scriptType == ScriptEngineProtocol::kScriptTypeSecondary &&
           ScriptEngineManager::sendNodeEventToScript(this, action);
}

void ClippingNode::onEnter()
{
    if (offeredToScript(kNodeScriptEnter))
        return;
    Node::onEnter();
    if (_stencil)
        _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish()
{
    if (offeredToScript(kNodeScriptEnterTransitionDidFinish))
        return;
    Node::onEnterTransitionDidFinish();
    if (_stencil)
        _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart()
{
    if (offeredToScript(kNodeScriptExitTransitionDidStart))
        return;
    // Leaving runs in the reverse order of entering: the stencil first, then the node.
    if (_stencil)
        _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (offeredToScript(kNodeScriptExit))
        return;
    if (_stencil)
        _stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible || !hasContent())
        return;
    if (!_stencil || !renderer) {
        // Nothing to clip against: the children draw as under a plain node.
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }

    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    ModelViewStack::pushAndLoad(_modelViewTransform);

    StencilStateManager* manager = _stencilStateManager.get();
    queueStencilClipped(
        renderer, manager, _globalZOrder, {_groupCommand, _beforeVisitCmd, _afterDrawStencilCmd, _afterVisitCmd},
        [&] {
            // The stencil keeps its current program at a threshold of 1, or if the cache has no
            // such program. A GL uniform goes to the program in use, so use() comes before the
            // value.
            const float threshold = manager->getAlphaThreshold();
            if (threshold < 1.0f) {
                if (GLProgram* program =
                        GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV")) {
                    const GLint location = program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
                    program->use();
                    program->setUniformLocationWith1f(location, threshold);
                    clippingSetProgram(_stencil, program);
                }
            }
            _stencil->visit(renderer, _modelViewTransform, flags);
        },
        [&] { visitContent(renderer, flags); });
    // Balances the push above; the early returns come before it.
    ModelViewStack::pop();
}

void ClippingNode::visitContent(Renderer* renderer, std::uint32_t flags)
{
    // The camera test guards only the node's own draw; the children are visited either way.
    const bool drawSelf = isVisitableByVisitingCamera();
    sortAllChildren();
    visitChildrenAroundSelf(_children, renderer, _modelViewTransform, flags, [&] {
        if (drawSelf)
            draw(renderer, _modelViewTransform, flags);
    });
}

} // namespace e2d
