/*
 * Lets scripts supply custom widgets to the GUI reader. A script hands over a class name and two
 * functions; the reader made for them registers itself under that name with the object factory and
 * with GUIReader. The factory later calls createInstance, which runs the first function to make a
 * widget. GUIReader calls applyCustomProperties, which passes the widget and its properties as
 * JSON text to the second.
 */
#include "scripting/lua-bindings/studio/CustomGUIReader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

#include <new>
#include <typeinfo>
#include <vector>

namespace studio {

namespace {

// Every reader made, kept to the end of the run: the object factory and
// GUIReader hold plain pointers to them.
std::vector<CustomGUIReader*>& liveReaders()
{
    // The vector itself is never destroyed, so it stays usable while other static objects are torn
    // down.
    static auto* readers = new std::vector<CustomGUIReader*>();
    return *readers;
}

// Null when there is no engine; it is not created for this.
e2d::LuaStack* engineStack()
{
    e2d::LuaEngine* engine = e2d::LuaEngine::peekInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

} // namespace

// The two function ids pass to the reader, whose destructor gives them up. Null when memory runs
// out.
CustomGUIReader* CustomGUIReader::create(const std::string& className, int createFunction, int setPropertiesFunction)
{
    auto* reader = new (std::nothrow) CustomGUIReader();
    if (reader) {
        liveReaders().push_back(reader);
        reader->init(className, createFunction, setPropertiesFunction);
    }
    return reader;
}

void CustomGUIReader::init(const std::string& className, int createFunction, int setPropertiesFunction)
{
    _className = className;
    _createFunction = createFunction;
    _setPropertiesFunction = setPropertiesFunction;

    e2d::ObjectFactory::TInfo info;
    info.typeName = className;
    // Holds a plain pointer to this reader, which must therefore outlive the factory's entry.
    info.creatorCallable = [this]() { return createInstance(); };
    e2d::ObjectFactory::getInstance()->registerType(info);

    GUIReader* gui = GUIReader::getInstance();
    if (gui) {
        // The callback is a member function and needs the object to call it on, so both maps take
        // the same key. A later reader of the same name replaces this one in both.
        gui->getParseObjectMap()[className] = this;
        gui->getParseCallBackMap()[className] =
            static_cast<GUIReader::ParseCallback>(&CustomGUIReader::applyCustomProperties);
    }
}

CustomGUIReader::~CustomGUIReader()
{
    e2d::LuaEngine* engine = e2d::LuaEngine::peekInstance();
    // An id of 0 stands for no function. Without an engine there is nothing to remove the id from,
    // and it is just cleared.
    for (int* handler : {&_createFunction, &_setPropertiesFunction}) {
        if (*handler != 0 && engine) {
            engine->removeScriptHandler(*handler);
        }
        *handler = 0;
    }
}

// Returns null without an engine or function, or when the script returns nothing. No reference is
// taken on the result here.
e2d::Ref* CustomGUIReader::createInstance()
{
    e2d::LuaStack* stack = engineStack();
    if (!stack || _createFunction == 0) {
        return nullptr;
    }
    e2d::Ref* made = nullptr;
    stack->executeFunctionWithResults(_createFunction, 0, 1, [&made](lua_State* L, int count) {
        if (count > 0) {
            // The results are on top of the stack: with a height of 5 and one result, it is at
            // index 5.
            made = e2d::manual::refObject(L, lua_gettop(L) - count + 1);
        }
        // The callback has to take the results off itself.
        lua_pop(L, count);
    });
    return made;
}

void CustomGUIReader::applyCustomProperties(const std::string& className, e2d::Ref* widget,
                                            const rapidjson::Value& options)
{
    e2d::LuaStack* stack = engineStack();
    if (!stack || _setPropertiesFunction == 0) {
        return;
    }
    // Writing the text back out recurses once per level: bound it first.
    if (!jsonNestingWithin(options, kMaxJsonNesting)) {
        e2d::log("custom widget '%s': its properties nest more than %d levels; not handed to the script",
                 className.c_str(), kMaxJsonNesting);
        return;
    }
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    // The script gets the properties as text, since a rapidjson value means nothing to Lua.
    options.Accept(writer);

    e2d::LuaStack::Frame frame(*stack);
    // The order of the three pushes is the order of the script function's parameters, and their
    // number must match the 3 in the call. Lengths are passed, so neither text depends on a
    // terminator.
    stack->pushString(className.c_str(), static_cast<int>(className.size()));
    stack->pushObject(widget, "cc.Ref");
    stack->pushString(text.GetString(), static_cast<int>(text.GetSize()));
    stack->executeFunctionByHandler(_setPropertiesFunction, 3);
}

} // namespace studio

namespace e2d {

namespace {

constexpr const char* kType = "ccs.CustomGUIReader";

int customGUIReaderCreate(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    // The three arguments are in slots 2 to 4. A number passes as the class name too, as
    // lua_isstring accepts it, and the test ensures that lua_tostring below does not give null.
    if (argc != 3 || !lua_isstring(L, 2)) {
        return manual::countError(L, manual::kCountF5, "ccs.CustomGUIReader:create", argc, 3);
    }
    const std::string className = lua_tostring(L, 2);
    // Referenced after the count check, so a refused call leaves no function held.
    const int createFunction = refScriptFunction(L, 3);
    const int setPropertiesFunction = refScriptFunction(L, 4);
    studio::CustomGUIReader* reader = studio::CustomGUIReader::create(className, createFunction, setPropertiesFunction);
    manual::pushObject(L, reader, kType);
    return 1;
}

} // namespace

int registerCustomGUIReader(lua_State* L)
{
    tolua_open(L);
    // "cc.Ref" is the base type, and create is the one function the class gets here.
    manual::registerClass(L, "ccs", "CustomGUIReader", kType, "cc.Ref", nullptr, {{"create", customGUIReaderCreate}});
    LuaTypeMaps::add(&typeid(studio::CustomGUIReader), "CustomGUIReader", kType);
    return 1;
}

} // namespace e2d
