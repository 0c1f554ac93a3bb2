#pragma once
// A node for tests that cascades colour and opacity and counts the updates
// of its shown colour and opacity it is given.

#include "2d/core/Node.h"

#include <cstdint>

namespace e2d::test {

class UpdateCountingNode : public Node {
public:
    static UpdateCountingNode* create()
    {
        auto* node = new UpdateCountingNode();
        node->init();
        node->autorelease();
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
        return node;
    }
    void updateDisplayedColor(const Color3B& parentColor) override
    {
        ++colourUpdates;
        Node::updateDisplayedColor(parentColor);
    }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override
    {
        ++opacityUpdates;
        Node::updateDisplayedOpacity(parentOpacity);
    }
    int colourUpdates = 0;
    int opacityUpdates = 0;
};

} // namespace e2d::test
