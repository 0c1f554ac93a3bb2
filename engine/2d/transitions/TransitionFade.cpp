/*
 * Fades a colour layer in over the outgoing scene, swaps the scenes while it covers them, and
 * fades it out again. The colour is stored at initialisation and used in onEnter, so
 * initWithDuration must have succeeded before the scene runs.
 */
#include "2d/transitions/TransitionFade.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/Sequence.h"
#include "2d/layers/LayerColor.h"
#include "2d/motion/FadeIn.h"
#include "2d/motion/FadeOut.h"

#include <new>

namespace e2d {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    auto* transition = new (std::nothrow) TransitionFade();
    if (!transition)
        return nullptr;
    // A half-initialised transition would hold no scenes and never end.
    if (!transition->initWithDuration(duration, scene, color)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

TransitionFade* TransitionFade::create(float duration, Scene* scene)
{
    return create(duration, scene, Color3B(0, 0, 0));
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color)
{
    if (!TransitionScene::initWithDuration(duration, scene))
        return false;
    // Alpha 0 makes the layer start out invisible, whatever colour was asked for.
    _color = Color4B(color.r, color.g, color.b, 0);
    return true;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene)
{
    return initWithDuration(duration, scene, Color3B(0, 0, 0));
}

void TransitionFade::onEnter()
{
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(_color);
    // Kept hidden until hideOutShowIn, so the incoming scene cannot show before the colour is
    // opaque.
    _inScene->setVisible(false);
    addChild(layer, 2, kSceneFade);
    Node* fading = getChildByTag(kSceneFade);
    // With a duration of 1 second the colour is full at 0.5, the swap happens there, and finish
    // runs at 1.
    fading->runAction(Sequence::create(FadeIn::create(_duration / 2), CallFunc::create([this] { hideOutShowIn(); }),
                                       FadeOut::create(_duration / 2), CallFunc::create([this] { finish(); }),
                                       nullptr));
}

void TransitionFade::onExit()
{
    TransitionScene::onExit();
    removeChildByTag(kSceneFade, false);
}

} // namespace e2d
