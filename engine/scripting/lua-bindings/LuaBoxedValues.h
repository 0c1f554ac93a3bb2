#pragma once
// Counted boxes for plain script results collected into engine arrays
// (LuaStack::executeFunctionReturnArray). Created autoreleased.

#include "base/Ref.h"

#include <string>
#include <utility>

namespace e2d {

template <class T>
class ScriptBox : public Ref {
public:
    static ScriptBox* create(T value)
    {
        auto* box = new ScriptBox(std::move(value));
        box->autorelease();
        return box;
    }
    const T& getValue() const { return _value; }

private:
    explicit ScriptBox(T value) : _value(std::move(value)) {}
    T _value;
};

using ScriptBool = ScriptBox<bool>;
using ScriptDouble = ScriptBox<double>;
using ScriptInteger = ScriptBox<int>;
using ScriptString = ScriptBox<std::string>;

} // namespace e2d
