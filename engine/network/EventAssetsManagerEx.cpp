/*
 * Builds the name that links an updater's events to its listeners, and fills each event with the
 * values its getters return.
 */
#include "network/EventAssetsManagerEx.h"

#include "base/StringUtils.h"

namespace e2d {
namespace extension {

const char* const kAssetsManagerEventPrefix = "__cc_assets_manager_";

std::string assetsManagerEventName(const AssetsManagerEx* manager)
{
    // Senders and listeners must both get the name from here, since the text printed for %p
    // differs between platforms. The cast gives %p the void pointer it requires.
    return std::string(kAssetsManagerEventPrefix) + StringUtils::format("%p", static_cast<const void*>(manager));
}

EventAssetsManagerEx::EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code,
                                           float percent, float percentByFile, const std::string& assetId,
                                           const std::string& message, int curleCode, int curlmCode)
    : EventCustom(eventName), _code(code), _manager(manager), _message(message), _assetId(assetId),
      _curleCode(curleCode), _curlmCode(curlmCode), _percent(percent), _percentByFile(percentByFile)
{
}

EventAssetsManagerEx::~EventAssetsManagerEx() = default;

} // namespace extension
} // namespace e2d
