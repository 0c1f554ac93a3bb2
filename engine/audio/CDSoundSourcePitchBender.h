#pragma once
// Drives the pitch of a CDSoundSource (kept alive while the modifier lives); its stop
// action is stop.

#include "audio/CDPropertyModifier.h"

#include <memory>

class CDSoundSource;

class CDSoundSourcePitchBender : public CDPropertyModifier {
public:
    CDSoundSourcePitchBender(std::shared_ptr<CDSoundSource> target, int interpolationType, float startVal,
                             float endVal);

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    std::shared_ptr<CDSoundSource> _target;
};
