#pragma once
// Drives the volume of a CDLongAudioSource (kept alive while the modifier lives); its stop
// action is pause.

#include "audio/CDLongAudioSource.h"
#include "audio/CDPropertyModifier.h"

using CDLongAudioSourceFader = CDTargetModifier<CDLongAudioSource, &CDLongAudioSource::setVolume,
                                                &CDLongAudioSource::volume, &CDLongAudioSource::pause>;
