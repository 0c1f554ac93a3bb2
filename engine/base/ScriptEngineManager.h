#pragma once
// Holds the installed script engine (owned). The application installs one
// at start-up and destroys the manager at exit, before the autorelease
// pools, so objects freed after that get no script notification.
// Main thread only.

namespace e2d {

class Ref;
class ScriptEngineProtocol;

class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    // Deletes the installed engine and the manager.
    static void destroyInstance();
    // The installed engine, or null; never creates the manager. For callers
    // on teardown paths (Ref's destructor) that must not resurrect it.
    static ScriptEngineProtocol* getInstalledEngine();

    // Installs the engine and takes ownership. Installing the engine already
    // in place keeps it; installing another deletes the old one first.
    void setScriptEngine(ScriptEngineProtocol* engine);
    ScriptEngineProtocol* getScriptEngine() const { return _engine; }
    // Deletes the installed engine, if any.
    void removeScriptEngine();

    // Sends a NODE event; the engine's result, 0 without an engine.
    static int sendNodeEventToLua(Ref* node, int action);
    // False without sending while a script call is pending; otherwise
    // whether the engine handled the NODE event.
    static bool sendNodeEventToScript(Ref* node, int action);
    // Like sendNodeEventToScript, but a pending call is cleared instead.
    static bool sendNodeEventToScriptExtended(Ref* node, int action);
    // Sends an ACTION event; whether the engine handled it.
    static bool sendActionEventToScript(Ref* action, int eventType, void* param);

    ~ScriptEngineManager();

private:
    ScriptEngineManager() = default;
    ScriptEngineManager(const ScriptEngineManager&) = delete;
    ScriptEngineManager& operator=(const ScriptEngineManager&) = delete;

    ScriptEngineProtocol* _engine = nullptr;
};

} // namespace e2d
