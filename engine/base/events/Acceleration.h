#pragma once
// One accelerometer sample. Events hold their own copy.

#include "base/Ref.h"

namespace e2d {

class Acceleration : public Ref {
public:
    Acceleration() = default;
    // A copy is a fresh object with the same sample (its own count).
    Acceleration(const Acceleration& other) : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp) {}
    Acceleration& operator=(const Acceleration& other)
    {
        x = other.x;
        y = other.y;
        z = other.z;
        timestamp = other.timestamp;
        return *this;
    }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

} // namespace e2d
