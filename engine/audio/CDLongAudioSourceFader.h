#pragma once
// Drives the volume of a CDLongAudioSource (kept alive while the modifier lives); its stop
// action is pause.

#include "audio/CDPropertyModifier.h"

#include <memory>

class CDLongAudioSource;

class CDLongAudioSourceFader : public CDPropertyModifier {
public:
    CDLongAudioSourceFader(std::shared_ptr<CDLongAudioSource> target, int interpolationType, float startVal,
                           float endVal);

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    std::shared_ptr<CDLongAudioSource> _target;
};
