/*
 * Builds animations from sprite frames, animation frames or images. The init methods and
 * addSpriteFrame add the units of the frames they take to _totalDelayUnits, from which the
 * duration is derived. The static creators hand out autoreleased objects, or null when the
 * allocation fails.
 */
#include "2d/sprites/Animation.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/SpriteFrame.h"
#include "renderer/Texture2D.h"

#include <new>

namespace e2d {

Animation* Animation::create()
{
    auto* animation = new (std::nothrow) Animation();
    if (!animation)
        return nullptr;
    animation->init();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    auto* animation = new (std::nothrow) Animation();
    if (!animation)
        return nullptr;
    animation->initWithSpriteFrames(frames, delay, loops);
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    auto* animation = new (std::nothrow) Animation();
    if (!animation)
        return nullptr;
    animation->initWithAnimationFrames(frames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

// Raises the loop count from the member's default of 0 to 1, so an animation filled frame by frame
// plays once.
bool Animation::init()
{
    _loops = 1;
    _delayPerUnit = 0.0f;
    return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    _delayPerUnit = delay;
    _loops = loops;
    for (SpriteFrame* frame : frames) {
        // Only frames that were really made count towards the total. Four of them with a delay of
        // 0.1 last 0.4 seconds per loop.
        if (AnimationFrame* step = AnimationFrame::create(frame, 1.0f, ValueMap())) {
            _frames.pushBack(step);
            _totalDelayUnits += 1.0f;
        }
    }
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    // setFrames replaces just the list, so the units are summed separately below. Units 1, 2 and 1
    // at 0.5 seconds give 2 seconds.
    setFrames(frames);
    for (AnimationFrame* frame : frames)
        _totalDelayUnits += frame->getDelayUnits();
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    if (AnimationFrame* step = AnimationFrame::create(frame, 1.0f, ValueMap())) {
        _frames.pushBack(step);
        _totalDelayUnits += 1.0f;
    }
}

void Animation::addSpriteFrameWithFile(const std::string& filename)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    // A missing image would add a frame that shows nothing.
    if (!texture)
        return;
    // The rectangle spans the whole image, from the origin to its content size.
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize())));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect)
{
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

Animation* Animation::clone() const
{
    auto* copy = new (std::nothrow) Animation();
    if (!copy)
        return nullptr;
    // Sums the units again from the shared frames; the restore flag is no argument of the init and
    // is copied after it.
    copy->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
    copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    copy->autorelease();
    return copy;
}

} // namespace e2d
