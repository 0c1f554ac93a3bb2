#pragma once
// Seam: the game's download queue as the map side uses it (tile files and
// the mini map). The download queue implements it; without one installed the
// map uses LocalMapDownloads, which treats every file found through the
// search paths as present and never downloads. Main thread only.

#include <functional>
#include <string>

namespace e2d {

class MapDownloadListener;

class MapDownloads {
public:
    // State of a file that is on the device.
    static constexpr int kPresent = 5;
    // States from this one up to kPresent: the file is on its way. Below it
    // the file is neither here nor coming (never asked for, or its download
    // failed).
    static constexpr int kQueued = 2;

    virtual ~MapDownloads() = default;

    // Not owned; null restores the local default. Returns the one before.
    static MapDownloads* install(MapDownloads* downloads);
    static MapDownloads* get();

    virtual int getDownLoaderState(const std::string& file) = 0;
    // Queues the file; done runs on the main thread when it arrives, only
    // while the returned listener is armed. Null when refused. The listener
    // is autoreleased: the caller retains what it keeps.
    virtual MapDownloadListener* requestAddWithCallBack(const std::string& file, bool resetState,
                                                        std::function<void(const std::string&)> done) = 0;
    virtual void setDownLoadState(const std::string& file, int state) = 0;
    // Drops a pending download; releaseListeners drops its listeners too.
    virtual void remDownFile(const std::string& file, bool releaseListeners) = 0;
    // The world is torn down: a queue that lives as a process singleton
    // deletes itself (the seam then falls back to what was installed before
    // it). Others stay.
    virtual void destroySingleton() {}
};

} // namespace e2d
