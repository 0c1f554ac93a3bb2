#pragma once
// Tints the target's colour by signed amounts per channel; each result keeps
// its low 8 bits, so a channel pushed past 255 wraps.

#include "2d/actions/ActionInterval.h"

#include <cstdint>

namespace e2d {

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue);
    bool initWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue);

    TintBy* clone() const override { return create(_duration, _deltaR, _deltaG, _deltaB); }
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintBy() = default;

    std::int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0;
    std::int16_t _fromR = 0, _fromG = 0, _fromB = 0;
};

} // namespace e2d
