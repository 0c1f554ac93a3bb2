#pragma once
// A tagged value that native code builds to hand a structured result to a
// script handler (dictionaries and arrays of these for request results,
// table-view delegates and similar callbacks). Copies are deep; an object
// value holds one reference on its object per copy.

#include "base/Ref.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

class LuaValue;
using LuaValueDict = std::map<std::string, LuaValue>;
using LuaValueArray = std::vector<LuaValue>;

enum class LuaValueType : int {
    Integer = 0,
    Float = 1,
    Boolean = 2,
    String = 3,
    Dict = 4,
    Array = 5,
    Object = 6,
};

class LuaValue {
public:
    static LuaValue intValue(int value);
    static LuaValue floatValue(float value);
    static LuaValue booleanValue(bool value);
    // A null text gives the empty string.
    static LuaValue stringValue(const char* text);
    static LuaValue stringValue(const std::string& text);
    static LuaValue dictValue(const LuaValueDict& dict);
    static LuaValue arrayValue(const LuaValueArray& array);
    // Retains the object; typeName is the script type it is pushed as.
    static LuaValue ccobjectValue(Ref* object, const char* typeName);

    LuaValue() = default; // integer 0
    LuaValue(const LuaValue& other);
    LuaValue(LuaValue&& other) noexcept;
    LuaValue& operator=(const LuaValue& other);
    LuaValue& operator=(LuaValue&& other) noexcept;
    ~LuaValue();

    LuaValueType getType() const { return _type; }
    int intValue() const { return _int; }
    float floatValue() const { return _float; }
    bool booleanValue() const { return _bool; }
    const std::string& stringValue() const;
    const LuaValueDict& dictValue() const;
    const LuaValueArray& arrayValue() const;
    Ref* ccobjectValue() const { return _object; }
    const std::string& getObjectTypename() const { return _objectTypename; }

private:
    void releaseContent();
    void copyFrom(const LuaValue& other);

    LuaValueType _type = LuaValueType::Integer;
    int _int = 0;
    float _float = 0.0f;
    bool _bool = false;
    Ref* _object = nullptr;
    std::unique_ptr<std::string> _string;
    std::unique_ptr<LuaValueDict> _dict;
    std::unique_ptr<LuaValueArray> _array;
    std::string _objectTypename;
};

} // namespace e2d
