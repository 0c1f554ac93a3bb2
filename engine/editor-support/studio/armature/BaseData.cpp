/*
 * Copies bone states, subtracts one from another for tweening, and converts their colours to and
 * from bytes. A difference is stored in the same fields as a state, so the object that receives it
 * no longer holds a pose of its own.
 */
#include "editor-support/studio/armature/BaseData.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <new>

namespace studio {

namespace {
constexpr double kHalfTurn = 3.141592653589793;
// 2π rounded to single precision, as the range limiting subtracts it.
constexpr float kFullTurnF = 6.2831855f;

// The difference of two colour values from a file, held to the range of an
// int (values far outside a channel's range would overflow it).
int channelDifference(int to, int from)
{
    // Subtracting in 64 bits keeps INT_MAX minus -1 from overflowing before the clamp brings it
    // back to INT_MAX.
    const std::int64_t difference = static_cast<std::int64_t>(to) - from;
    return static_cast<int>(std::clamp<std::int64_t>(difference, INT_MIN, INT_MAX));
}
} // namespace

BaseData* BaseData::create()
{
    auto* data = new (std::nothrow) BaseData();
    if (data) {
        data->autorelease();
    }
    return data;
}

void BaseData::copy(const BaseData* source)
{
    if (!source) {
        return;
    }
    x = source->x;
    y = source->y;
    zOrder = source->zOrder;
    skewX = source->skewX;
    skewY = source->skewY;
    scaleX = source->scaleX;
    scaleY = source->scaleY;
    tweenRotation = source->tweenRotation;
    hasColorInfo = source->hasColorInfo;
    alpha = source->alpha;
    red = source->red;
    green = source->green;
    blue = source->blue;
}

void BaseData::computeDelta(BaseData* from, BaseData* to, bool limitRotation)
{
    if (!from || !to) {
        return;
    }
    // zOrder and tweenRotation are not part of the difference; this object keeps the values it
    // had.
    x = to->x - from->x;
    y = to->y - from->y;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;

    // This object's own flag counts as well, so once it is set, further calls keep computing
    // colours even between two states without colour.
    if (hasColorInfo || from->hasColorInfo || to->hasColorInfo) {
        alpha = channelDifference(to->alpha, from->alpha);
        red = channelDifference(to->red, from->red);
        green = channelDifference(to->green, from->green);
        blue = channelDifference(to->blue, from->blue);
        hasColorInfo = true;
    } else {
        alpha = red = green = blue = 0;
        hasColorInfo = false;
    }

    // One turn at most is taken off or added, which is enough while the difference stays below
    // three half turns. A skew of 4.0 becomes about -2.283.
    if (limitRotation) {
        for (float* skew : {&skewX, &skewY}) {
            if (static_cast<double>(*skew) > kHalfTurn) {
                *skew -= kFullTurnF;
            }
            if (static_cast<double>(*skew) < -kHalfTurn) {
                *skew += kFullTurnF;
            }
        }
    }

    // Comes after the limiting, which would otherwise cancel requested turns. The two skews get
    // opposite signs because that is how a rotation is stored: a value of 1 adds 2π to skewX and
    // takes 2π from skewY.
    if (to->tweenRotation != 0.0f) {
        const double turns = static_cast<double>(to->tweenRotation) * kHalfTurn * 2.0;
        skewX = static_cast<float>(static_cast<double>(skewX) + turns);
        skewY = static_cast<float>(static_cast<double>(skewY) - turns);
    }
}

void BaseData::setColor(const e2d::Color4B& color)
{
    // Leaves hasColorInfo as it is; a caller that wants the colour to count in computeDelta sets
    // the flag itself.
    red = color.r;
    green = color.g;
    blue = color.b;
    alpha = color.a;
}

e2d::Color4B BaseData::getColor()
{
    // Masking wraps rather than clamps: 300 becomes 44 and -1 becomes 255.
    return e2d::Color4B(static_cast<uint8_t>(red & 0xff), static_cast<uint8_t>(green & 0xff),
                        static_cast<uint8_t>(blue & 0xff), static_cast<uint8_t>(alpha & 0xff));
}

} // namespace studio
