#pragma once
// Sound files to PCM for the sound engine's buffers. Two readers, picked by
// the file's extension: files named ".wav" (any case) or without an extension
// are read as stored and must be little-endian 8- or 16-bit linear PCM with at
// most two channels; anything else goes through the converter, which gives
// 16-bit samples of any format libsndfile reads (still at most two channels).
//
// The result is a malloc'ed block the caller frees, or null. Files are outside
// bytes: a file whose PCM would exceed CD_MAX_PCM_BYTES is refused, and every
// refusal logs one line naming the file and the reason. Any thread.

#include <AL/al.h>

#include <cstdint>
#include <string>

// Largest PCM block a sound effect may decode to.
constexpr uint64_t CD_MAX_PCM_BYTES = 64ull * 1024 * 1024;

void* loadOpenALAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat, ALsizei* outSampleRate);
void* loadPcmFromAudioFile(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                           ALsizei* outSampleRate);
void* loadPcmFromExtAudioFile(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                              ALsizei* outSampleRate);
