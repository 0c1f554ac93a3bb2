#pragma once
// A node component written as a script. Creating it runs the script file
// once; the file returns a table of functions (the instance table), kept in
// the registry table "component" under a key of its own, and the node's
// onEnter, onExit and update reach that table's functions of the same names
// with the component's script object as first argument (update also gets
// the delta time). The instance table is also the script object's field
// table, so `component:helper()` finds the table's other functions on that
// component alone.
//
// A missing, empty, unloadable or failing file, or one that returns no
// table, gives a component that does nothing. Main thread only.

#include "2d/core/Component.h"
#include "scripting/lua-bindings/conversions/LuaPushedResult.h"

#include <string>

struct lua_State;

namespace e2d {

class ComponentLua : public Component {
public:
    // A name that does not exist has its extension swapped (".lua" for
    // ".luac" and back) before loading. Autoreleased; null only when
    // allocation fails.
    static ComponentLua* create(const std::string& scriptFileName);

    ~ComponentLua() override;

    // Pushes the instance table (nil when the script did not load).
    void pushInstanceTable(lua_State* L) const;
    // The script object of the component: its instance table, left on the
    // stack of the calling state.
    LuaPushedResult getScriptObject(lua_State* L) const
    {
        pushInstanceTable(L);
        return {};
    }
    bool isLoaded() const { return _loaded; }
    const std::string& getScriptFileName() const { return _scriptFileName; }
    // The key in the registry table "component"; empty when not loaded.
    const std::string& getInstanceKey() const { return _instanceKey; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

private:
    explicit ComponentLua(const std::string& scriptFileName);

    bool loadScript();
    void storeInstanceTable(lua_State* L);
    bool findScriptFunction(lua_State* L, const char* name) const;
    void callScriptFunction(const char* name, const float* dt);

    std::string _scriptFileName;
    bool _loaded = false;
    std::string _instanceKey;
};

} // namespace e2d
