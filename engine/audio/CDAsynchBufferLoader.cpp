/*
 * Walks the request list on the calling thread, reporting progress through the engine, and
 * announces completion once at the end.
 */
#include "audio/CDAsynchBufferLoader.h"

#include "audio/AudioNotificationCenter.h"
#include "audio/CDSoundEngine.h"

CDAsynchBufferLoader::CDAsynchBufferLoader(std::vector<CDBufferLoadRequest> loadRequests,
                                           std::shared_ptr<CDSoundEngine> soundEngine)
    : _loadRequests(std::move(loadRequests)), _soundEngine(std::move(soundEngine))
{
}

void CDAsynchBufferLoader::main()
{
    _soundEngine->setAsynchLoadProgress(0.0f);
    if (!_loadRequests.empty()) {
        // Four requests give steps of 0.25; the division is skipped for an empty list.
        const float increment = 1.0f / float(_loadRequests.size());
        for (const CDBufferLoadRequest& request : _loadRequests) {
            _soundEngine->loadBuffer(request.soundId(), request.filePath());
            _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + increment);
        }
    }
    // Set outright, which covers an empty list and removes any rounding error left by the
    // additions.
    _soundEngine->setAsynchLoadProgress(1.0f);
    e2d::AudioNotificationCenter::shared().post(CDSoundEngine::kCDN_AsynchLoadComplete);
}
