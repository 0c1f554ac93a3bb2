#pragma once
// The skeleton node scripts create: a SkeletonRenderer with an animation
// state that plays named animations on numbered tracks, mixes between them
// and reports the state's events (start, interrupt, end, complete, dispose,
// event) to listener functions. Every update advances the skeleton's clock,
// then the state, applies it and poses the bones, all by delta x timeScale.

#include "editor-support/spine/SkeletonRenderer.h"
#include "editor-support/spine/TrackEntryListeners.h"
#include "editor-support/spine/runtime/animation/AnimationState.h"

#include <functional>
#include <string>

namespace spine {

class Animation;

class SkeletonAnimation : public SkeletonRenderer {
public:
    using StartListener = std::function<void(spTrackEntry*)>;
    using InterruptListener = std::function<void(spTrackEntry*)>;
    using EndListener = std::function<void(spTrackEntry*)>;
    using DisposeListener = std::function<void(spTrackEntry*)>;
    using CompleteListener = std::function<void(spTrackEntry*)>;
    using EventListener = std::function<void(spTrackEntry*, spEvent*)>;

    static SkeletonAnimation* create();
    // Null (with a log line) when the atlas or skeleton file is refused.
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonJsonFile, const std::string& atlasFile,
                                                 float scale = 1.0f);
    static SkeletonAnimation* createWithBinaryFile(const std::string& skeletonBinaryFile, const std::string& atlasFile,
                                                   float scale = 1.0f);

    void update(float delta) override;
    void initialize() override;

    // Refused with a log line for an unknown name or a negative duration.
    void setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
    // Null, with "Spine: Animation not found: <name>" logged, for an unknown
    // animation; the tracks are then unchanged. The entry stays valid until
    // its dispose event.
    spTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    spTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0.0f);
    Animation* findAnimation(const std::string& name) const;
    void clearTracks();
    void clearTrack(int trackIndex = 0);

    // An empty function removes the listener.
    void setStartListener(const StartListener& listener) { _listeners.startListener = listener; }
    void setInterruptListener(const InterruptListener& listener) { _listeners.interruptListener = listener; }
    void setEndListener(const EndListener& listener) { _listeners.endListener = listener; }
    void setDisposeListener(const DisposeListener& listener) { _listeners.disposeListener = listener; }
    void setCompleteListener(const CompleteListener& listener) { _listeners.completeListener = listener; }
    void setEventListener(const EventListener& listener) { _listeners.eventListener = listener; }

    AnimationState* getState() const { return _state; }

    // Calls the listener of that type when it is set.
    virtual void dispatchStateEvent(spTrackEntry* entry, EventType type, spEvent* event);
    // Calls the function of that type in the entry's TrackEntryListeners
    // record (its renderer object) when it carries one.
    virtual void dispatchTrackEntryEvent(spTrackEntry* entry, EventType type, spEvent* event);

protected:
    SkeletonAnimation();
    ~SkeletonAnimation() override;

private:
    void disposeState();
    // createWith*File: the atlas, then the skeleton file through read.
    static SkeletonAnimation* createWithFiles(const std::string& atlasFile,
                                              bool (SkeletonRenderer::*read)(const std::string&, Atlas*, float),
                                              const std::string& skeletonFile, float scale);
    // The named animation, or null after logging that it is not found (or
    // that there is no state to play it).
    Animation* animationToPlay(const std::string& name) const;

    AnimationState* _state = nullptr;
    bool _ownsAnimationStateData = false;
    TrackEntryListeners _listeners;
};

} // namespace spine
