/*
 * Sets a node's colour on entry and, while the key tweens, moves red, green and blue separately
 * towards the next key. onEnter stores the signed channel differences that applyInterpolated later
 * reads, so entry has to come before interpolation.
 */
#include "editor-support/studio/timeline/ColorFrame.h"

#include "2d/core/Node.h"
#include "math/TruncatedInt.h"

#include <cstdint>
#include <new>

namespace studio {
namespace timeline {

namespace {
// With from 200, delta -100 and percent 0.25 the result is 175.
std::uint8_t channelAt(std::uint8_t from, int delta, float percent)
{
    // Truncated towards zero, then kept to a byte; an eased percent far
    // outside 0..1 ends at the integer range first.
    return static_cast<std::uint8_t>(e2d::truncatedInt(static_cast<float>(from) + static_cast<float>(delta) * percent));
}
} // namespace

ColorFrame* ColorFrame::create()
{
    auto* frame = new (std::nothrow) ColorFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void ColorFrame::onEnter(Frame* nextFrame, int /*currentFrameIndex*/)
{
    if (!_node) {
        return;
    }
    _node->setColor(_color);
    if (_tween) {
        const auto* next = dynamic_cast<const ColorFrame*>(nextFrame);
        // Without a following ColorFrame the target is this key's own colour, which makes all
        // three deltas zero and holds the colour.
        const e2d::Color3B target = next ? next->_color : _color;
        _deltaRed = static_cast<int>(target.r) - static_cast<int>(_color.r);
        _deltaGreen = static_cast<int>(target.g) - static_cast<int>(_color.g);
        _deltaBlue = static_cast<int>(target.b) - static_cast<int>(_color.b);
    }
}

void ColorFrame::applyInterpolated(float percent)
{
    // With all deltas zero, the colour set on entry stands and the node is not written again each
    // step.
    if (_node && (_deltaRed != 0 || _deltaGreen != 0 || _deltaBlue != 0)) {
        _node->setColor(e2d::Color3B(channelAt(_color.r, _deltaRed, percent), channelAt(_color.g, _deltaGreen, percent),
                                     channelAt(_color.b, _deltaBlue, percent)));
    }
}

Frame* ColorFrame::clone() const
{
    ColorFrame* frame = ColorFrame::create();
    if (frame) {
        frame->setColor(_color);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
