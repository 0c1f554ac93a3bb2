#pragma once
// Queues one stencil-clipped pass of a clipping node: its group command,
// then the manager's onBeforeVisit, the stencil shape (drawStencil), the
// manager's onAfterDrawStencil, the clipped content (drawContent) and the
// manager's onAfterVisit, each step a custom command in the group, so the GL
// work runs in visit order inside Renderer::render. The commands are the
// node's own (they must outlive the frame).

#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/Renderer.h"
#include "renderer/StencilStateManager.h"

namespace e2d {

struct StencilClipCommands {
    GroupCommand& group;
    CustomCommand& beforeVisit;
    CustomCommand& afterDrawStencil;
    CustomCommand& afterVisit;
};

template <class DrawStencil, class DrawContent>
void queueStencilClipped(Renderer* renderer, StencilStateManager* manager, float globalZOrder,
                         const StencilClipCommands& commands, DrawStencil&& drawStencil, DrawContent&& drawContent)
{
    commands.group.init(globalZOrder);
    renderer->addCommand(&commands.group);
    renderer->pushGroup(commands.group.getRenderQueueID());

    commands.beforeVisit.init(globalZOrder);
    commands.beforeVisit.func = [manager] { manager->onBeforeVisit(); };
    renderer->addCommand(&commands.beforeVisit);

    drawStencil();

    commands.afterDrawStencil.init(globalZOrder);
    commands.afterDrawStencil.func = [manager] { manager->onAfterDrawStencil(); };
    renderer->addCommand(&commands.afterDrawStencil);

    drawContent();

    commands.afterVisit.init(globalZOrder);
    commands.afterVisit.func = [manager] { manager->onAfterVisit(); };
    renderer->addCommand(&commands.afterVisit);

    renderer->popGroup();
}

} // namespace e2d
