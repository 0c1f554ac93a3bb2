#pragma once
// Fans mute and enable settings out to a set of targets. A target added
// later takes the group's current settings first. Main thread only.

#include "audio/CDAudioInterruptProtocol.h"

#include <memory>
#include <vector>

class CDAudioInterruptTargetGroup : public CDAudioInterruptProtocol {
public:
    CDAudioInterruptTargetGroup();

    void addAudioInterruptTarget(const std::shared_ptr<CDAudioInterruptProtocol>& target);
    // Removes that very object (every time it was added).
    void removeAudioInterruptTarget(const std::shared_ptr<CDAudioInterruptProtocol>& target);
    size_t count() const { return _children.size(); }

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

private:
    bool _mute = false;
    bool _enabled = true;
    std::vector<std::shared_ptr<CDAudioInterruptProtocol>> _children;
};
