#pragma once
// A node of the caller's placed in a RichText's line; retained while the
// element lives.

#include "ui/richtext/RichElement.h"

#include <cstdint>

namespace e2d {

class Node;

namespace ui {

class RichElementCustomNode : public RichElement {
public:
    // Autoreleased.
    static RichElementCustomNode* create(int tag, const Color3B& color, std::uint8_t opacity, Node* customNode);

    ~RichElementCustomNode() override;

    bool init(int tag, const Color3B& color, std::uint8_t opacity, Node* customNode);

    Node* getCustomNode() const { return _customNode; }

protected:
    RichElementCustomNode() : RichElement(Type::CUSTOM) {}

    Node* _customNode = nullptr;
};

} // namespace ui
} // namespace e2d
