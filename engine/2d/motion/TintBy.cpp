/*
 * Adds signed amounts to a node's colour over time. A start stores the node's colour as the base,
 * and each update works out every channel from that base, so rounding does not build up from one
 * update to the next.
 */
#include "2d/motion/TintBy.h"

#include "2d/core/Node.h"
#include "math/TruncatedInt.h"

#include <new>

namespace e2d {

TintBy* TintBy::create(float duration, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue)
{
    return initialised(new (std::nothrow) TintBy(), duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::initWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

TintBy* TintBy::reverse() const
{
    // Negating a 16-bit value gives an int, hence the casts back.
    return create(_duration, static_cast<std::int16_t>(-_deltaR), static_cast<std::int16_t>(-_deltaG),
                  static_cast<std::int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        const Color3B& color = target->getColor();
        _fromR = color.r;
        _fromG = color.g;
        _fromB = color.b;
    }
}

namespace {

// From 250 with delta 10, time 1 gives 260, kept as 4; from 5 with delta -10 it gives -5, kept as
// 251.
std::uint8_t tintByChannel(std::int16_t from, std::int16_t delta, float time)
{
    // Kept to a byte; an eased time far outside 0..1 ends at the integer
    // range first.
    return static_cast<std::uint8_t>(truncatedInt(from + delta * time) & 0xFF);
}

} // namespace

void TintBy::update(float time)
{
    if (_target) {
        _target->setColor(Color3B(tintByChannel(_fromR, _deltaR, time), tintByChannel(_fromG, _deltaG, time),
                                  tintByChannel(_fromB, _deltaB, time)));
    }
}

} // namespace e2d
