#pragma once
// A key that starts or stops a playable node, or the playable component the
// node carries under "playable_extension", when entered.

#include "editor-support/studio/timeline/Frame.h"

#include <string>

namespace studio {
namespace timeline {

class PlayableFrame : public Frame {
public:
    static constexpr const char* PLAYABLE_EXTENTION = "playable_extension";
    static constexpr const char* START_ACT = "start";
    static constexpr const char* STOP_ACT = "stop";

    static PlayableFrame* create();

    void setPlayableAct(const std::string& playableAct) { _playableAct = playableAct; }
    const std::string& getPlayableAct() const { return _playableAct; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    PlayableFrame() = default;

    std::string _playableAct;
};

} // namespace timeline
} // namespace studio
