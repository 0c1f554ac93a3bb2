#include "world/LocalMapDownloads.h"

#include "platform/FileUtils.h"

namespace {
MapDownloads* gInstalledMapDownloads = nullptr;
} // namespace

MapDownloads* MapDownloads::install(MapDownloads* downloads)
{
    MapDownloads* before = gInstalledMapDownloads;
    gInstalledMapDownloads = downloads;
    return before;
}

MapDownloads* MapDownloads::get()
{
    if (gInstalledMapDownloads)
        return gInstalledMapDownloads;
    static LocalMapDownloads local;
    return &local;
}

int LocalMapDownloads::getDownLoaderState(const std::string& file)
{
    auto it = states_.find(file);
    if (it != states_.end())
        return it->second;
    return e2d::FileUtils::getInstance()->isFileExist(file) ? kPresent : 0;
}

MapDownloadListener* LocalMapDownloads::requestAddWithCallBack(const std::string& file, bool,
                                                               std::function<void(const std::string&)>)
{
    // Nothing to fetch from: the caller retries on its next redraw.
    (void)file;
    return nullptr;
}

void LocalMapDownloads::setDownLoadState(const std::string& file, int state)
{
    // A reset to "absent" means the file proved unreadable; let the search
    // paths answer again next time rather than pinning it absent.
    if (state == 0)
        states_.erase(file);
    else
        states_[file] = state;
}

void LocalMapDownloads::remDownFile(const std::string& file, bool)
{
    states_.erase(file);
}
