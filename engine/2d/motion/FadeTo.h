#pragma once
// Fades the target's opacity to a value.

#include "2d/actions/ActionInterval.h"

#include <cstdint>

namespace e2d {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    bool initWithDuration(float duration, std::uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    // The target's opacity when the action last started.
    std::uint8_t getFromOpacity() const { return _fromOpacity; }

protected:
    FadeTo() = default;

    std::uint8_t _toOpacity = 0;
    std::uint8_t _fromOpacity = 0;
};

} // namespace e2d
