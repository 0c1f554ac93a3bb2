/*
 * Takes a picture of one scene and sweeps it with a progress timer from one percentage to another.
 * prepareProgress picks the scene and the range, and createProgressTimer turns the captured
 * texture into a timer; subclasses override these to shape the sweep. onEnter calls them in that
 * order around the capture, then runs the sweep and finishes. The timer is a tagged child, which
 * onExit removes.
 */
#include "2d/transitions/TransitionProgress.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Director.h"
#include "2d/draw/ProgressFromTo.h"
#include "2d/draw/ProgressTimer.h"
#include "2d/draw/RenderTexture.h"
#include "2d/sprites/Sprite.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionProgress* TransitionProgress::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionProgress(),
                            [&](TransitionProgress* made) { return made->initWithDuration(duration, scene); });
}

void TransitionProgress::orderScenes()
{
    // The outgoing scene is kept on top.
    _isInSceneOnTop = false;
}

// By default the outgoing picture is swept away, from fully shown at 100 to gone at 0. An override
// must set all three fields, because onEnter reads them without checks.
void TransitionProgress::prepareProgress()
{
    _sceneToBeModified = _outScene;
    _from = 100.0f;
    _to = 0.0f;
}

// The base class offers no timer, so used as it stands it waits out the duration without a sweep.
ProgressTimer* TransitionProgress::createProgressTimer(RenderTexture*)
{
    return nullptr;
}

// Centres the timer on the window so that its picture lines up with the scene it was taken from.
// The texture must not be null.
ProgressTimer* TransitionProgress::makeTimer(RenderTexture* texture)
{
    ProgressTimer* timer = ProgressTimer::create(texture->getSprite());
    if (!timer)
        return nullptr;
    timer->getSprite()->setFlippedY(true);
    const Size& size = Director::getInstance()->getWinSize();
    timer->setPosition(size.width / 2, size.height / 2);
    timer->setAnchorPoint(Vec2(0.5f, 0.5f));
    return timer;
}

// Helper for bar-shaped sweeps: the midpoint and change rate set where the bar grows from and
// along which axes. The percentage is only the starting value, as the sweep in onEnter then drives
// it.
ProgressTimer* TransitionProgress::makeBarTimer(RenderTexture* texture, const Vec2& midpoint, const Vec2& barChangeRate,
                                                float percentage)
{
    ProgressTimer* timer = makeTimer(texture);
    if (!timer)
        return nullptr;
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(midpoint);
    timer->setBarChangeRate(barChangeRate);
    timer->setPercentage(percentage);
    return timer;
}

void TransitionProgress::onEnter()
{
    TransitionScene::onEnter();
    // Has to precede the capture, which draws the scene chosen here.
    prepareProgress();

    const Size& size = Director::getInstance()->getWinSize();
    RenderTexture* texture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                                   Texture2D::PixelFormat::RGBA8888, 0x88F0);
    ProgressTimer* timer = nullptr;
    if (texture) {
        texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
        texture->setPosition(size.width / 2, size.height / 2);
        texture->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Clears to opaque black, so parts the scene leaves undrawn do not turn out transparent in
        // the picture.
        texture->beginWithClear(0, 0, 0, 1);
        _sceneToBeModified->visit();
        texture->end();
        timer = createProgressTimer(texture);
    }
    // Done only after the capture, since the outgoing scene has to be visible to be drawn. From
    // here its picture stands in for it, and the sweep uncovers the live incoming scene. If
    // another scene was chosen, the outgoing one stays visible beneath the sweep.
    if (_sceneToBeModified == _outScene)
        hideOutShowIn();

    auto* done = CallFunc::create([this] { finish(); });
    if (!timer) {
        // Nothing to sweep: the transition still lasts its duration and ends
        // on the incoming scene, so the caller's scene change is not lost.
        runAction(Sequence::create(DelayTime::create(_duration), done, nullptr));
        return;
    }
    timer->runAction(Sequence::create(ProgressFromTo::create(_duration, _from, _to), done, nullptr));
    addChild(timer, 2, kProgressTimerTag);
}

void TransitionProgress::onExit()
{
    removeChildByTag(kProgressTimerTag, true);
    TransitionScene::onExit();
}

} // namespace e2d
