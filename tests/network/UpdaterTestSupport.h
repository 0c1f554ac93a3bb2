#pragma once
// What the updater tests share: a loopback HTTP server that publishes
// files (with byte ranges and an ETag, optionally trickled or cut short),
// manifests built from asset lists, and MD5 texts computed apart from the
// engine.

#include "support/TestHttpServer.h"

#include <openssl/evp.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace e2dtest {

inline std::string md5Of(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

struct PublishedAsset {
    std::string id;
    std::string path;
    std::string content;
    bool compressed = false;
    bool restart = false;
    std::string md5 = ""; // "" = the content's own
};

inline std::string manifestJson(const std::string& version, const std::vector<PublishedAsset>& assets,
                                const std::string& packageUrl = "pkg")
{
    std::string json = "{\n  \"version\": \"" + version + "\",\n  \"packageUrl\": \"" + packageUrl +
                       "\",\n  \"remoteManifestUrl\": \"project.manifest\",\n  \"assets\": {";
    for (size_t i = 0; i < assets.size(); ++i) {
        const PublishedAsset& a = assets[i];
        json += std::string(i ? "," : "") + "\n    \"" + a.id + "\": {\"path\": \"" + a.path + "\", \"md5\": \"" +
                (a.md5.empty() ? md5Of(a.content) : a.md5) + "\", \"size\": " + std::to_string(a.content.size()) +
                (a.compressed ? ", \"compressed\": true" : "") + (a.restart ? ", \"restart\": true" : "") + "}";
    }
    return json + "\n  },\n  \"searchPaths\": []\n}\n";
}

// Files served by path, changeable while the server runs.
class UpdateServer {
public:
    struct Served {
        std::string body;
        int status = 200;
        size_t cutAfterBytes = static_cast<size_t>(-1);
        int trickleMs = 0; // pause between 16 KiB writes
    };

    void put(const std::string& path, const Served& served)
    {
        {
            std::lock_guard<std::mutex> lock(_shared->mutex);
            _shared->files[path] = served;
        }
        std::shared_ptr<Shared> shared = _shared;
        http.route(path, [shared, path](const TestHttpServer::Request&) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            const Served& s = shared->files[path];
            TestHttpServer::Response r;
            r.status = s.status;
            r.reason = s.status == 200 ? "OK" : "Not Found";
            r.body = s.body;
            r.ranges = s.status == 200;
            r.etag = "\"" + md5Of(s.body) + "\"";
            r.cutAfterBytes = s.cutAfterBytes;
            if (s.trickleMs > 0) {
                r.writeSize = 16384;
                r.pauseBetweenWritesMs = s.trickleMs;
            }
            return r;
        });
    }
    void put(const std::string& path, const std::string& body)
    {
        Served served;
        served.body = body;
        put(path, served);
    }

    // The manifest at "/project.manifest" and every asset below "/pkg/".
    void publish(const std::string& version, const std::vector<PublishedAsset>& assets)
    {
        put("/project.manifest", manifestJson(version, assets));
        for (const PublishedAsset& a : assets)
            put("/pkg/" + a.path, a.content);
    }

    // Paths requested so far, in order.
    std::vector<std::string> paths() const
    {
        std::vector<std::string> out;
        for (const auto& request : http.requests())
            out.push_back(request.path);
        return out;
    }

    TestHttpServer http;

private:
    struct Shared {
        std::mutex mutex; // guards files; handlers run on server threads
        std::map<std::string, Served> files;
    };
    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
};

} // namespace e2dtest
