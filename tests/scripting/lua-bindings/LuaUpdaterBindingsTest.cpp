// The updaters' script API: the single-package updater's script delegate
// (one delegate object, one handler per report kind) and update-event
// listeners made from a script function.

#include "LuaTestHost.h"

#include "base/events/EventDispatcher.h"
#include "network/AssetsManager.h"
#include "network/AssetsManagerEx.h"
#include "network/EventAssetsManagerEx.h"
#include "network/EventListenerAssetsManagerEx.h"
#include "scripting/lua-bindings/extensions/LuaAssetsManagerDelegateProtocol.h"
#include "scripting/lua-bindings/extensions/LuaExtensionManual.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"

extern "C" {
#include "lua.h"
}

namespace e2d::test {

namespace {

using extension::AssetsManager;
using extension::AssetsManagerEx;
using extension::EventAssetsManagerEx;
using extension::EventListenerAssetsManagerEx;

// Host whose script state also knows the updater classes, with helpers to hand an object to
// scripts and to look at the delegate a script has installed.
class LuaUpdaterBindingsTest : public LuaTestHost {
protected:
    void SetUp() override
    {
        // The base goes first because it sets L. The registration belongs to one script state and
        // is therefore repeated for each test.
        LuaTestHost::SetUp();
        register_extension_module(L);
    }

    // Makes the object the script global `name`.
    void setGlobal(const char* name, Ref* object, const char* type)
    {
        // The push leaves one value on the stack and lua_setglobal pops it, so the stack is level
        // again. type is the script class name under which the object's methods are found.
        pushLuaObject(L, type, object);
        lua_setglobal(L, name);
    }

    LuaAssetsManagerDelegateProtocol* scriptDelegate(AssetsManager* manager)
    {
        // Gives null both without a delegate and with one of another class, so a result that isn't
        // null proves the script's delegate is in place.
        return dynamic_cast<LuaAssetsManagerDelegateProtocol*>(manager->getDelegate());
    }
};

TEST_F(LuaUpdaterBindingsTest, OneScriptDelegateCarriesAHandlerPerKind)
{
    auto* manager = new AssetsManager("", "", tree.root().c_str());
    setGlobal("updater", manager, "cc.AssetsManager");
    // Lua makes a new kind for each pass, so every closure keeps its own number and puts it before
    // what it receives. onProgress(42) is thus noted as 0,42, onSuccess() as 1 alone, and
    // onError(NETWORK) as 2,1.
    run("for kind = 0, 2 do updater:setDelegate(function(...) recorder(kind, ...) end, kind) end");
    LuaAssetsManagerDelegateProtocol* delegate = scriptDelegate(manager);
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(manager->getUserObject(), delegate);
    // The cast picks the Ref part of the delegate, the address under which its handlers are filed.
    const auto* handlers = ScriptHandlerMgr::getInstance()->handlersOf(static_cast<Ref*>(delegate));
    ASSERT_NE(handlers, nullptr);
    EXPECT_EQ(handlers->size(), 3u);

    delegate->onProgress(42);
    delegate->onSuccess();
    delegate->onError(AssetsManager::ErrorCode::NETWORK);
    EXPECT_EQ(recorded(), "0,42;1;2,1");

    // A second function of a kind replaces the first.
    run("updater:setDelegate(function(p) recorder('again', p) end, 0)");
    // The delegate object stays the same when a kind is set again; only the function behind that
    // kind changes, so pointers to the delegate remain usable.
    EXPECT_EQ(scriptDelegate(manager), delegate);
    delegate->onProgress(7);
    EXPECT_EQ(recorded(), "0,42;1;2,1;again,7");
    manager->release();
}

TEST_F(LuaUpdaterBindingsTest, ArgumentsAreChecked)
{
    auto* manager = new AssetsManager("", "", tree.root().c_str());
    setGlobal("updater", manager, "cc.AssetsManager");
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"updater:setDelegate(recorder)",
         "cc.AssetsManager:setDelegate has wrong number of arguments: 1, was expecting 2\n"},
        {"updater:setDelegate(recorder, 3)", "cc.AssetsManager:setDelegate: handler kind 3 is not one of 0 to 2"},
        {"updater:setDelegate(recorder, -1)", "cc.AssetsManager:setDelegate: handler kind -1 is not one of 0 to 2"},
        {"cc.EventListenerAssetsManagerEx:create(recorder)",
         "create has wrong number of arguments: 1, was expecting 2 \n"},
        {"cc.EventListenerAssetsManagerEx:create(updater, recorder)",
         "cc.EventListenerAssetsManagerEx:create: argument 1 is not a cc.AssetsManagerEx"},
    };
    for (const auto& c : cases) {
        // pcall turns the raised error into a value, and the pattern strips a leading position
        // such as "name:1: " so that only the message is compared. result is a global because
        // eval() reads it from a separate chunk, where the locals are out of reach. A call that
        // wrongly succeeds shows up as "no error".
        const std::string code = std::string("local ok, message = pcall(function() ") + c.call +
                                 " end) result = ok and 'no error' or message:gsub('^[^\\n]-:%d+: ', '')";
        run(code);
        EXPECT_EQ(eval("result"), c.message) << c.call;
    }
    EXPECT_EQ(manager->getDelegate(), nullptr) << "nothing was installed";
    manager->release();
}

// An updater made with its own delegate gives it up for the script's, and
// a script delegate replaced as user object leaves the updater without one.
TEST_F(LuaUpdaterBindingsTest, OwnershipOfTheDelegateStaysWithOneOwner)
{
    int errors = 0;
    // Only the error callback is given. Its counter shows later whether the updater still reports
    // to the delegate it was created with.
    AssetsManager* manager = AssetsManager::create(
        "", "", tree.root().c_str(), [&errors](int) { ++errors; }, nullptr, nullptr);
    ASSERT_NE(manager, nullptr);
    // The test holds a reference of its own from here to the release() at the end, whatever the
    // autorelease pool does meanwhile.
    manager->retain();
    setGlobal("updater", manager, "cc.AssetsManager");
    run("updater:setDelegate(recorder, 2)");
    LuaAssetsManagerDelegateProtocol* delegate = scriptDelegate(manager);
    ASSERT_NE(delegate, nullptr);
    delegate->onError(AssetsManager::ErrorCode::UNCOMPRESS);
    EXPECT_EQ(recorded(), "3");
    EXPECT_EQ(errors, 0) << "the updater's own delegate is gone";

    // The script delegate is kept as the updater's user object. Clearing that must clear the
    // delegate pointer too, or the updater would go on pointing at an object it no longer holds.
    manager->setUserObject(nullptr);
    EXPECT_EQ(manager->getDelegate(), nullptr);
    manager->release();
}

TEST_F(LuaUpdaterBindingsTest, ListenersRunTheScriptFunctionWithEachEvent)
{
    AssetsManagerEx* manager = AssetsManagerEx::create("", "missing.manifest", tree.root(), "1.0", "project.manifest");
    ASSERT_NE(manager, nullptr);
    manager->retain();
    setGlobal("updater", manager, "cc.AssetsManagerEx");
    // The handler notes the event and whether it is nil, so the recorded text shows both the
    // script type of the argument and that a real event arrived.
    run("listener = cc.EventListenerAssetsManagerEx:create(updater, function(e) recorder(e, e == nil) end)");
    ASSERT_EQ(eval("tolua.type(listener)"), "cc.EventListenerAssetsManagerEx");
    // The user value holds the object as a Ref pointer. The void pointer therefore goes back to
    // Ref* first and then down to the listener class; a direct cast could give a wrong address if
    // Ref isn't at the start of the object.
    auto* listener =
        static_cast<EventListenerAssetsManagerEx*>(static_cast<Ref*>(tolua_tousertype(L, push("listener"), nullptr)));
    lua_settop(L, 0);
    ASSERT_NE(listener, nullptr);

    auto* dispatcher = new EventDispatcher();
    dispatcher->setEnabled(true);
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // The event is made by hand under the name derived from the updater, so no update has to run
    // for the listener to be called.
    EventAssetsManagerEx event(extension::assetsManagerEventName(manager), manager,
                               EventAssetsManagerEx::NEW_VERSION_FOUND);
    dispatcher->dispatchEvent(&event);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(recorded(), "cc.EventAssetsManagerEx,false;cc.EventAssetsManagerEx,false");

    // Another updater's events do not reach it.
    AssetsManagerEx* other = AssetsManagerEx::create("", "missing.manifest", tree.root(), "1.0", "project.manifest");
    // The event name depends on the updater itself. This one was created with the same arguments,
    // yet its event goes out under another name, and the record stays at two calls.
    EventAssetsManagerEx foreign(extension::assetsManagerEventName(other), other,
                                 EventAssetsManagerEx::ALREADY_UP_TO_DATE);
    dispatcher->dispatchEvent(&foreign);
    EXPECT_EQ(recorded(), "cc.EventAssetsManagerEx,false;cc.EventAssetsManagerEx,false");

    // The listener was made for manager, so it leaves the dispatcher before the test gives up its
    // reference to manager.
    dispatcher->removeAllEventListeners();
    dispatcher->release();
    manager->release();
}

} // namespace

} // namespace e2d::test
