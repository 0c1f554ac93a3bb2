#pragma once
// What the manifest-driven updater reports: a custom event named after the
// updater ("__cc_assets_manager_" and its address), carrying a code, the
// asset or download concerned, a message, the downloader's two error codes
// and the updater's byte and file percentages at the moment of dispatch.
// The code numbers are part of the script interface.
//
// Main thread only; built on the stack, valid during the dispatch.

#include "base/events/EventCustom.h"

#include <string>

namespace e2d {
namespace extension {

class AssetsManagerEx;

// Prefix of the event name an updater dispatches under and its listeners
// register for.
extern const char* const kAssetsManagerEventPrefix;

// The event and listener name of the updater at this address.
std::string assetsManagerEventName(const AssetsManagerEx* manager);

class EventAssetsManagerEx : public EventCustom {
public:
    enum EventCode {
        ERROR_NO_LOCAL_MANIFEST = 0,
        ERROR_DOWNLOAD_MANIFEST = 1,
        ERROR_PARSE_MANIFEST = 2,
        NEW_VERSION_FOUND = 3,
        ALREADY_UP_TO_DATE = 4,
        UPDATE_PROGRESSION = 5,
        ASSET_UPDATED = 6,
        ERROR_UPDATING = 7,
        UPDATE_FINISHED = 8,
        UPDATE_FAILED = 9,
        ERROR_DECOMPRESS = 10,
        INSTALLING_UPDATE = 11,
    };

    EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code, float percent = 0,
                         float percentByFile = 0, const std::string& assetId = "", const std::string& message = "",
                         int curleCode = 0, int curlmCode = 0);
    ~EventAssetsManagerEx() override;

    EventCode getEventCode() const { return _code; }
    AssetsManagerEx* getAssetsManagerEx() const { return _manager; }
    const std::string& getAssetId() const { return _assetId; }
    const std::string& getMessage() const { return _message; }
    int getCURLECode() const { return _curleCode; }
    int getCURLMCode() const { return _curlmCode; }
    float getPercent() const { return _percent; }
    float getPercentByFile() const { return _percentByFile; }

private:
    EventCode _code;
    AssetsManagerEx* _manager; // not retained
    std::string _message;
    std::string _assetId;
    int _curleCode;
    int _curlmCode;
    float _percent;
    float _percentByFile;
};

} // namespace extension
} // namespace e2d
