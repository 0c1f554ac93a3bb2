#pragma once
// A command standing for a whole nested render queue, and the manager that
// hands out the queue ids (queues are created on demand, never removed).

#include "renderer/RenderCommand.h"
#include "renderer/RendererFoundation.h"

#include <unordered_map>
#include <vector>

namespace e2d {

class GroupCommandManager : public Ref {
public:
    GroupCommandManager();
    ~GroupCommandManager() override;

    int getGroupID();
    void releaseGroupID(int groupID);

private:
    std::unordered_map<int, bool> _groupMapping;
    std::vector<int> _unusedIDs;
};

class GroupCommand : public RenderCommand {
public:
    GroupCommand();
    ~GroupCommand() override;

    void init(float globalOrder);
    int getRenderQueueID() const { return _renderQueueID; }

protected:
    int _renderQueueID = -1;
};

} // namespace e2d
