#pragma once
// The script engine of the process: owns the one LuaStack and turns engine
// events into calls of the script handlers registered for the event's
// object and kind in ScriptHandlerMgr. Every entry point leaves the script
// stack as it found it. Main thread only.

#include "base/ScriptEngineProtocol.h"

#include <functional>

struct lua_State;

namespace e2d {

class LuaStack;

class LuaEngine : public ScriptEngineProtocol {
public:
    using ResultReader = std::function<void(lua_State*, int)>;

    // Creates the engine and its stack on first use. The engine is not
    // installed: hand it to ScriptEngineManager, which then owns it.
    static LuaEngine* getInstance();
    // The instance if one exists, without creating it.
    static LuaEngine* peekInstance();
    ~LuaEngine() override;

    LuaStack* getLuaStack() const { return _stack; }

    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref* object) override;
    void removeScriptHandler(int handler) override;
    int sendEvent(ScriptEvent* event) override;

    virtual int reallocateScriptHandler(int handler);
    virtual int executeString(const char* code);
    virtual int executeScriptFile(const char* filename);
    virtual int executeGlobalFunction(const char* functionName);
    virtual bool handleAssert(const char* message);
    bool parseConfig(int configType, const char* text) override;
    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(int (*loader)(lua_State*));
    virtual int reload(const char* moduleName);
    virtual int executeSchedule(int handler, float dt, void* node = nullptr);
    // Calls the observer handler that the notification centre found for the
    // name (0: none registered) with the name.
    virtual int executeNotificationEvent(int handler, const char* name);
    virtual int executeEvent(int handler, const char* eventName, Ref* source = nullptr,
                             const char* sourceTypeName = nullptr);
    // Handler types 21-26, 31-33, 35-51; data is a BasicScriptEventData.
    virtual int handleEvent(int handlerType, void* data);
    // Table-view data source (types 27, 28, 29); the reader takes the results.
    virtual int handleEvent(int handlerType, void* data, int numResults, const ResultReader& reader);

private:
    LuaEngine() = default;
    bool init();

    // One per event kind (sendEvent) or range of handler types (handleEvent),
    // all of one shape so that the two entries route through tables.
    int handleNodeEvent(int type, void* data);
    int handleMenuClickedEvent(int type, void* data);
    int handleCallFuncActionEvent(int type, void* data);
    int handleScheduler(int type, void* data);
    int handleTouchEvent(int type, void* data);
    int handleTouchesEvent(int type, void* data);
    int handleKeypadEvent(int type, void* data);
    int handleAccelerometerEvent(int type, void* data);
    int handleControlEvent(int type, void* data);
    int handleCommonEvent(int type, void* data);
    int handleTableViewEvent(int type, void* data);
    int handleAssetsManagerEvent(int type, void* data);
    int handleArmatureEvent(int type, void* data);
    int handleEventAcc(int type, void* data);
    int handleEventCustom(int type, void* data);
    int handleEventKeyboard(int type, void* data);
    int handleEventTouch(int type, void* data);
    int handleEventTouches(int type, void* data);
    int handleEventMouse(int type, void* data);

    LuaStack* _stack = nullptr;
};

} // namespace e2d
