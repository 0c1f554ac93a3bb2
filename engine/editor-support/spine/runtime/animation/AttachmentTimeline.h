#pragma once
// Which attachment a slot shows, keyed by name (empty: none). Applied while
// its animation mixes out, it hands the slot back to the setup attachment
// when blending from the setup pose and does nothing otherwise (the
// animation state applies it its own way, see AnimationState).

#include "editor-support/spine/runtime/animation/Timeline.h"

#include <string>

namespace spine {

class AttachmentTimeline : public Timeline {
public:
    AttachmentTimeline(int slotIndex, int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::Attachment; }
    int getTargetIndex() const override { return _slotIndex; }
    float getDuration() const override { return _times.empty() ? 0.0f : _times.back(); }

    void setFrame(int frame, float time, const std::string& attachmentName);
    int getSlotIndex() const { return _slotIndex; }
    // The name keyed at time; null before the first key.
    const std::string* nameAt(float time) const;

private:
    int _slotIndex;
    std::vector<float> _times;
    std::vector<std::string> _names;
};

} // namespace spine
