#pragma once
// Tints the target's colour to a value.

#include "2d/actions/ActionInterval.h"
#include "math/Color3B.h"

#include <cstdint>

namespace e2d {

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);
    bool initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    TintTo* clone() const override;
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintTo() = default;

    Color3B _to;
    Color3B _from;
};

} // namespace e2d
