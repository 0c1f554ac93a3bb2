#pragma once
// Native object tracking and script function references on top of the
// binding runtime: one user value per native object for the object's whole
// life (held by the value root), upgraded to a more specific script type
// when pushed as one, and cleared when the object dies so scripts see a
// null object instead of freed memory. Main thread only.

#include <cstdint>

struct lua_State;
struct tolua_Error;

namespace e2d {

class Ref;

// Registry tables of the tracking.
inline constexpr const char* kRefIdPtrMapping = "toluafix_refid_ptr_mapping";
inline constexpr const char* kRefIdTypeMapping = "toluafix_refid_type_mapping";
inline constexpr const char* kRefIdFunctionMapping = "toluafix_refid_function_mapping";
inline constexpr const char* kValueRoot = "tolua_value_root";

// Opens the binding runtime with the value root and the additions to the
// script table "tolua".
void toluaOpenWithAdditions(lua_State* L);
// Creates the three mapping tables in the registry.
void toluafixOpen(lua_State* L);

// The script type a native object is pushed as: the registered type of its
// run-time class, else the default; null for a null object.
const char* getScriptTypeName(Ref* object, const char* defaultName);

// Gives the object its script id on first push and pushes its user value
// with the value root. 0, or -1 (and nil pushed) for a null object or id.
int pushScriptObject(lua_State* L, std::uint32_t objectId, std::int32_t* scriptId, Ref* object, const char* typeName);
// Convenience over pushScriptObject: nil for a null object.
void pushLuaObject(lua_State* L, const char* typeName, Ref* object);
// Clears the script side of a destroyed object: 0 cleared, -1 nothing to do
// or broken record, -2 unknown id, -3 no user value.
int removeScriptObjectById(lua_State* L, int scriptId);

// Push of a typed pointer without (plain) or with the value root. An
// unregistered type name pushes nil, so the caller's count stays right.
void pushUserType(lua_State* L, void* pointer, const char* typeName);
void pushUserTypeWithRoot(lua_State* L, void* pointer, const char* typeName);
void addValueToRoot(lua_State* L, void* pointer);
void removeValueFromRoot(lua_State* L, void* pointer);

// Handler ids: stores the function at an absolute index under a new id
// (0 when it is not a function); ids start at 1 and are never reused.
int refScriptFunction(lua_State* L, int absoluteIndex);
void getScriptFunctionById(lua_State* L, int handlerId);
void removeScriptFunctionById(lua_State* L, int handlerId);
// For bindings: true when the index is on the stack and holds a function.
bool isScriptFunction(lua_State* L, int index, const char* typeName, int defaultFlag, tolua_Error* error);

} // namespace e2d
