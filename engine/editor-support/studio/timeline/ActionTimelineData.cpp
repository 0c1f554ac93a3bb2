/*
 * Allocates an action tag holder, sets its tag and hands it to the autorelease pool.
 */
#include "editor-support/studio/timeline/ActionTimelineData.h"

#include <new>

namespace studio {
namespace timeline {

ActionTimelineData* ActionTimelineData::create(int actionTag)
{
    auto* data = new (std::nothrow) ActionTimelineData();
    if (data && data->init(actionTag)) {
        data->autorelease();
        return data;
    }
    // Also reached after a failed allocation: deleting null does nothing.
    delete data;
    return nullptr;
}

bool ActionTimelineData::init(int actionTag)
{
    _actionTag = actionTag;
    return true;
}

} // namespace timeline
} // namespace studio
