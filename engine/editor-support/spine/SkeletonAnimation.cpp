#include "editor-support/spine/SkeletonAnimation.h"

#include "base/Log.h"
#include "editor-support/spine/TrackEntryListeners.h"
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

} // namespace

SkeletonAnimation* SkeletonAnimation::create()
{
    auto* node = new (std::nothrow) SkeletonAnimation();
    if (!node)
        return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJsonFile,
                                                         const std::string& atlasFile, float scale)
{
    auto* node = new (std::nothrow) SkeletonAnimation();
    if (!node)
        return nullptr;
    Atlas* atlas = Atlas::createFromFile(atlasFile);
    if (!atlas || !node->init() || !node->initWithJsonFile(skeletonJsonFile, atlas, scale)) {
        if (!node->_atlas)
            delete atlas;
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonAnimation* SkeletonAnimation::createWithBinaryFile(const std::string& skeletonBinaryFile,
                                                           const std::string& atlasFile, float scale)
{
    auto* node = new (std::nothrow) SkeletonAnimation();
    if (!node)
        return nullptr;
    Atlas* atlas = Atlas::createFromFile(atlasFile);
    if (!atlas || !node->init() || !node->initWithBinaryFile(skeletonBinaryFile, atlas, scale)) {
        if (!node->_atlas)
            delete atlas;
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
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
    delete _state;
    _state = nullptr;
    delete data;
    _ownsAnimationStateData = false;
}

void SkeletonAnimation::initialize()
{
    SkeletonRenderer::initialize();
    disposeState();
    if (!_skeleton)
        return;
    _ownsAnimationStateData = true;
    _state = new AnimationState(new AnimationStateData(_skeleton->getData()));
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
    delta *= _timeScale;
    _state->update(delta);
    _state->apply(*_skeleton);
    _skeleton->updateWorldTransform();
    if (getReferenceCount() == 1)
        autorelease();
    else
        release();
}

void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration)
{
    if (_state)
        _state->getData()->setMix(fromAnimation, toAnimation, duration);
}

Animation* SkeletonAnimation::findAnimation(const std::string& name) const
{
    return _skeleton ? _skeleton->getData()->findAnimation(name) : nullptr;
}

spTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop)
{
    Animation* animation = findAnimation(name);
    if (!animation || !_state) {
        e2d::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    return _state->setAnimation(trackIndex, animation, loop);
}

spTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay)
{
    Animation* animation = findAnimation(name);
    if (!animation || !_state) {
        e2d::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    return _state->addAnimation(trackIndex, animation, loop, delay);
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

void SkeletonAnimation::dispatchStateEvent(spTrackEntry* entry, EventType type, spEvent* event)
{
    switch (type) {
    case EventType::Start:
        if (_startListener)
            _startListener(entry);
        break;
    case EventType::Interrupt:
        if (_interruptListener)
            _interruptListener(entry);
        break;
    case EventType::End:
        if (_endListener)
            _endListener(entry);
        break;
    case EventType::Complete:
        if (_completeListener)
            _completeListener(entry);
        break;
    case EventType::Dispose:
        if (_disposeListener)
            _disposeListener(entry);
        break;
    case EventType::Event:
        if (_eventListener)
            _eventListener(entry, event);
        break;
    }
}

void SkeletonAnimation::dispatchTrackEntryEvent(spTrackEntry* entry, EventType type, spEvent* event)
{
    if (!entry || !entry->rendererObject || static_cast<int>(type) >= 6)
        return;
    auto* listeners = static_cast<TrackEntryListeners*>(entry->rendererObject);
    switch (type) {
    case EventType::Start:
        if (listeners->startListener)
            listeners->startListener(entry);
        break;
    case EventType::Interrupt:
        if (listeners->interruptListener)
            listeners->interruptListener(entry);
        break;
    case EventType::End:
        if (listeners->endListener)
            listeners->endListener(entry);
        break;
    case EventType::Complete:
        if (listeners->completeListener)
            listeners->completeListener(entry);
        break;
    case EventType::Dispose:
        if (listeners->disposeListener)
            listeners->disposeListener(entry);
        break;
    case EventType::Event:
        if (listeners->eventListener)
            listeners->eventListener(entry, event);
        break;
    }
}

} // namespace spine
