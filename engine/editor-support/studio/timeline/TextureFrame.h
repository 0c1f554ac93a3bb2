#pragma once
// A key that shows a sprite frame (or, failing that, an image file) on its
// node when entered. Only sprites are changed, and their blending is kept.

#include "editor-support/studio/timeline/Frame.h"

#include <string>

namespace e2d {
class Sprite;
}

namespace studio {
namespace timeline {

class TextureFrame : public Frame {
public:
    static TextureFrame* create();

    void setTextureName(const std::string& textureName) { _textureName = textureName; }
    const std::string& getTextureName() const { return _textureName; }

    void setNode(e2d::Node* node) override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    TextureFrame() = default;

    e2d::Sprite* _sprite = nullptr; // the node when it is a sprite; not retained
    std::string _textureName;
};

} // namespace timeline
} // namespace studio
