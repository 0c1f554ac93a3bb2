#pragma once
// Drives the pan of a CDSoundSource (kept alive while the modifier lives); its stop
// action is stop.

#include "audio/CDPropertyModifier.h"
#include "audio/CDSoundSource.h"

using CDSoundSourcePanner =
    CDTargetModifier<CDSoundSource, &CDSoundSource::setPan, &CDSoundSource::pan, &CDSoundSource::stop>;
