#pragma once
// One fuzz input through both sound-file readers: the engine decoder (whole
// file, then a seek and a read again) and the effect loader under a ".wav"
// and an ".ogg" name (so both the uncompressed reader and the converter see
// it). Returns "" when every bound held, else what broke.

#include <cstddef>
#include <cstdint>
#include <string>

std::string runAudioDecodeInput(const uint8_t* data, size_t size);
