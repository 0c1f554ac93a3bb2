#include "network/CurlGlobal.h"

#include "base/Log.h"

#include <curl/curl.h>

#include <csignal>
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
        // Transfers run with signals off (they are threaded), so a TLS write
        // to a peer that hung up would raise SIGPIPE and end the process.
        // Only the default disposition is replaced: a handler the
        // application installed stays.
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
}

} // namespace network
} // namespace e2d
