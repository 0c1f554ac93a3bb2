#pragma once
// Drives the pitch of a CDSoundSource (kept alive while the modifier lives); its stop
// action is stop.

#include "audio/CDPropertyModifier.h"
#include "audio/CDSoundSource.h"

using CDSoundSourcePitchBender =
    CDTargetModifier<CDSoundSource, &CDSoundSource::setPitch, &CDSoundSource::pitch, &CDSoundSource::stop>;
