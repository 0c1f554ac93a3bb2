#pragma once
// A reference-counted 32-bit integer for the legacy containers and the scripts.

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/legacy/DataVisitor.h"

namespace e2d {

class __Integer : public Ref, public Clonable {
public:
    // Autoreleased; null when out of memory.
    static __Integer* create(int v);
    static __Integer* createInteger(int v) { return create(v); }

    explicit __Integer(int v) : _value(v) {}
    int getValue() const { return _value; }

    virtual void acceptVisitor(DataVisitor& visitor);
    // A new autoreleased object with the same value.
    __Integer* clone() const override;

private:
    int _value;
};

} // namespace e2d
