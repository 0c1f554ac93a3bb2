/*
 * Forwards the set, get and stop steps of a property modifier to the engine's master gain and
 * stopAllSounds; with a null target, set and stop do nothing and get returns 0.
 */
#include "audio/CDSoundEngineFader.h"

#include "audio/CDSoundEngine.h"

CDSoundEngineFader::CDSoundEngineFader(std::shared_ptr<CDSoundEngine> target, int interpolationType, float startVal,
                                       float endVal)
    : CDPropertyModifier(interpolationType, startVal, endVal), _target(std::move(target))
{
}

void CDSoundEngineFader::_setTargetProperty(float value)
{
    if (_target)
        _target->setMasterGain(value);
}

float CDSoundEngineFader::_getTargetProperty()
{
    return _target ? _target->masterGain() : 0.0f;
}

void CDSoundEngineFader::_stopTarget()
{
    if (_target)
        _target->stopAllSounds();
}
