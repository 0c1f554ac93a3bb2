#pragma once
// The map side's download queue when the game installs none: a file is
// present when the search paths find it (or a state set by setDownLoadState
// says so), and nothing is ever downloaded.

#include "world/MapDownloads.h"

#include <string>
#include <unordered_map>

namespace e2d {

class LocalMapDownloads : public MapDownloads {
public:
    int getDownLoaderState(const std::string& file) override;
    MapDownloadListener* requestAddWithCallBack(const std::string& file, bool resetState,
                                                std::function<void(const std::string&)> done) override;
    void setDownLoadState(const std::string& file, int state) override;
    void remDownFile(const std::string& file, bool releaseListeners) override;

private:
    std::unordered_map<std::string, int> _states;
};

} // namespace e2d
