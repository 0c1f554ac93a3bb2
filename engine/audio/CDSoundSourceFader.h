#pragma once
// Drives the gain of a CDSoundSource (kept alive while the modifier lives); its stop
// action is stop.

#include "audio/CDPropertyModifier.h"
#include "audio/CDSoundSource.h"

using CDSoundSourceFader =
    CDTargetModifier<CDSoundSource, &CDSoundSource::setGain, &CDSoundSource::gain, &CDSoundSource::stop>;
