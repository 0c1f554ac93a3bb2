/*
 * Drives a skeleton from an animation state and passes the state's events to listener functions.
 * initialize makes the state once a skeleton exists and stores this node in the state's
 * rendererObject, from which forwardStateEvent finds its way back to dispatchStateEvent. Each
 * update advances the state, applies it to the skeleton and then computes the world transforms, in
 * that order.
 */
#include "editor-support/spine/SkeletonAnimation.h"

#include "base/Log.h"
#include "base/RefMaking.h"
#include "editor-support/spine/runtime/animation/AnimationStateData.h"
#include "editor-support/spine/runtime/data/Atlas.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <new>

namespace spine {

namespace {

// The state's listener: hands every event to the node stored in the state.
void forwardStateEvent(AnimationState* state, EventType type, spTrackEntry* entry, spEvent* event)
{
    if (auto* node = static_cast<SkeletonAnimation*>(state->rendererObject))
        node->dispatchStateEvent(entry, type, event);
}

// Calls the listener of that type when it is set.
void dispatchTo(const TrackEntryListeners& listeners, spTrackEntry* entry, EventType type, spEvent* event)
{
    // Stays null for a type that matches no case, and the check after the switch then calls
    // nothing.
    const std::function<void(spTrackEntry*)>* listener = nullptr;
    switch (type) {
    case EventType::Start:
        listener = &listeners.startListener;
        break;
    case EventType::Interrupt:
        listener = &listeners.interruptListener;
        break;
    case EventType::End:
        listener = &listeners.endListener;
        break;
    case EventType::Complete:
        listener = &listeners.completeListener;
        break;
    case EventType::Dispose:
        listener = &listeners.disposeListener;
        break;
    // Handled apart because this listener also takes the event, so its function type differs from
    // the others.
    case EventType::Event:
        if (listeners.eventListener)
            listeners.eventListener(entry, event);
        return;
    }
    if (listener && *listener)
        (*listener)(entry);
}

} // namespace

SkeletonAnimation* SkeletonAnimation::create()
{
    return e2d::initAutoreleased(new (std::nothrow) SkeletonAnimation(),
                                 [](SkeletonAnimation* node) { return node->init(); });
}

// read points to one of the base class's init members, so JSON and binary loading share one path
// for ownership. The && chain stops at the first failure: the skeleton file is read only with an
// atlas in hand and after init() has succeeded.
SkeletonAnimation* SkeletonAnimation::createWithFiles(const std::string& atlasFile,
                                                      bool (SkeletonRenderer::*read)(const std::string&, Atlas*, float),
                                                      const std::string& skeletonFile, float scale)
{
    return e2d::initAutoreleased(new (std::nothrow) SkeletonAnimation(), [&](SkeletonAnimation* node) {
        Atlas* atlas = Atlas::createFromFile(atlasFile);
        if (atlas && node->init() && (node->*read)(skeletonFile, atlas, scale))
            return true;
        // A set _atlas means the node already holds the atlas, and deleting it here too would free
        // it twice. If the atlas itself failed to load, this deletes null, which does nothing.
        if (!node->_atlas)
            delete atlas;
        return false;
    });
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJsonFile,
                                                         const std::string& atlasFile, float scale)
{
    return createWithFiles(atlasFile, &SkeletonRenderer::initWithJsonFile, skeletonJsonFile, scale);
}

SkeletonAnimation* SkeletonAnimation::createWithBinaryFile(const std::string& skeletonBinaryFile,
                                                           const std::string& atlasFile, float scale)
{
    return createWithFiles(atlasFile, &SkeletonRenderer::initWithBinaryFile, skeletonBinaryFile, scale);
}

SkeletonAnimation::SkeletonAnimation() = default;

SkeletonAnimation::~SkeletonAnimation()
{
    disposeState();
}

void SkeletonAnimation::disposeState()
{
    if (!_state)
        return;
    // The state deletes its entries without raising events.
    AnimationStateData* data = _ownsAnimationStateData ? _state->getData() : nullptr;
    // The data pointer had to be fetched from the state before this line. The data is deleted
    // after the state that was built on it, and is null here when this node does not own it.
    delete _state;
    _state = nullptr;
    delete data;
    _ownsAnimationStateData = false;
}

// The base class goes first because the state is built from _skeleton. Disposing of the old state
// before making a new one lets this run repeatedly without leaking; with no skeleton, _state
// simply stays null.
void SkeletonAnimation::initialize()
{
    SkeletonRenderer::initialize();
    disposeState();
    if (!_skeleton)
        return;
    _ownsAnimationStateData = true;
    _state = new AnimationState(new AnimationStateData(_skeleton->getData()));
    // forwardStateEvent drops events while this pointer is null, so it is set before any track can
    // play.
    _state->rendererObject = this;
    _state->listener = forwardStateEvent;
}

void SkeletonAnimation::update(float delta)
{
    SkeletonRenderer::update(delta);
    if (!_state || !_skeleton)
        return;
    // A listener may take this node off its parent, its last owner: keep it
    // alive until the update is over, then let the frame's pool have it.
    retain();
    // The base call above received the raw delta, so this scaling reaches only the state: with
    // _timeScale 0.5, a delta of 0.04 advances it by 0.02.
    delta *= _timeScale;
    _state->update(delta);
    _state->apply(*_skeleton);
    _skeleton->updateWorldTransform();
    // A count of 1 means only the retain above is left, as the other owners let go during the
    // update. autorelease puts the deletion off, where release would destroy the node inside its
    // own method.
    if (getReferenceCount() == 1)
        autorelease();
    else
        release();
}

void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration)
{
    // Without a state the mix is dropped silently, not kept for a later one.
    if (_state)
        _state->getData()->setMix(fromAnimation, toAnimation, duration);
}

Animation* SkeletonAnimation::findAnimation(const std::string& name) const
{
    return _skeleton ? _skeleton->getData()->findAnimation(name) : nullptr;
}

// Gives null for a known animation too when there is no state, which is why setAnimation and
// addAnimation can use _state unchecked after a non-null result.
Animation* SkeletonAnimation::animationToPlay(const std::string& name) const
{
    Animation* animation = findAnimation(name);
    if (!animation || !_state) {
        e2d::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    return animation;
}

spTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop)
{
    Animation* animation = animationToPlay(name);
    return animation ? _state->setAnimation(trackIndex, animation, loop) : nullptr;
}

spTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay)
{
    Animation* animation = animationToPlay(name);
    return animation ? _state->addAnimation(trackIndex, animation, loop, delay) : nullptr;
}

void SkeletonAnimation::clearTracks()
{
    if (_state)
        _state->clearTracks();
}

void SkeletonAnimation::clearTrack(int trackIndex)
{
    if (_state)
        _state->clearTrack(trackIndex);
}

// Reaches the node-wide listeners only; those attached to a single entry go through
// dispatchTrackEntryEvent.
void SkeletonAnimation::dispatchStateEvent(spTrackEntry* entry, EventType type, spEvent* event)
{
    dispatchTo(_listeners, entry, type, event);
}

void SkeletonAnimation::dispatchTrackEntryEvent(spTrackEntry* entry, EventType type, spEvent* event)
{
    if (!entry || !entry->rendererObject || static_cast<int>(type) >= 6)
        return;
    // The cast is unchecked: whatever is stored in an entry's rendererObject must be a
    // TrackEntryListeners.
    dispatchTo(*static_cast<TrackEntryListeners*>(entry->rendererObject), entry, type, event);
}

} // namespace spine
