#pragma once
// Implemented by objects that copy deeply (actions, sprite frames,
// animations). The copy is a new object; Ref-based implementations hand it
// back autoreleased.

namespace e2d {

class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

} // namespace e2d
