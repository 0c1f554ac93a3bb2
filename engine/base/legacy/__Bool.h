#pragma once
// A reference-counted boolean for the legacy containers and the scripts.

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/legacy/DataVisitor.h"

namespace e2d {

class __Bool : public Ref, public Clonable {
public:
    // Autoreleased; null when out of memory.
    static __Bool* create(bool v);
    static __Bool* createBool(bool v) { return create(v); }

    explicit __Bool(bool v) : _value(v) {}
    bool getValue() const { return _value; }

    virtual void acceptVisitor(DataVisitor& visitor);
    // A new autoreleased object with the same value.
    __Bool* clone() const override;

private:
    bool _value;
};

} // namespace e2d
