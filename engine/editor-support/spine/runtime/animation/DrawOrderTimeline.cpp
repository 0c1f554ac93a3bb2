/*
 * Switches the skeleton's draw order to the one keyed at or before the requested time. Orders are
 * swapped whole, so alpha plays no part. Before the first key the blend decides whether the setup
 * order comes back or the current one stays.
 */
#include "editor-support/spine/runtime/animation/DrawOrderTimeline.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <algorithm>

namespace spine {

DrawOrderTimeline::DrawOrderTimeline(int frameCount)
    : _times(static_cast<std::size_t>(frameCount)), _orders(static_cast<std::size_t>(frameCount))
{
}

void DrawOrderTimeline::setFrame(int frame, float time, std::vector<int> drawOrder)
{
    _times[static_cast<std::size_t>(frame)] = time;
    _orders[static_cast<std::size_t>(frame)] = std::move(drawOrder);
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float, MixBlend blend,
                              MixDirection direction) const
{
    if (direction == MixDirection::Out && blend == MixBlend::Setup) {
        skeleton.setDrawOrderToSetupPose();
        return;
    }
    if (_times.empty() || time < _times.front()) {
        if (blend == MixBlend::Setup || blend == MixBlend::First)
            skeleton.setDrawOrderToSetupPose();
        return;
    }
    // upper_bound finds the first key later than time, so the one before it is in force: with keys
    // at 0, 1 and 2, time 1 gives 2 - 1 = 1. The early return above keeps this from going below 0,
    // and the search needs ascending key times.
    const std::size_t frame =
        static_cast<std::size_t>(std::upper_bound(_times.begin(), _times.end(), time) - _times.begin()) - 1;
    const std::vector<int>& order = _orders[frame];
    if (order.empty()) {
        skeleton.setDrawOrderToSetupPose();
        return;
    }
    const std::vector<Slot*>& slots = skeleton.getSlots();
    std::vector<Slot*>& drawOrder = skeleton.getDrawOrder();
    // Indices refer to the skeleton's slot list, not to the current draw order, so the result does
    // not depend on an order applied earlier.
    for (std::size_t i = 0; i < order.size() && i < drawOrder.size(); ++i)
        drawOrder[i] = slots[static_cast<std::size_t>(order[i])];
}

} // namespace spine
