#pragma once
// Captures one scene once into a render texture and reveals or hides that
// picture with a progress timer over the whole window; the scenes
// themselves do not move. Subclasses choose the shape of the sweep through
// createProgressTimer; this class makes no timer, and then simply shows
// the incoming scene for the duration before handing over.

#include "2d/transitions/TransitionScene.h"

namespace e2d {

class ProgressTimer;
class RenderTexture;

class TransitionProgress : public TransitionScene {
public:
    static constexpr int kProgressTimerTag = 0xC001;

    // Null when the transition cannot be initialised.
    static TransitionProgress* create(float duration, Scene* scene);

    void onEnter() override;
    void onExit() override;
    // The captured picture is drawn above both scenes, so neither goes on top.
    void orderScenes() override;

protected:
    TransitionProgress() = default;
    virtual ProgressTimer* createProgressTimer(RenderTexture* texture);
    // Chooses the scene to capture and the range the sweep runs through.
    virtual void prepareProgress();

    // Shared by the subclasses: a timer over the captured picture, flipped
    // because render targets hold their rows bottom-up.
    static ProgressTimer* makeTimer(RenderTexture* texture);
    // makeTimer as a bar from the midpoint at the rate, showing the percentage.
    static ProgressTimer* makeBarTimer(RenderTexture* texture, const Vec2& midpoint, const Vec2& barChangeRate,
                                       float percentage);

    float _to = 0.0f;
    float _from = 0.0f;
    Scene* _sceneToBeModified = nullptr;
};

} // namespace e2d
