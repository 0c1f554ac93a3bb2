#pragma once
// The single-package updater: fetches a small version file, and when its
// text differs from the version installed for the package URL, downloads
// the zip package, unpacks it on a worker thread, records the version and
// puts the storage folder in front of the search paths. Reports go to the
// delegate on the main thread.
//
// Versions are kept in UserDefault under "current-version-code" and
// "downloaded-version-code", each followed by the hash of the package URL.
// The package is downloaded to the storage folder as
// "e2d-update-temp-package.zip". It is unpacked into a folder beside the
// storage folder (its name with "_unpack") and moved in only when every
// entry came out whole, so a damaged or hostile package changes nothing
// that the search paths reach (entry names are checked, see
// ArchiveExtractor).
//
// The package holds code that will run, so it is checked before it is
// unpacked: against the MD5 given to setPackageChecksum when there is one
// (a mismatch is an unpacking failure and the package is deleted);
// without one, only a package served over https, whose server the
// downloader verifies against the system authorities, is fetched at all.
//
// Threads: everything on the main thread except the unpacking, which runs
// on a worker that keeps the updater alive until its result has been
// handed back through the scheduler.

#include "2d/core/Node.h"
#include "network/AssetsManagerDelegateProtocol.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace e2d {

class FileUtils;

namespace network {
class Downloader;
}

namespace extension {

class AssetsManager : public Node {
public:
    using ErrorCode = AssetsManagerDelegateProtocol::ErrorCode;
    using ErrorCallback = std::function<void(int)>;
    using ProgressCallback = std::function<void(int)>;
    using SuccessCallback = std::function<void()>;

    static const char* const kTempPackageName;      // "e2d-update-temp-package.zip"
    static const char* const kCurrentVersionKey;    // "current-version-code"
    static const char* const kDownloadedVersionKey; // "downloaded-version-code"
    // Longest version file text accepted (bytes).
    static constexpr size_t kMaxVersionLength = 1024;

    // Autoreleased, owning a delegate that calls the three functions (an
    // empty function is not called); null when allocation fails.
    static AssetsManager* create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                 ErrorCallback errorCallback, ProgressCallback progressCallback,
                                 SuccessCallback successCallback);

    // Null strings count as empty.
    AssetsManager(const char* packageUrl = nullptr, const char* versionFileUrl = nullptr,
                  const char* storagePath = nullptr);
    ~AssetsManager() override;

    // Starts an update; false when there is no version file URL or an
    // update is running.
    virtual bool checkUpdate();
    using Node::update;
    virtual void update() {}

    // The installed version ("" when none); deleteVersion forgets it.
    std::string getVersion();
    void deleteVersion();

    // Not owned, unless it replaces nothing and create made the updater: a
    // delegate set here is never deleted by the updater (an owned one it
    // replaces is deleted at once).
    void setDelegate(AssetsManagerDelegateProtocol* delegate);
    AssetsManagerDelegateProtocol* getDelegate() const { return _delegate; }

    const char* getPackageUrl() const { return _packageUrl.c_str(); }
    void setPackageUrl(const char* packageUrl);
    const char* getStoragePath() const { return _storagePath.c_str(); }
    // A '/' is appended when missing.
    void setStoragePath(const char* storagePath);
    const char* getVersionFileUrl() const { return _versionFileUrl.c_str(); }
    void setVersionFileUrl(const char* versionFileUrl);

    // Stored only; the downloads use the downloader's own timeout.
    void setConnectionTimeout(unsigned int timeout) { _connectionTimeout = timeout; }
    unsigned int getConnectionTimeout() const { return _connectionTimeout; }

    // The MD5 the package must have, 32 hex digits in either case, from a
    // source the caller trusts; "" to rely on https alone. A malformed text
    // matches no package.
    void setPackageChecksum(const std::string& md5);
    const std::string& getPackageChecksum() const { return _packageChecksum; }

    // Puts the storage folder in front of the search paths.
    void setSearchPath();

    bool isDownloading() const { return _isDownloading; }

protected:
    // Unpacks the downloaded package on a worker thread.
    void downloadAndUncompress();
    // Worker: checks the package of storagePath against checksum (unless it
    // is ""), unpacks it into its "_unpack" folder, then moves the files into
    // storagePath. A package that fails the check is deleted.
    static bool uncompress(FileUtils* files, const std::string& storagePath, const std::string& checksum);

private:
    std::string keyWithHash(const char* prefix) const;
    void onVersionDownloaded(const std::vector<unsigned char>& data);
    void onUncompressed(bool succeeded);
    void reportError(ErrorCode code);
    bool packageSourceTrusted() const;

    std::string _storagePath;
    std::string _version;
    std::string _packageUrl;
    std::string _versionFileUrl;
    std::string _downloadedVersion;
    std::string _packageChecksum;
    std::unique_ptr<network::Downloader> _downloader;
    unsigned int _connectionTimeout = 0;
    AssetsManagerDelegateProtocol* _delegate = nullptr;
    std::atomic<bool> _isDownloading{false};
    bool _shouldDeleteDelegateWhenExit = false;
};

} // namespace extension
} // namespace e2d
