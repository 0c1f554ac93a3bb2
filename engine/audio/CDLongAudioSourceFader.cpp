/*
 * Forwards a modifier's value to the volume of a shared long source, and its stop action to pause;
 * with a null target, writes and stops do nothing and the volume reads 0.
 */
#include "audio/CDLongAudioSourceFader.h"

#include "audio/CDLongAudioSource.h"

CDLongAudioSourceFader::CDLongAudioSourceFader(std::shared_ptr<CDLongAudioSource> target, int interpolationType,
                                               float startVal, float endVal)
    : CDPropertyModifier(interpolationType, startVal, endVal), _target(std::move(target))
{
}

void CDLongAudioSourceFader::_setTargetProperty(float value)
{
    if (_target)
        _target->setVolume(value);
}

float CDLongAudioSourceFader::_getTargetProperty()
{
    return _target ? _target->volume() : 0.0f;
}

void CDLongAudioSourceFader::_stopTarget()
{
    if (_target)
        _target->pause();
}
