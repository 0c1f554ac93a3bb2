#include "world/LocalMapDownloads.h"

#include "platform/FileUtils.h"

namespace e2d {

namespace {
MapDownloads* s_installedMapDownloads = nullptr;
} // namespace

MapDownloads* MapDownloads::install(MapDownloads* downloads)
{
    MapDownloads* before = s_installedMapDownloads;
    s_installedMapDownloads = downloads;
    return before;
}

MapDownloads* MapDownloads::get()
{
    if (s_installedMapDownloads)
        return s_installedMapDownloads;
    static LocalMapDownloads local;
    return &local;
}

int LocalMapDownloads::getDownLoaderState(const std::string& file)
{
    auto it = _states.find(file);
    if (it != _states.end())
        return it->second;
    return FileUtils::getInstance()->isFileExist(file) ? kPresent : 0;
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
        _states.erase(file);
    else
        _states[file] = state;
}

void LocalMapDownloads::remDownFile(const std::string& file, bool)
{
    _states.erase(file);
}

} // namespace e2d
