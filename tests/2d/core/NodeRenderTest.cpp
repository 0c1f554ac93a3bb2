// Nodes queue their drawing on the renderer during a visit; the renderer
// then runs the commands by global z order, visit order within one order.

#include "2d/core/Node.h"
#include "2d/core/NodeTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/RendererTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace e2d::test {
namespace {

// Queues one custom command per draw that appends its name to a log.
class QueueingNode : public Node {
public:
    static QueueingNode* make(std::string* log, const std::string& name, float globalZ = 0.0f)
    {
        auto* node = new QueueingNode(log, name);
        node->setGlobalZOrder(globalZ);
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override
    {
        // The command is a member because the renderer gets its address here and runs it only in
        // render(), after draw() has returned. A local command would be gone by then, and the
        // captured this means the node too must outlive the render call. With one command per
        // node, a node can be queued once per render.
        _command.init(getGlobalZOrder(), transform, flags);
        _command.func = [this] { *_log += _name + " "; };
        renderer->addCommand(&_command);
    }

private:
    QueueingNode(std::string* log, std::string name) : _log(log), _name(std::move(name)) {}
    std::string* _log;
    std::string _name;
    CustomCommand _command;
};

class NodeRenderTest : public RendererGLTest {
protected:
    void SetUp() override
    {
        RendererGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        renderer = std::make_unique<Renderer>();
        RenderEnvironment::setRenderer(renderer.get());
        renderer->initGLView();
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp stopped early, so there is nothing to undo.
        // Otherwise the order matters: the pool lets go of the nodes while the renderer still
        // exists, then the environment forgets the renderer, and only then is it destroyed, so the
        // environment never holds a dangling pointer.
        if (renderer) {
            PoolManager::getInstance()->getCurrentPool()->clear();
            RenderEnvironment::setRenderer(nullptr);
            renderer.reset();
        }
        RendererGLTest::TearDown();
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(NodeRenderTest, VisitQueuesCommandsThatRunByGlobalThenVisitOrder)
{
    std::string log;
    // The local orders of "front" (-1) and "behind" (1) are the reverse of their global ones, so a
    // renderer that followed visit order alone would fail. Global -5 runs first and 5 last;
    // between them the three nodes at 0 keep visit order: the child at local -2, the root itself,
    // then the child at 2.
    QueueingNode* root = QueueingNode::make(&log, "root");
    root->addChild(QueueingNode::make(&log, "front", 5.0f), -1);
    root->addChild(QueueingNode::make(&log, "behind", -5.0f), 1);
    root->addChild(QueueingNode::make(&log, "negative", 0.0f), -2);
    root->addChild(QueueingNode::make(&log, "last", 0.0f), 2);
    root->visit();
    renderer->render();
    EXPECT_EQ(log, "behind negative root last front ");
}

TEST_F(NodeRenderTest, ProgramStateIsSharedPerProgramAndBoundToTheNode)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(program, nullptr);
    Node* node = Node::create();
    node->setGLProgram(program);
    GLProgramState* state = node->getGLProgramState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(node->getGLProgram(), program);
    EXPECT_EQ(state->getNodeBinding(), node);
    node->setGLProgram(program); // already in use: the same state object
    EXPECT_EQ(node->getGLProgramState(), state);
    // Clearing the state also clears the program, because the node reports its program through
    // that state.
    node->setGLProgramState(nullptr);
    EXPECT_EQ(node->getGLProgram(), nullptr);
}

} // namespace
} // namespace e2d::test
