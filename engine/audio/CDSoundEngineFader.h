#pragma once
// Drives the masterGain of a CDSoundEngine (kept alive while the modifier lives); its stop
// action is stopAllSounds.

#include "audio/CDPropertyModifier.h"

#include <memory>

class CDSoundEngine;

class CDSoundEngineFader : public CDPropertyModifier {
public:
    CDSoundEngineFader(std::shared_ptr<CDSoundEngine> target, int interpolationType, float startVal, float endVal);

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    std::shared_ptr<CDSoundEngine> _target;
};
