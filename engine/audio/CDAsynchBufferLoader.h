#pragma once
// Loads a list of buffers in order on its own thread, moving the engine's
// progress from 0 to 1, then posts "kCDN_AsynchLoadComplete" on that thread.
// Each load takes the engine's buffer-load lock, so it never overlaps a load
// made on the main thread.

#include "audio/CDBufferLoadRequest.h"

#include <memory>
#include <vector>

class CDSoundEngine;

class CDAsynchBufferLoader {
public:
    CDAsynchBufferLoader(std::vector<CDBufferLoadRequest> loadRequests, std::shared_ptr<CDSoundEngine> soundEngine);
    void main();

private:
    std::vector<CDBufferLoadRequest> _loadRequests;
    std::shared_ptr<CDSoundEngine> _soundEngine;
};
