#pragma once
// A render command that runs a callback at its place in the queue.

#include "renderer/RenderCommand.h"

#include <functional>

namespace e2d {

class CustomCommand : public RenderCommand {
public:
    CustomCommand() { _type = Type::CUSTOM_COMMAND; }
    ~CustomCommand() override = default;

    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags)
    {
        RenderCommand::init(globalZOrder, modelViewTransform, flags);
    }
    void init(float globalZOrder) { _globalOrder = globalZOrder; }

    void execute()
    {
        if (func)
            func();
    }

    std::function<void()> func;
};

} // namespace e2d
