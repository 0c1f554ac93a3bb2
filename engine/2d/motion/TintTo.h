#pragma once
// Tints the target's colour to a value: a TintBy whose amounts are taken
// when the action starts.

#include "2d/motion/TintBy.h"
#include "math/Color3B.h"

#include <cstdint>

namespace e2d {

class TintTo : public TintBy {
public:
    static TintTo* create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);
    bool initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    TintTo* clone() const override { return create(_duration, _to); }
    // A tint to a colour has no opposite.
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    TintTo() = default;

    Color3B _to;
};

} // namespace e2d
