// Menus: alignment tables, touch tracking through the dispatcher (per
// camera), activation with callbacks and the menu-clicked script event.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Camera.h"
#include "2d/core/Scene.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "base/ScriptEngineManager.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/EventTouch.h"
#include "base/events/Touch.h"
#include "support/RecordingScriptEngine.h"

#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace {

// A bare item of a given size that logs what the menu does to it.
class LoggingItem : public MenuItem {
public:
    // The callback holds the name and the log pointer by value and needs nothing from the item,
    // but the log has to outlive it. The final autorelease() hands over the reference that new
    // created, so callers do not release the item.
    static LoggingItem* create(const std::string& name, float width, float height, std::vector<std::string>* log)
    {
        auto* item = new LoggingItem();
        item->initItem([log, name](Ref*) { log->push_back(name + " activated"); });
        item->setContentSize(Size(width, height));
        item->_name = name;
        item->_log = log;
        item->autorelease();
        return item;
    }
    void selected() override
    {
        MenuItem::selected();
        Camera* camera = Camera::getVisitingCamera();
        // The inner parentheses are required because + binds tighter than the conditional
        // operator. The suffix appears for camera flag 2 alone, so tests with just the default
        // camera see the plain text.
        _log->push_back(_name + " selected" + (camera && camera->getCameraFlag() == 2 ? " (second camera)" : ""));
    }
    void unselected() override
    {
        MenuItem::unselected();
        _log->push_back(_name + " unselected");
    }

private:
    std::string _name;
    // Not owned; it points at the fixture's log.
    std::vector<std::string>* _log = nullptr;
};

class MenuTest : public test::DirectorFixture {
protected:
    // The touches were made with new in touch() and are released here. The script engine goes
    // after the base teardown, so whatever that takes down still finds the engine in place. The
    // removal runs after each test, including those that set no engine.
    void TearDown() override
    {
        for (Touch* t : touches)
            t->release();
        touches.clear();
        test::DirectorFixture::TearDown();
        ScriptEngineManager::getInstance()->removeScriptEngine();
    }

    // Can be called again within a test: the first scene is started and a later one replaces it.
    // One frame runs before the scene is returned, so that callers send touches to a scene the
    // director has already taken up.
    Scene* run(const std::vector<Node*>& children)
    {
        Scene* scene = Scene::create();
        for (Node* child : children)
            scene->addChild(child);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        runFrames(1);
        return scene;
    }

    // A touch at (x, y) in GL points (origin bottom left) for finger id.
    void touch(EventTouch::EventCode code, float x, float y, int id = 0)
    {
        // Touch objects are made on demand up to the finger id and then reused, so the begin, move
        // and end of one finger arrive on the same object. Finger 1 needs two entries.
        while (static_cast<int>(touches.size()) <= id)
            touches.push_back(new Touch());
        Touch* t = touches[static_cast<std::size_t>(id)];
        // The touch takes y measured from the top, the reverse of the parameter, hence the
        // subtraction. In a window 256 high, y 141 goes in as 115.
        t->setTouchInfo(id, x, static_cast<float>(test::GLTestContext::kHeight) - y);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({t});
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    // Two 40 x 20 items stacked 5 apart around the menu's origin, the window
    // centre (128, 128): a spans y 130.5..150.5, b 105.5..125.5, both x
    // 108..148.
    Menu* twoItemMenu()
    {
        a = LoggingItem::create("a", 40, 20, &log);
        b = LoggingItem::create("b", 40, 20, &log);
        // The null ends the variable list of items and must stay last.
        Menu* menu = Menu::create(a, b, nullptr);
        menu->alignItemsVertically();
        return menu;
    }

    // Indexed by finger id; the fixture holds one reference to each touch until TearDown.
    std::vector<Touch*> touches;
    // Members are destroyed after TearDown has run, so items that log while their scene is taken
    // down still write to a live vector.
    std::vector<std::string> log;
    // Set anew by each twoItemMenu() call and not retained here, so it must not be used once the
    // item has been freed.
    LoggingItem* a = nullptr;
    LoggingItem* b = nullptr;
};

// --- alignment -----------------------------------------------------------------------

TEST_F(MenuTest, AlignmentTable)
{
    struct Case {
        const char* name;
        std::vector<Size> items;
        std::function<void(Menu*)> align;
        std::vector<Vec2> expected;
    };
    // Positions count from the menu's origin. Vertically, 20 + 30 + 40 plus two gaps of 5 is 100,
    // so the stack starts at 50 and the first centre is 50 - 10 = 40. Horizontally, 20 + 10 + 40
    // is 70, so the row starts at -35 and the centres are -25 and 15.
    const std::vector<Case> cases = {
        {"vertically, gap 5",
         {Size(10, 20), Size(10, 30), Size(10, 40)},
         [](Menu* m) { m->alignItemsVertically(); },
         {Vec2(0, 40), Vec2(0, 10), Vec2(0, -30)}},
        {"horizontally, gap 10",
         {Size(20, 5), Size(40, 5)},
         [](Menu* m) { m->alignItemsHorizontallyWithPadding(10); },
         {Vec2(-25, 0), Vec2(15, 0)}},
        {"in columns (2, 1) across 300 points",
         {Size(10, 10), Size(10, 10), Size(10, 10)},
         [](Menu* m) {
             // A row of two divides the 300 points in three, giving 100 and 200, or -50 and 50
             // from the centre; a row of one lands in the middle. The second row is 15 lower, an
             // item height of 10 and a gap of 5.
             m->setContentSize(Size(300, 100));
             m->alignItemsInColumnsWithArray({Value(2), Value(1)});
         },
         // Height -5 + 15 + 15 = 25, so the first row sits at 12 - 5.
         {Vec2(-50, 7), Vec2(50, 7), Vec2(0, -8)}},
        {"in rows (1, 1), 40 and 60 wide",
         {Size(40, 10), Size(60, 10)},
         [](Menu* m) {
             // Here the counts are items per column, so (1, 1) puts the two side by side at one
             // height. Their centres are 55 apart: half of 40, half of 60 and a gap of 5.
             m->setContentSize(Size(300, 100));
             m->alignItemsInRowsWithArray({Value(1), Value(1)});
         },
         {Vec2(-35, -40), Vec2(20, -40)}},
        {"counts that do not add up are refused",
         {Size(10, 10), Size(10, 10)},
         [](Menu* m) {
             // The counts ask for three items where the menu has two. The refusal comes before
             // anything is moved, so both keep their starting place.
             m->alignItemsInColumnsWithArray({Value(1), Value(2)});
         },
         {Vec2(1, 1), Vec2(1, 1)}},
        {"a count of zero is refused",
         {Size(10, 10), Size(10, 10)},
         [](Menu* m) {
             // The sum of two does match the items here, so it is the zero alone that gets the
             // counts refused.
             m->alignItemsInRowsWithArray({Value(0), Value(2)});
         },
         {Vec2(1, 1), Vec2(1, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu* menu = Menu::create();
        std::vector<LoggingItem*> items;
        for (const Size& size : c.items) {
            items.push_back(LoggingItem::create("i", size.width, size.height, &log));
            // No successful alignment in the table expects (1, 1), so an item still there was not
            // moved.
            items.back()->setPosition(1, 1);
            menu->addChild(items.back());
        }
        c.align(menu);
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_TRUE(items[i]->getPosition().equals(c.expected[i]))
                << "item " << i << " at " << items[i]->getPosition().x << ", " << items[i]->getPosition().y;
    }
}

TEST_F(MenuTest, AMenuCoversTheWindowAndOrdersItsItems)
{
    a = LoggingItem::create("a", 10, 10, &log);
    b = LoggingItem::create("b", 10, 10, &log);
    Menu* menu = Menu::create(a, b, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getContentSize(), director->getWinSize());
    // The size is the whole window but the position is its centre, which is why item positions in
    // these tests count from the middle of the window.
    EXPECT_EQ(menu->getPosition(), Vec2(128, 128));
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = -1>");
    a->setTag(7);
    EXPECT_EQ(a->getDescription(), "<MenuItem | tag = 7>");
    EXPECT_TRUE(menu->isCascadeColorEnabled());
}

// --- touches -------------------------------------------------------------------------

TEST_F(MenuTest, TapDragAndReleaseActivateTheItemUnderTheFinger)
{
    run({twoItemMenu()});
    // With the layout of twoItemMenu(), y 141 lies inside a and y 115 inside b. The expected log
    // also fixes the order at the end of a touch: the item is unselected before it is activated.
    touch(EventTouch::EventCode::BEGAN, 128, 141);
    touch(EventTouch::EventCode::MOVED, 128, 115);
    touch(EventTouch::EventCode::ENDED, 128, 115);
    EXPECT_EQ(log,
              (std::vector<std::string>{"a selected", "a unselected", "b selected", "b unselected", "b activated"}));

    log.clear();
    touch(EventTouch::EventCode::BEGAN, 128, 141);
    touch(EventTouch::EventCode::MOVED, 200, 200); // off every item
    touch(EventTouch::EventCode::ENDED, 200, 200);
    EXPECT_EQ(log, (std::vector<std::string>{"a selected", "a unselected"}));
}

TEST_F(MenuTest, MissesReachListenersBehindAndSecondFingersAreRefused)
{
    Menu* menu = twoItemMenu();
    Node* behind = Node::create();
    // The plain node is added before the menu, so the menu lies in front of it and is offered
    // touches first.
    run({behind, menu});
    std::vector<int> behindGot;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        behindGot.push_back(t->getID());
        // Returning false records the touch without claiming it, so the listener never tracks a
        // finger itself.
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, behind);

    touch(EventTouch::EventCode::BEGAN, 10, 10, 0); // misses both items
    EXPECT_EQ(behindGot, (std::vector<int>{0}));
    // Finger 0 is ended before it begins again below, as a real finger would be.
    touch(EventTouch::EventCode::CANCELLED, 10, 10, 0);

    touch(EventTouch::EventCode::BEGAN, 128, 141, 0); // claimed and swallowed
    touch(EventTouch::EventCode::BEGAN, 128, 115, 1); // a second finger while tracking
    // The 0 is still the one from the miss, so the touch that a claimed never got through. Finger
    // 1 did, although it is over b, because the menu follows one touch at a time.
    EXPECT_EQ(behindGot, (std::vector<int>{0, 1}));
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    EXPECT_EQ(menu->getSelectedItem(), a);
    EXPECT_EQ(log, (std::vector<std::string>{"a selected"}));
}

TEST_F(MenuTest, RefusalsOfTheMenuItself)
{
    struct Case {
        const char* name;
        std::function<void(Menu*, Node*)> change;
    };
    // The lambdas capture this and read the member when they run, so they change the item of the
    // current round, not one that existed when the table was built.
    const std::vector<Case> cases = {
        {"invisible parent", [](Menu*, Node* parent) { parent->setVisible(false); }},
        {"disabled menu", [](Menu* m, Node*) { m->setEnabled(false); }},
        {"disabled item", [this](Menu*, Node*) { a->setEnabled(false); }},
        {"invisible item", [this](Menu*, Node*) { a->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        Menu* menu = twoItemMenu();
        // The extra node between scene and menu shows that the menu looks at its ancestors'
        // visibility and not just at its own.
        parent->addChild(menu);
        run({parent});
        c.change(menu, parent);
        log.clear();
        touch(EventTouch::EventCode::BEGAN, 128, 141);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    }
}

TEST_F(MenuTest, RemovingTheSelectedItemOrTheMenuDuringATouchIsSafe)
{
    Menu* menu = twoItemMenu();
    Scene* scene = run({menu});
    touch(EventTouch::EventCode::BEGAN, 128, 141);
    // The menu forgets its selected item when that item is removed; otherwise the end of the touch
    // would use a freed pointer. The item is not told, so no "a unselected" is logged.
    menu->removeChild(a, true);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    touch(EventTouch::EventCode::ENDED, 128, 141);
    EXPECT_EQ(log, (std::vector<std::string>{"a selected"}));

    // b's activation removes (and frees) the whole menu.
    b->setCallback([&](Ref*) {
        // This callback replaces the one from LoggingItem::create, which is why "b activated" is
        // absent from the expected log.
        log.push_back("b removes the menu");
        // After this call neither the menu nor b may be used, so the checks that follow read the
        // log and the scene alone.
        scene->removeChild(menu, true);
    });
    log.clear();
    touch(EventTouch::EventCode::BEGAN, 128, 115);
    touch(EventTouch::EventCode::ENDED, 128, 115);
    // Leaving the scene while the touch is still tracked unselects b again.
    EXPECT_EQ(log, (std::vector<std::string>{"b selected", "b unselected", "b removes the menu", "b unselected"}));
    EXPECT_EQ(scene->getChildrenCount(), 1u); // the default camera only
}

TEST_F(MenuTest, LeavingTheSceneDropsTheTrackedTouch)
{
    Menu* menu = twoItemMenu();
    // Without this reference the removal below could free the menu before its state is read;
    // release() at the end balances it.
    menu->retain();
    Scene* scene = run({menu});
    touch(EventTouch::EventCode::BEGAN, 128, 141);
    scene->removeChild(menu, false);
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a selected", "a unselected"}));
    menu->release();
}

TEST_F(MenuTest, TouchesAreHitTestedThroughTheCameraThatSeesTheMenu)
{
    Menu* menu = twoItemMenu();
    menu->setCameraMask(2); // only the second camera draws it
    Scene* scene = run({menu});
    // A second camera like the default one, moved 50 points right: the
    // screen point x shows the world point x + 50.
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    second->setDepth(1);
    // Starting from the default camera's position leaves the x shift as the sole difference, so y
    // values mean the same as in the other tests.
    second->setPosition3D(director->getRunningScene()->getDefaultCamera()->getPosition3D() + Vec3(50, 0, 0));
    scene->addChild(second);
    runFrames(1);

    touch(EventTouch::EventCode::BEGAN, 128, 141); // world x 178: misses
    EXPECT_TRUE(log.empty());
    touch(EventTouch::EventCode::CANCELLED, 128, 141);
    touch(EventTouch::EventCode::BEGAN, 78, 141); // world x 128: item a
    touch(EventTouch::EventCode::MOVED, 78, 115);
    touch(EventTouch::EventCode::ENDED, 78, 115);
    // The camera note shows that the seeing camera is the visiting one while selected() runs. The
    // unselected lines carry no note because that override does not ask for a camera.
    EXPECT_EQ(log, (std::vector<std::string>{"a selected (second camera)", "a unselected", "b selected (second camera)",
                                             "b unselected", "b activated"}));
    // The visiting camera is set for the hit test and must be cleared afterwards, or later code
    // would find a stale one.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    // An invisible camera offers nothing.
    second->setVisible(false);
    log.clear();
    // The same point hit item a above; now the one camera that draws the menu is hidden.
    touch(EventTouch::EventCode::BEGAN, 78, 141);
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuTest, ScriptItemsSendTheMenuClickedEvent)
{
    auto* engine = new test::RecordingScriptEngine(ScriptEngineProtocol::kScriptTypeLua);
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    Menu* menu = twoItemMenu(); // made after the engine: the items are scripted
    run({menu});
    // Drops the events recorded while the items were made and entered the scene, leaving those of
    // the tap.
    engine->reset();
    touch(EventTouch::EventCode::BEGAN, 128, 141);
    touch(EventTouch::EventCode::ENDED, 128, 141);
    const auto clicks = engine->events(ScriptEventKind::MENU_CLICKED);
    ASSERT_EQ(clicks.size(), 1u);
    // The event names the item that was activated, not the menu.
    EXPECT_EQ(clicks[0].object, a);
    EXPECT_EQ(log.back(), "a activated"); // the callback runs too, first

    // A disabled item sends nothing.
    engine->reset();
    a->setEnabled(false);
    // Calling the item directly goes round the menu, which would have refused the touch, and so
    // tests the item's own check.
    a->activate();
    EXPECT_TRUE(engine->events(ScriptEventKind::MENU_CLICKED).empty());
}

} // namespace
} // namespace e2d
