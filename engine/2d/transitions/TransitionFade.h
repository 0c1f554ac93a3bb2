#pragma once
// The screen fades to a colour, the scenes swap behind it, and the colour
// fades away again over the incoming scene.

#include "2d/transitions/TransitionScene.h"
#include "math/Color3B.h"
#include "math/Color4B.h"

namespace e2d {

class TransitionFade : public TransitionScene {
public:
    // The child tag of the layer the fading transitions draw.
    static constexpr int kSceneFade = static_cast<int>(0xFADEFADE);

    // Null when the transition cannot be initialised.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    // Through black.
    static TransitionFade* create(float duration, Scene* scene);

    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    bool initWithDuration(float duration, Scene* scene);

    void onEnter() override;
    void onExit() override;

protected:
    TransitionFade() = default;
    Color4B _color;
};

} // namespace e2d
