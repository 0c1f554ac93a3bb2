#pragma once
// A reference-counted double for the legacy containers and the scripts.

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/legacy/DataVisitor.h"

namespace e2d {

class __Double : public Ref, public Clonable {
public:
    // Autoreleased; null when out of memory.
    static __Double* create(double v);
    static __Double* createDouble(double v) { return create(v); }

    explicit __Double(double v) : _value(v) {}
    double getValue() const { return _value; }

    virtual void acceptVisitor(DataVisitor& visitor);
    // A new autoreleased object with the same value.
    __Double* clone() const override;

private:
    double _value;
};

} // namespace e2d
