/*
 * Forwards the set, get and stop steps of a property modifier to one sound source's gain and stop;
 * a null target ignores set and stop and reads as 0.
 */
#include "audio/CDSoundSourceFader.h"

#include "audio/CDSoundSource.h"

CDSoundSourceFader::CDSoundSourceFader(std::shared_ptr<CDSoundSource> target, int interpolationType, float startVal,
                                       float endVal)
    : CDPropertyModifier(interpolationType, startVal, endVal), _target(std::move(target))
{
}

void CDSoundSourceFader::_setTargetProperty(float value)
{
    if (_target)
        _target->setGain(value);
}

float CDSoundSourceFader::_getTargetProperty()
{
    return _target ? _target->gain() : 0.0f;
}

void CDSoundSourceFader::_stopTarget()
{
    if (_target)
        _target->stop();
}
