#pragma once
// Drives the masterGain of a CDSoundEngine (kept alive while the modifier lives); its stop
// action is stopAllSounds.

#include "audio/CDPropertyModifier.h"
#include "audio/CDSoundEngine.h"

using CDSoundEngineFader = CDTargetModifier<CDSoundEngine, &CDSoundEngine::setMasterGain, &CDSoundEngine::masterGain,
                                            &CDSoundEngine::stopAllSounds>;
