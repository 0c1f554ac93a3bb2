// Touch and mouse hit testing runs once per visible camera of the running
// scene, front-most camera first, with that camera visiting while the
// listeners run.

#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerMouse.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/EventMouse.h"
#include "base/events/EventTouch.h"
#include "base/events/Touch.h"
#include "support/FakeSceneGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2d;
using e2d::test::FakeNode;
using e2d::test::FakeSceneGraph;

// Sets up a scene, two cameras, one touch and a dispatcher, then lets each test log which camera
// was visiting at every callback. The order of entries in the log is therefore the order of the
// camera passes.
class CameraDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
        scene = graph.make();
        graph.runningScene = scene;
        touch = new Touch();
        // Every event in this suite carries this one Touch with ID 0, so a claim made on BEGAN can
        // be matched again on ENDED.
        touch->setTouchInfo(0, 5.0f, 5.0f);
        // Render order: the default camera (flag 1), then a second camera
        // (flag 2), so the second one hit-tests first.
        second = graph.make(scene);
        // A camera sees a node when its flag and the node's mask share a bit: mask 3 matches flags
        // 1 and 2, mask 2 matches this camera alone.
        second->cameraFlag = 2;
        graph.cameras.push_back(second);
    }
    // Gives back the references that new handed out. This runs before the graph member is
    // destroyed, so the dispatcher is let go while the scene graph still exists.
    void TearDown() override
    {
        touch->release();
        dispatcher->release();
    }

    // Turns the visiting camera into a log label. Null becomes "none", which is what a callback
    // logs when it runs outside a camera pass.
    std::string cameraName(FakeNode* camera) const
    {
        if (!camera)
            return "none";
        return camera == graph.defaultCamera ? "default" : camera == second ? "second" : "other";
    }

    // A one-by-one listener on `node` that logs "<name>@<visiting camera>".
    EventListenerTouchOneByOne* listen(FakeNode* node, const std::string& name, bool claim, bool swallow)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            // The camera is read at the moment of the call, because the dispatcher changes it
            // between passes and clears it afterwards.
            calls.push_back(name + "@" + cameraName(graph.visitingCamera));
            return claim;
        };
        listener->onTouchEnded = [this, name](Touch*, Event*) {
            calls.push_back(name + " ended@" + cameraName(graph.visitingCamera));
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node->node());
        return listener;
    }

    // Dispatches synchronously, so the event can live on the stack and the log is complete on
    // return.
    void send(EventTouch::EventCode code)
    {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        dispatcher->dispatchEvent(&event);
    }

    FakeSceneGraph graph;
    FakeNode* scene = nullptr;
    FakeNode* second = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Touch* touch = nullptr;
    std::vector<std::string> calls;
};

TEST_F(CameraDispatchTest, CameraPassesTable)
{
    struct Case {
        const char* name;
        unsigned short mask;
        bool secondVisible;
        bool claim;
        bool swallow;
        std::vector<std::string> expected;
    };
    // In the first row, mask 3 meets flag 2 and then flag 1, giving "n@second" and "n@default".
    // With mask 4 neither flag matches, so the log stays empty.
    const std::vector<Case> cases = {
        {"seen by both cameras: offered twice, front camera first", 3, true, false, false, {"n@second", "n@default"}},
        {"a swallowing claim ends the walk at the first camera", 3, true, true, true, {"n@second"}},
        {"a claim without swallowing lets the next camera offer it again",
         3,
         true,
         true,
         false,
         {"n@second", "n@default"}},
        {"an invisible camera is skipped", 3, false, false, false, {"n@default"}},
        {"the mask selects the cameras", 2, true, false, false, {"n@second"}},
        {"no shared bit: never offered", 4, true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNode* node = graph.make(scene);
        node->cameraMask = c.mask;
        // Set in every row, since the camera is shared and a row that hides it would otherwise
        // affect the rows after it.
        second->visible = c.secondVisible;
        EventListenerTouchOneByOne* listener = listen(node, "n", c.claim, c.swallow);
        calls.clear();
        send(EventTouch::EventCode::BEGAN);
        EXPECT_EQ(calls, c.expected);
        // The visiting camera must be cleared after the walk, also when a swallowing claim cut it
        // short.
        EXPECT_EQ(graph.visitingCamera, nullptr);
        // Ends the touch begun in this row while its listener is still filed, as the next row
        // begins the same Touch again.
        send(EventTouch::EventCode::CANCELLED);
        // Nodes of earlier rows stay in the scene, so a listener left behind would log in the
        // following rows too.
        dispatcher->removeEventListener(listener);
    }
}

TEST_F(CameraDispatchTest, ATouchClaimedUnderTwoCamerasEndsUnderBoth)
{
    FakeNode* node = graph.make(scene);
    node->cameraMask = 3;
    EventListenerTouchOneByOne* listener = listen(node, "n", true, false);
    send(EventTouch::EventCode::BEGAN);
    // The list holds one entry per camera pass that claimed, so the same Touch appears twice.
    EXPECT_EQ(listener->getClaimedTouches().size(), 2u);
    calls.clear();
    send(EventTouch::EventCode::ENDED);
    EXPECT_EQ(calls, (std::vector<std::string>{"n ended@second", "n ended@default"}));
    EXPECT_TRUE(listener->getClaimedTouches().empty());
}

TEST_F(CameraDispatchTest, FrontNodeSwallowsBeforeBackNodeUnderEachCamera)
{
    FakeNode* back = graph.make(scene);
    FakeNode* front = graph.make(scene);
    back->cameraMask = 3;
    front->cameraMask = 1; // only the default camera sees it
    // Siblings are tested with the later-added one first, so under the default camera this
    // listener runs before the one on the back node.
    listen(front, "front", true, true);
    listen(back, "back", false, false);
    send(EventTouch::EventCode::BEGAN);
    // Under the second camera only the back node is hit-tested; under the
    // default camera the front node claims and swallows.
    EXPECT_EQ(calls, (std::vector<std::string>{"back@second", "front@default"}));
}

TEST_F(CameraDispatchTest, FixedListenersRunWithoutCamerasAndWithoutAScene)
{
    FakeNode* node = graph.make(scene);
    listen(node, "node", false, false);
    auto* fixed = EventListenerTouchOneByOne::create();
    fixed->onTouchBegan = [this](Touch*, Event*) {
        calls.push_back("fixed@" + cameraName(graph.visitingCamera));
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(fixed, 1);

    // Without cameras there is no pass to offer the node's listener in, while the fixed listener
    // is still called once.
    graph.cameras.clear();
    send(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed@none"}));

    calls.clear();
    graph.cameras = {graph.defaultCamera};
    // Now a camera exists but no scene does, which must have the same outcome: only the fixed
    // listener runs, with no camera visiting.
    graph.runningScene = nullptr;
    send(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed@none"}));
}

TEST_F(CameraDispatchTest, AllAtOnceListenersAreOfferedPerCameraToo)
{
    FakeNode* node = graph.make(scene);
    node->cameraMask = 3;
    auto* all = EventListenerTouchAllAtOnce::create();
    // This listener type has no claim to return, so the same single touch is offered under each
    // camera that sees the node.
    all->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event*) {
        calls.push_back(std::to_string(touches.size()) + "@" + cameraName(graph.visitingCamera));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(all, node->node());
    send(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(calls, (std::vector<std::string>{"1@second", "1@default"}));
}

TEST_F(CameraDispatchTest, MouseListenersArePerCameraAndRecheckedBeforeEachCall)
{
    FakeNode* node = graph.make(scene);
    node->cameraMask = 3;
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseDown = [this, mouse](EventMouse*) {
        calls.push_back("down@" + cameraName(graph.visitingCamera));
        mouse->setEnabled(false); // the second camera's pass must not call it again
    };
    dispatcher->addEventListenerWithSceneGraphPriority(mouse, node->node());
    EventMouse down(EventMouse::MouseEventType::MOUSE_DOWN);
    dispatcher->dispatchEvent(&down);
    EXPECT_EQ(calls, (std::vector<std::string>{"down@second"}));
    EXPECT_EQ(graph.visitingCamera, nullptr);
}

// The callback returns false, so no claim or swallowing is involved: stopping the event alone must
// prevent the default camera's pass, and the visiting camera must still be cleared.
TEST_F(CameraDispatchTest, StoppingInsideTheFirstCameraEndsEverything)
{
    FakeNode* node = graph.make(scene);
    node->cameraMask = 3;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, Event* event) {
        calls.push_back("n@" + cameraName(graph.visitingCamera));
        event->stopPropagation();
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node->node());
    send(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(calls, (std::vector<std::string>{"n@second"}));
    EXPECT_EQ(graph.visitingCamera, nullptr);
}
