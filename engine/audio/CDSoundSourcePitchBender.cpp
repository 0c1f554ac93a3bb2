/*
 * Forwards the set, get and stop steps of a property modifier to one sound source's pitch and
 * stop; a null target ignores set and stop and reads as 0, not the neutral pitch 1.
 */
#include "audio/CDSoundSourcePitchBender.h"

#include "audio/CDSoundSource.h"

CDSoundSourcePitchBender::CDSoundSourcePitchBender(std::shared_ptr<CDSoundSource> target, int interpolationType,
                                                   float startVal, float endVal)
    : CDPropertyModifier(interpolationType, startVal, endVal), _target(std::move(target))
{
}

void CDSoundSourcePitchBender::_setTargetProperty(float value)
{
    if (_target)
        _target->setPitch(value);
}

float CDSoundSourcePitchBender::_getTargetProperty()
{
    return _target ? _target->pitch() : 0.0f;
}

void CDSoundSourcePitchBender::_stopTarget()
{
    if (_target)
        _target->stop();
}
