#pragma once
// Both scenes are captured once, when the transition starts, into two
// window-sized render textures; the outgoing picture then fades out over
// the incoming one. Changes to either scene during the transition are not
// seen. When a picture cannot be captured the transition ends at once.

#include "2d/transitions/TransitionScene.h"

namespace e2d {

class RenderTexture;

class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);

    void onEnter() override;
    void onExit() override;
    // The scenes show only through the captured pictures.
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;

protected:
    TransitionCrossFade() = default;
    // A window-sized texture holding one drawing of the scene; null when it
    // cannot be made.
    RenderTexture* capture(Scene* scene);
};

} // namespace e2d
