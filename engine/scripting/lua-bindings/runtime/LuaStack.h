#pragma once
// The one Lua virtual machine of the process and the only way native code
// talks to it: builds and populates the state, extends the module path,
// installs the module loader, runs chunks, strings, globals and handler
// functions in protected mode with the scripts' error handler, pushes native
// values and holds the script cipher key. Main thread only.
//
// Stack discipline: operations documented as "restoring" put the stack top
// back where it was when they were entered (less the arguments they
// consumed), never below it, so native code reached from a C function keeps
// that function's frame intact.

#include "base/Ref.h"
#include "base/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace e2d {

class LuaValue;
class ScriptErrorLog;
class __Array;

class LuaStack : public Ref {
public:
    using ResultReader = std::function<void(lua_State*, int)>;
    using Loader = int (*)(lua_State*);

    // Autoreleased, initialised stack; null when the state cannot be made.
    static LuaStack* create();
    ~LuaStack() override;

    lua_State* getLuaState() const { return _state; }

    // Appends "<directory>/?.lua" to package.path. The module loader reads
    // its entries below the file system's search paths: a directory that is
    // absolute or climbs out with ".." is not searched.
    virtual void addSearchPath(const char* directory);
    // Inserts the loader second in package.loaders (after the preload searcher).
    virtual void addLuaLoader(Loader loader);
    // Forgets a loaded module and requires it again; 1 for a null or empty name.
    virtual int reload(const char* moduleName);
    virtual void removeScriptObjectByObject(Ref* object);
    virtual void removeScriptHandler(int handler);
    // Stores the handler's function under a new id (left on the stack); -1 when none.
    virtual int reallocateScriptHandler(int handler);
    virtual int executeString(const char* code);
    virtual int executeScriptFile(const char* filename);
    virtual int executeGlobalFunction(const char* functionName);
    // Puts the stack top back to where the innermost running entry of this
    // stack found it (0 outside any). Inside a script call that entry's
    // frame is not the current one, so nothing is removed there.
    virtual void clean();

    virtual void pushInt(int value);
    virtual void pushFloat(float value);
    virtual void pushLong(std::int64_t value);
    virtual void pushBoolean(bool value);
    virtual void pushString(const char* text);
    virtual void pushString(const char* text, int length);
    virtual void pushNil();
    virtual void pushObject(Ref* object, const char* typeName);
    virtual void pushLuaValue(const LuaValue& value);
    virtual void pushLuaValueDict(const std::map<std::string, LuaValue>& dict);
    virtual void pushLuaValueArray(const std::vector<LuaValue>& array);
    virtual bool pushFunctionByHandler(int handler);

    // Protected call of the function below numArgs arguments with
    // "__G__TRACKBACK__" as error handler; the one result as an integer
    // (numbers truncated, booleans 1/0, anything else and errors 0).
    virtual int executeFunction(int numArgs);
    // Calls the handler with the numArgs values on top; restoring.
    virtual int executeFunctionByHandler(int handler, int numArgs);
    // Results are appended last first; restoring.
    virtual bool executeFunctionReturnArray(int handler, int numArgs, int numResults, __Array& resultArray);
    // The reader takes the results off the stack.
    virtual bool executeFunctionWithResults(int handler, int numArgs, int numResults, const ResultReader& reader);
    // Raises a script error while a script call runs; false otherwise.
    virtual bool handleAssert(const char* message);

    virtual void setXXTEAKeyAndSign(const char* key, int keyLength, const char* sign, int signLength);
    virtual void cleanupXXTEAKeyAndSign();

    // Typed calls of script globals, by argument shape (I integer, S text
    // (left out when empty), V typed pointer, O counted object, D double).
    // A missing global is a silent 0; all restoring.
    virtual int doLuaBy3Int(const char* function, int a, int b, int c);
    virtual int doLuaBy3String(const char* function, const char* a, const char* b, const char* c);
    virtual int doLuaByVSVSS(const char* function, void* v1, const char* t1, void* v2, const char* t2, const char* s);
    virtual int doLuaByOSOSS(const char* function, Ref* o1, const char* t1, Ref* o2, const char* t2, const char* s);
    virtual int doLuaByIVSS(const char* function, int i, void* v, const char* t, const char* s);
    virtual int doLuaBy5IntVSS(const char* function, int i1, int i2, int i3, int i4, int i5, void* v, const char* t,
                               const char* s);
    virtual int doLuaByIOSS(const char* function, int i, Ref* o, const char* t, const char* s);
    virtual int doLuaByIOS3Int(const char* function, int i, Ref* o, const char* t, int a, int b, int c);
    virtual int doLuaBySOS(const char* function, const char* s, Ref* o, const char* t);
    virtual int doLuaBySDD(const char* function, const char* s, double a, double b);
    virtual int doLuaByS2Int(const char* function, const char* s, int a, int b);
    virtual Value getGlobalValue(const std::string& name);
    virtual Value getTableValue(const std::string& table, const std::string& key);

    // Decrypts a signed chunk when a key is set, then compiles it. 0 and the
    // function on the stack, or an error status and the message.
    int luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName);

    bool isDecryptionEnabled() const { return _xxteaEnabled; }
    // How the last executeScriptFile ended: its result is 0 alike for a
    // file that is missing, one that is there but cannot be read (no
    // permission, empty, larger than 2 GiB, not a regular file, a broken
    // link), one that does not load (compile or
    // decrypt), one whose chunk raised an error and one that returned 0.
    enum class ScriptFileOutcome { Missing, Unreadable, Unloadable, Raised, Ran };
    ScriptFileOutcome getLastScriptFileOutcome() const { return _lastScriptFileOutcome; }
    // What the last executeScriptFile's main chunk returned, before it was
    // narrowed to executeScriptFile's int: a number (or numeric string) as
    // it is, true 1, anything else 0, and 0 when the chunk did not run to
    // its end. The int reads 0 for 0.5 and wraps 2^32 to 0; whether the
    // chunk returned a non-zero number or true is asked here.
    double getLastScriptFileResult() const { return _lastScriptFileResult; }
    // The same result as the script gave it, for a log line: "true", "0.5",
    // "the string \"7\"", "a table" …; "nothing" when the chunk returned
    // nothing or nil, or did not run to its end.
    const std::string& getLastScriptFileResultShown() const { return _lastScriptFileResultShown; }
    int getCallDepth() const { return _callDepth; }
    // The script errors of this state: every failed call into the scripts
    // (an error repeated by the same function counts each time, though the
    // log writes its repeats once a second with their count) and every
    // script that did not load (compile or decrypt).
    std::uint64_t getScriptErrorCount() const;

    // The cipher key and sign the build carries.
    static std::string builtinCipherKey();
    static std::string builtinCipherSign();

    // Makes clean() and the restoring operations come back to the top found
    // at construction. Entry points of the engine open one per call.
    class Frame {
    public:
        explicit Frame(LuaStack& stack, int consumed = 0);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

    private:
        LuaStack& _stack;
        int _savedBase;
        int _savedDepth;
    };

protected:
    LuaStack();
    bool init();

private:
    friend class Frame;
    template <class PushArgs> int callGlobalWithArgs(const char* function, PushArgs pushArgs);
    int pushTypedPointer(void* pointer, const char* typeName);
    int pushTypedObject(Ref* object, const char* typeName);
    int pushText(const char* text, bool always);
    int insertTraceback(int functionIndex);
    // A protected call of the function below the numArgs values on top, with
    // the error handler at handlerIndex, counted in the call depth while it
    // runs. An error is reported to the error log and its message left on
    // top. The call's status.
    int countedCall(int numArgs, int numResults, int handlerIndex);
    // pcall of the function and arguments above the error handler at
    // handlerIndex (negative); pops all of them and the handler. *raised,
    // when given, says whether the call ended in an error; *wholeResult,
    // when given, gets the result before it is narrowed to an int, and
    // *shownResult the result as the script gave it.
    int callWithHandlerBelow(int numArgs, int handlerIndex, bool* raised = nullptr, double* wholeResult = nullptr,
                             std::string* shownResult = nullptr);

    lua_State* _state = nullptr;
    int _callDepth = 0;
    int _cleanBase = 0;
    int _cleanDepth = 0; // call depth at which _cleanBase was taken
    int _errorHandlerRef = 0;
    // A table whose [1] the error handler sets to the traceback of an error
    // the scripts' own handler did not take.
    int _errorWhereRef = 0;
    std::unique_ptr<ScriptErrorLog> _errorLog;
    std::uint64_t _unloadedScripts = 0;
    bool _xxteaEnabled = false;
    ScriptFileOutcome _lastScriptFileOutcome = ScriptFileOutcome::Missing;
    double _lastScriptFileResult = 0.0;
    std::string _lastScriptFileResultShown = "nothing";
    std::string _xxteaKey;
    std::string _xxteaSign;
};

} // namespace e2d
