/*
 * Builds, copies, moves and destroys a tagged value whose type field says which of its members is
 * meaningful. The static factories fill a default value and return it; text, dictionaries and
 * arrays sit behind unique pointers, so they are allocated just for the types that need them.
 * Copying clones nested containers through the same copy constructor, while moving transfers the
 * pointers and the object reference. An object's reference is taken in ccobjectValue and copyFrom
 * and given back in releaseContent, which the destructor runs.
 */
#include "scripting/lua-bindings/conversions/LuaValue.h"

#include <utility>

namespace e2d {

namespace {
// The getters return references, so these constants give them something lasting to refer to when a
// value holds no such content.
const std::string kEmptyLuaString;
const LuaValueDict kEmptyLuaDict;
const LuaValueArray kEmptyLuaArray;
} // namespace

LuaValue LuaValue::intValue(int value)
{
    LuaValue v;
    v._type = LuaValueType::Integer;
    v._int = value;
    return v;
}

LuaValue LuaValue::floatValue(float value)
{
    LuaValue v;
    v._type = LuaValueType::Float;
    v._float = value;
    return v;
}

LuaValue LuaValue::booleanValue(bool value)
{
    LuaValue v;
    v._type = LuaValueType::Boolean;
    v._bool = value;
    return v;
}

LuaValue LuaValue::stringValue(const char* text)
{
    return stringValue(std::string(text ? text : ""));
}

LuaValue LuaValue::stringValue(const std::string& text)
{
    LuaValue v;
    v._type = LuaValueType::String;
    v._string = std::make_unique<std::string>(text);
    return v;
}

LuaValue LuaValue::dictValue(const LuaValueDict& dict)
{
    LuaValue v;
    v._type = LuaValueType::Dict;
    v._dict = std::make_unique<LuaValueDict>(dict);
    return v;
}

LuaValue LuaValue::arrayValue(const LuaValueArray& array)
{
    LuaValue v;
    v._type = LuaValueType::Array;
    v._array = std::make_unique<LuaValueArray>(array);
    return v;
}

LuaValue LuaValue::ccobjectValue(Ref* object, const char* typeName)
{
    LuaValue v;
    v._type = LuaValueType::Object;
    v._object = object;
    // A null object is accepted: the value keeps type Object and has nothing to release later.
    if (object) {
        object->retain();
    }
    v._objectTypename = typeName ? typeName : "";
    return v;
}

LuaValue::LuaValue(const LuaValue& other)
{
    copyFrom(other);
}

LuaValue::LuaValue(LuaValue&& other) noexcept
    : _type(other._type), _int(other._int), _float(other._float), _bool(other._bool), _object(other._object),
      _string(std::move(other._string)), _dict(std::move(other._dict)), _array(std::move(other._array)),
      _objectTypename(std::move(other._objectTypename))
{
    // Without this reset both values would release the one reference that was retained. The source
    // then reads as type Integer, though its number fields stay as they were.
    other._object = nullptr;
    other._type = LuaValueType::Integer;
}

LuaValue& LuaValue::operator=(const LuaValue& other)
{
    if (this != &other) {
        // Copy first: the other may live inside this value's own containers.
        LuaValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LuaValue& LuaValue::operator=(LuaValue&& other) noexcept
{
    if (this != &other) {
        // The old content moves into a local that dies at the end of this block, after the fields
        // of other have been read. So other may be an element of this value's own array or
        // dictionary.
        LuaValue old(std::move(*this));
        _type = other._type;
        _int = other._int;
        _float = other._float;
        _bool = other._bool;
        _object = other._object;
        _string = std::move(other._string);
        _dict = std::move(other._dict);
        _array = std::move(other._array);
        _objectTypename = std::move(other._objectTypename);
        other._object = nullptr;
        other._type = LuaValueType::Integer;
    }
    return *this;
}

LuaValue::~LuaValue()
{
    releaseContent();
}

void LuaValue::releaseContent()
{
    if (_type == LuaValueType::Object && _object) {
        // The pointer is cleared before the release, so code run by the object's destruction no
        // longer finds it here.
        Ref* object = _object;
        _object = nullptr;
        object->release();
    }
}

// Expects a freshly constructed target: it neither releases an object already held nor clears
// containers that other lacks. Assignment therefore goes through a new copy and a move.
void LuaValue::copyFrom(const LuaValue& other)
{
    _type = other._type;
    _int = other._int;
    _float = other._float;
    _bool = other._bool;
    if (other._string) {
        _string = std::make_unique<std::string>(*other._string);
    }
    if (other._dict) {
        _dict = std::make_unique<LuaValueDict>(*other._dict);
    }
    if (other._array) {
        _array = std::make_unique<LuaValueArray>(*other._array);
    }
    if (other._type == LuaValueType::Object) {
        _object = other._object;
        if (_object) {
            _object->retain();
        }
        _objectTypename = other._objectTypename;
    }
}

const std::string& LuaValue::stringValue() const
{
    return _string ? *_string : kEmptyLuaString;
}

const LuaValueDict& LuaValue::dictValue() const
{
    return _dict ? *_dict : kEmptyLuaDict;
}

const LuaValueArray& LuaValue::arrayValue() const
{
    return _array ? *_array : kEmptyLuaArray;
}

} // namespace e2d
