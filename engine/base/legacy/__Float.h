#pragma once
// A reference-counted float for the legacy containers and the scripts.

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/legacy/DataVisitor.h"

namespace e2d {

class __Float : public Ref, public Clonable {
public:
    // Autoreleased; null when out of memory.
    static __Float* create(float v);
    static __Float* createFloat(float v) { return create(v); }

    explicit __Float(float v) : _value(v) {}
    float getValue() const { return _value; }

    virtual void acceptVisitor(DataVisitor& visitor);
    // A new autoreleased object with the same value.
    __Float* clone() const override;

private:
    float _value;
};

} // namespace e2d
