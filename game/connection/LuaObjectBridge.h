#pragma once
// The one place through which the game's native code reports events to its
// scripts: 53 event ids (0 to 52), each mapped by the scripts to the name of a
// script global function, and the typed calls that reach those functions.
// A reporter asks isLuaEventListener(id) and, when true, calls the typed
// call with getLuaEventListener(id). Static only; main thread only.

#include "base/Value.h"

#include <string>

namespace e2d {

class ScriptGlobalCalls;
class Ref;

class LuaObjectBridge {
public:
    static constexpr int kListenerCount = 53;

    // Event ids the connection reports.
    static constexpr int kSocketErrorListener = 3;
    static constexpr int kServerMessageListener = 4;

    LuaObjectBridge() = delete;

    // Ids outside 0..52 are ignored (logged).
    static void addLuaEventListener(int id, const std::string& functionName);
    // Unregisters; the stored name stays.
    static void remLuaEventListener(int id);
    static bool isLuaEventListener(int id);
    // The name last registered for id ("" when none or out of range).
    static const std::string& getLuaEventListener(int id);

    // The script side; null (the default) makes every call return 0.
    static void setScriptCalls(ScriptGlobalCalls* calls);

    static int doLuaBy3Int(const char* name, int a, int b = 0, int c = 0);
    static int doLuaBy3String(const char* name, const char* a, const char* b = "", const char* c = "");
    static int doLuaByVSVSS(const char* name, void* p1, const char* type1, void* p2 = nullptr, const char* type2 = "",
                            const char* text = "");
    static int doLuaByOSOSS(const char* name, Ref* o1, const char* type1, Ref* o2 = nullptr, const char* type2 = "",
                            const char* text = "");
    static int doLuaByIVSS(const char* name, int a, void* p = nullptr, const char* type = "", const char* text = "");
    static int doLuaBy5IntVSS(const char* name, int a, int b, int c, int d, int e, void* p = nullptr,
                              const char* type = "", const char* text = "");
    static int doLuaByIOSS(const char* name, int a, Ref* o = nullptr, const char* type = "", const char* text = "");
    static int doLuaByIOS3Int(const char* name, int a, Ref* o, const char* type, int b = 0, int c = 0, int d = 0);
    static int doLuaBySOS(const char* name, const char* text, Ref* o = nullptr, const char* type = "");
    static int doLuaBySDD(const char* name, const char* text, double a, double b);
    static int doLuaByS2Int(const char* name, const char* text, int a, int b);
    static int executeScriptFile(const char* fileName);
    // Script globals read as values; nothing without a script side.
    static Value getGlobalValue(const std::string& name);
    static Value getTableValue(const std::string& table, const std::string& key);
};

} // namespace e2d
