#include "network/CurlGlobal.h"

#include "base/Log.h"

#include <curl/curl.h>

#include <mutex>

namespace e2d {
namespace network {

void CurlGlobal::ensure()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
            log("network: transfer library set-up failed: %s", curl_easy_strerror(code));
    });
}

} // namespace network
} // namespace e2d
