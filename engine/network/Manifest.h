#pragma once
// A resource manifest in memory: content version, group versions, the
// package URL of the asset files, the assets (checksum, path, size, flags,
// download state) and extra search paths, read from a strict JSON file.
// Every key is optional; a value of the wrong type counts as absent.
//
// Paths in a manifest come from a server: a manifest whose asset "path" or
// "searchPaths" entry could leave its folder (empty, absolute, "..", a
// backslash or a NUL byte) does not load, and neither does a file larger
// than getFileSizeLimit().
//
// Download states are written back into the parsed document so that a
// manifest saved during an update tells the next run what is left to fetch.
//
// Main thread only.

#include "base/Ref.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class FileUtils;

namespace extension {

struct DownloadUnit {
    std::string url;         // where to fetch the file
    std::string storagePath; // where to store it
    std::string assetId;
    float size = 0; // declared bytes
};

using DownloadUnits = std::unordered_map<std::string, DownloadUnit>;

class Manifest : public Ref {
public:
    enum DownloadState { PENDING = 0, DOWNLOADING = 1, DOWNLOADED = 2, UNTRACKED = 3 };

    struct Asset {
        std::string md5;
        std::string path;
        bool compressed = false;
        float size = 0;
        int downloadState = UNTRACKED; // any integer the file held
        bool restart = false;
    };

    enum DiffKind { ADDED = 0, DELETED = 1, MODIFIED = 2 };

    struct AssetDiff {
        Asset asset;
        DiffKind kind = ADDED;
    };

    // Empty and not loaded; a non-empty path is loaded with parseFile.
    explicit Manifest(const std::string& manifestUrl = "");
    ~Manifest() override;

    // Loads the file (a relative path through the search paths). A missing,
    // empty, oversized or malformed file, a root that is not an object, or a
    // path that would leave its folder leaves the manifest not loaded.
    void parseFile(const std::string& manifestUrl);

    // Sets the version alone (the remote version known without a file).
    void setVersion(const std::string& version);

    const std::string& getVersion() const { return _version; }
    const std::string& getPackageUrl() const { return _packageUrl; }
    const std::string& getManifestFileUrl() const { return _remoteManifestUrl; }
    const std::string& getVersionFileUrl() const { return _remoteVersionUrl; }
    const std::string& getEngineVersion() const { return _engineVersion; }
    const std::string& getManifestRoot() const { return _manifestRoot; }
    const std::vector<std::string>& getGroups() const { return _groups; }
    const std::unordered_map<std::string, std::string>& getGroupVersions() const { return _groupVersions; }

    bool isVersionLoaded() const { return _versionLoaded; }
    bool isLoaded() const { return _loaded; }

    // Set by the owner before loading a manifest whose assets default to
    // PENDING (one recording an update in progress).
    void setUpdating(bool updating) { _updating = updating; }
    bool isUpdating() const { return _updating; }

    // The installed manifest's files live below the storage folder, not
    // where the adopted manifest was read from.
    void setManifestRoot(const std::string& root) { _manifestRoot = root; }

    const std::unordered_map<std::string, Asset>& getAssets() const { return _assets; }

    // Same version and the same groups with the same versions, in order.
    bool versionEquals(const Manifest* other) const;
    // True when this version is greater than or equal to the other's: by the
    // handle when one is given (its result >= 0), else as up to four dotted
    // integers, or as text when either version starts with no number.
    bool versionGreater(const Manifest* other,
                        const std::function<int(const std::string&, const std::string&)>& handle) const;

    // Asset id to difference: DELETED (only here, this asset), MODIFIED
    // (other md5, the other's asset), ADDED (only in the other).
    std::unordered_map<std::string, AssetDiff> diffAssets(const Manifest* other) const;

    // One unit per asset not yet DOWNLOADED (nor UNTRACKED); ids already in
    // the map keep their unit.
    void collectResumeUnits(DownloadUnits* units, const std::string& packageUrl, const std::string& storageRoot) const;

    void setAssetDownloadState(const std::string& key, DownloadState state);

    // Writes the document (four-space pretty print) atomically; false
    // (logged) when the write fails.
    bool saveToFile(const std::string& filepath);

    // The root, then the root joined with each search path, last first.
    std::vector<std::string> getSearchPaths() const;
    void prependSearchPaths();

    // Largest manifest file that is read (bytes).
    static int64_t getFileSizeLimit() { return s_fileSizeLimit; }
    static void setFileSizeLimit(int64_t bytes) { s_fileSizeLimit = bytes; }

    // Parses manifest text as a file would be; false when it does not load.
    // Used by parseFile and by the fuzz target.
    bool parseText(const std::string& text, const std::string& manifestUrl);

private:
    void clear();
    void loadVersion(const rapidjson::Document& json);
    bool loadManifest(const rapidjson::Document& json);
    Asset parseAsset(const std::string& path, const rapidjson::Value& json) const;

    bool _versionLoaded = false;
    bool _loaded = false;
    bool _updating = false;
    FileUtils* _fileUtils = nullptr;
    std::string _manifestRoot;
    std::string _packageUrl;
    std::string _remoteManifestUrl;
    std::string _remoteVersionUrl;
    std::string _version;
    std::vector<std::string> _groups;
    std::unordered_map<std::string, std::string> _groupVersions;
    std::string _engineVersion;
    std::unordered_map<std::string, Asset> _assets;
    std::vector<std::string> _searchPaths;
    rapidjson::Document _json;

    static int64_t s_fileSizeLimit;
};

} // namespace extension
} // namespace e2d
