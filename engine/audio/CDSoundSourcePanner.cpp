/*
 * Forwards the set, get and stop steps of a property modifier to one sound source's pan and stop;
 * a null target ignores set and stop and reads as 0, the centre.
 */
#include "audio/CDSoundSourcePanner.h"

#include "audio/CDSoundSource.h"

CDSoundSourcePanner::CDSoundSourcePanner(std::shared_ptr<CDSoundSource> target, int interpolationType, float startVal,
                                         float endVal)
    : CDPropertyModifier(interpolationType, startVal, endVal), _target(std::move(target))
{
}

void CDSoundSourcePanner::_setTargetProperty(float value)
{
    if (_target)
        _target->setPan(value);
}

float CDSoundSourcePanner::_getTargetProperty()
{
    return _target ? _target->pan() : 0.0f;
}

void CDSoundSourcePanner::_stopTarget()
{
    if (_target)
        _target->stop();
}
