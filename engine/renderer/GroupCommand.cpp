/*
 * Gives group commands a render queue id of their own and recycles the ids when commands die. The
 * manager hands out the most recently released id first and asks the renderer for a new queue only
 * when none is free. Commands reach the manager through the current renderer; one created without
 * a renderer holds -1 and has nothing to release.
 */
#include "renderer/GroupCommand.h"

#include "base/Log.h"

#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"

namespace e2d {

namespace {

GroupCommandManager* currentGroupCommandManager()
{
    Renderer* renderer = RenderEnvironment::getRenderer();
    return renderer ? renderer->getGroupCommandManager() : nullptr;
}

} // namespace

GroupCommandManager::GroupCommandManager()
{
    _groupMapping.max_load_factor(1.0f);
}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID()
{
    int groupID = 0;
    if (!_unusedIDs.empty()) {
        groupID = _unusedIDs.back();
        _unusedIDs.pop_back();
    } else {
        Renderer* renderer = RenderEnvironment::getRenderer();
        if (!renderer) {
            // Queue 0 is the frame's own queue: handing it out would make the
            // group draw itself.
            log("GroupCommandManager: no renderer to create a render queue");
            return -1;
        }
        groupID = renderer->createRenderQueue();
    }
    _groupMapping[groupID] = true;
    return groupID;
}

// Call this once for each id obtained: an id released twice would be handed to two groups.
void GroupCommandManager::releaseGroupID(int groupID)
{
    _groupMapping[groupID] = false;
    _unusedIDs.push_back(groupID);
}

GroupCommand::GroupCommand()
{
    _type = Type::GROUP_COMMAND;
    if (GroupCommandManager* manager = currentGroupCommandManager())
        _renderQueueID = manager->getGroupID();
}

GroupCommand::~GroupCommand()
{
    if (_renderQueueID >= 0)
        if (GroupCommandManager* manager = currentGroupCommandManager())
            manager->releaseGroupID(_renderQueueID);
}

void GroupCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
    if (GroupCommandManager* manager = currentGroupCommandManager()) {
        // The released id goes to the back of the list and getGroupID takes from the back, so a
        // command holding 3 gets 3 again. One that still holds -1 gets its first id here.
        if (_renderQueueID >= 0)
            manager->releaseGroupID(_renderQueueID);
        _renderQueueID = manager->getGroupID();
    }
}

} // namespace e2d
