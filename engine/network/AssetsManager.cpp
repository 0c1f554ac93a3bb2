/*
 * Runs one package update as a chain of callbacks: checkUpdate requests the version text,
 * onVersionDownloaded compares it with the recorded one and requests the zip,
 * downloadAndUncompress hands the finished file to a worker, and onUncompressed records the
 * outcome back on the main thread. _isDownloading stays set along the whole chain and is cleared
 * at each of its ends, which keeps a second checkUpdate out meanwhile. The worker step holds its
 * own reference to the updater until its result is delivered.
 */
#include "network/AssetsManager.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/StringUtils.h"
#include "network/ArchiveExtractor.h"
#include "network/Downloader.h"
#include "network/FileChecksum.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace e2d {
namespace extension {

const char* const AssetsManager::kTempPackageName = "e2d-update-temp-package.zip";
const char* const AssetsManager::kCurrentVersionKey = "current-version-code";
const char* const AssetsManager::kDownloadedVersionKey = "downloaded-version-code";

namespace {

// Turns the three functions given to create into the delegate interface, so the updater reports in
// one way whoever listens. Each function is tested first because calling an empty std::function
// throws.
class PackageDelegate : public AssetsManagerDelegateProtocol {
public:
    PackageDelegate(AssetsManager::ErrorCallback error, AssetsManager::ProgressCallback progress,
                    AssetsManager::SuccessCallback success)
        : _error(std::move(error)), _progress(std::move(progress)), _success(std::move(success))
    {
    }
    void onError(ErrorCode code) override
    {
        if (_error)
            _error(static_cast<int>(code));
    }
    void onProgress(int percent) override
    {
        if (_progress)
            _progress(percent);
    }
    void onSuccess() override
    {
        if (_success)
            _success();
    }

private:
    AssetsManager::ErrorCallback _error;
    AssetsManager::ProgressCallback _progress;
    AssetsManager::SuccessCallback _success;
};

std::string packageText(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Moves the files below from into the same places below to (folders ends
// with '/'); existing files are replaced. Anything but folders and regular
// files is left behind.
bool packageMoveTree(const std::string& from, const std::string& to)
{
    DIR* dir = ::opendir(from.c_str());
    if (!dir)
        return false;
    // One failure does not stop the walk: the remaining entries are still moved and the result
    // turns false, so a false return can leave some files already in place.
    bool moved = true;
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string source = from + name;
        const std::string target = to + name;
        struct stat st {};
        // lstat describes the entry itself, so a symbolic link is neither followed nor moved.
        if (::lstat(source.c_str(), &st) != 0) {
            moved = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // A target folder that already exists is merged into, hence EEXIST is no failure.
            if (::mkdir(target.c_str(), 0777) != 0 && errno != EEXIST)
                moved = false;
            else if (!packageMoveTree(source + "/", target + "/"))
                moved = false;
        } else if (S_ISREG(st.st_mode)) {
            // rename replaces an existing file in one step but cannot cross file systems, so both
            // trees must lie on the same one.
            if (std::rename(source.c_str(), target.c_str()) != 0) {
                log("AssetsManager: cannot move '%s' into place: %s", source.c_str(), std::strerror(errno));
                moved = false;
            }
        }
    }
    ::closedir(dir);
    return moved;
}

bool packageUrlIsHttps(const std::string& url)
{
    static const char kScheme[] = "https://";
    if (url.size() < sizeof kScheme - 1)
        return false;
    for (size_t i = 0; i + 1 < sizeof kScheme; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kScheme[i])
            return false;
    }
    return true;
}

// Gives a sibling of the storage folder: "/data/pkg/" becomes "/data/pkg_unpack/". The path must
// be non-empty and end in '/', since its last character is cut off; setStoragePath adds the slash
// and downloadAndUncompress turns an empty path away.
std::string packageUnpackFolder(const std::string& storagePath)
{
    return storagePath.substr(0, storagePath.size() - 1) + "_unpack/";
}

} // namespace

AssetsManager* AssetsManager::create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                     ErrorCallback errorCallback, ProgressCallback progressCallback,
                                     SuccessCallback successCallback)
{
    auto* manager = new (std::nothrow) AssetsManager(packageUrl, versionFileUrl, storagePath);
    if (!manager)
        return nullptr;
    auto* delegate = new (std::nothrow)
        PackageDelegate(std::move(errorCallback), std::move(progressCallback), std::move(successCallback));
    // Written directly because setDelegate would mark the delegate as not owned. If its allocation
    // failed, the updater is still returned and works without reporting.
    manager->_delegate = delegate;
    manager->_shouldDeleteDelegateWhenExit = delegate != nullptr;
    manager->autorelease();
    return manager;
}

AssetsManager::AssetsManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath)
    : _packageUrl(packageText(packageUrl)), _versionFileUrl(packageText(versionFileUrl)),
      _downloader(new network::Downloader())
{
    setStoragePath(storagePath);
    _downloader->onTaskError = [this](const network::DownloadTask&, int errorCode, int, const std::string& text) {
        log("AssetsManager: download failed: %s", text.c_str());
        _isDownloading = false;
        // Only -2 becomes CREATE_FILE; every other code, for the version file as for the package,
        // becomes NETWORK.
        reportError(errorCode == -2 ? ErrorCode::CREATE_FILE : ErrorCode::NETWORK);
    };
    _downloader->onTaskProgress = [this](const network::DownloadTask& task, int64_t, int64_t totalBytesReceived,
                                         int64_t totalBytesExpected) {
        // Version file downloads report progress here too; the extension test keeps them from the
        // delegate, which expects package progress.
        if (!_delegate || FileUtils::getInstance()->getFileExtension(task.url) != ".zip")
            return;
        // Multiplied in 64 bits before dividing, so 100 of 300 bytes gives 33 rather than 0. An
        // unknown total gives 0 and avoids a division by zero.
        const int percent =
            totalBytesExpected > 0 ? static_cast<int>(totalBytesReceived * 100 / totalBytesExpected) : 0;
        _delegate->onProgress(percent);
    };
    _downloader->onDataTaskSuccess = [this](const network::DownloadTask&, std::vector<unsigned char>& data) {
        onVersionDownloaded(data);
    };
    _downloader->onFileTaskSuccess = [this](const network::DownloadTask&) { downloadAndUncompress(); };
}

AssetsManager::~AssetsManager()
{
    if (_shouldDeleteDelegateWhenExit)
        delete _delegate;
    _downloader.reset();
}

void AssetsManager::reportError(ErrorCode code)
{
    if (_delegate)
        _delegate->onError(code);
}

// The key depends on the current package URL, so after setPackageUrl the versions recorded for the
// old URL are no longer seen. The hash is printed as a signed number and can carry a minus sign.
std::string AssetsManager::keyWithHash(const char* prefix) const
{
    const size_t hash = std::hash<std::string>()(_packageUrl);
    return StringUtils::format("%s%zd", prefix, static_cast<ssize_t>(hash));
}

std::string AssetsManager::getVersion()
{
    return UserDefault::getInstance()->getStringForKey(keyWithHash(kCurrentVersionKey).c_str());
}

void AssetsManager::deleteVersion()
{
    // Stores an empty text, so the next check sees any non-empty version file as new. The
    // installed files stay where they are.
    UserDefault::getInstance()->setStringForKey(keyWithHash(kCurrentVersionKey).c_str(), "");
}

void AssetsManager::setDelegate(AssetsManagerDelegateProtocol* delegate)
{
    // Setting the owned delegate again must not delete it, as the pointer stays in use; from then
    // on, though, the caller has to delete it.
    if (_shouldDeleteDelegateWhenExit && _delegate != delegate)
        delete _delegate;
    _shouldDeleteDelegateWhenExit = false;
    _delegate = delegate;
}

void AssetsManager::setPackageUrl(const char* packageUrl)
{
    _packageUrl = packageText(packageUrl);
}

void AssetsManager::setStoragePath(const char* storagePath)
{
    _storagePath = packageText(storagePath);
    // Later code appends file names directly and cuts the last character to name the unpack
    // folder, so a non-empty path must end in '/'. An empty one stays empty and is refused before
    // unpacking.
    if (!_storagePath.empty() && _storagePath.back() != '/')
        _storagePath += '/';
}

void AssetsManager::setPackageChecksum(const std::string& md5)
{
    bool wellFormed = md5.size() == 32;
    // The cast matters: isxdigit is undefined for negative values, which a plain char can hold.
    for (char c : md5)
        wellFormed = wellFormed && std::isxdigit(static_cast<unsigned char>(c));
    if (!md5.empty() && !wellFormed)
        log("AssetsManager: the package checksum '%s' is not 32 hex digits; no package will match it", md5.c_str());
    // A malformed text is kept, not dropped: an empty checksum would skip the comparison in
    // uncompress and leave the decision to the URL scheme.
    _packageChecksum = md5;
}

bool AssetsManager::packageSourceTrusted() const
{
    // With a checksum any scheme will do, because uncompress compares the file before extracting
    // it.
    return !_packageChecksum.empty() || packageUrlIsHttps(_packageUrl);
}

void AssetsManager::setVersionFileUrl(const char* versionFileUrl)
{
    _versionFileUrl = packageText(versionFileUrl);
}

void AssetsManager::setSearchPath()
{
    FileUtils* fileUtils = FileUtils::getInstance();
    std::vector<std::string> paths = fileUtils->getSearchPaths();
    paths.insert(paths.begin(), _storagePath);
    fileUtils->setSearchPaths(paths);
}

bool AssetsManager::checkUpdate()
{
    if (_versionFileUrl.empty() || _isDownloading)
        return false;
    // Cleared because onVersionDownloaded appends the new text to it.
    _version.clear();
    _isDownloading = true;
    _downloader->createDownloadDataTask(_versionFileUrl);
    return true;
}

void AssetsManager::onVersionDownloaded(const std::vector<unsigned char>& data)
{
    // 1024 bytes are accepted, 1025 refused.
    if (data.size() > kMaxVersionLength) {
        log("AssetsManager: refusing a version file of %zu bytes from '%s'", data.size(), _versionFileUrl.c_str());
        _isDownloading = false;
        reportError(ErrorCode::NETWORK);
        return;
    }
    // A delegate may drop the last reference to the updater.
    retain();
    // Balances the retain on every return path below.
    struct ReleaseOnExit {
        Ref* ref;
        ~ReleaseOnExit() { ref->release(); }
    } releaseOnExit{this};
    _version.append(data.begin(), data.end());
    // Compared byte for byte, so a trailing newline in the version file is part of the version.
    if (getVersion() == _version) {
        // Reported while _isDownloading is still set, so a checkUpdate called from this onError
        // returns false. The search path is added even without news, because the package installed
        // earlier must be found in this run as well.
        reportError(ErrorCode::NO_NEW_VERSION);
        setSearchPath();
        _isDownloading = false;
        return;
    }
    if (_versionFileUrl.empty() || _packageUrl.empty() ||
        FileUtils::getInstance()->getFileExtension(_packageUrl) != ".zip") {
        _isDownloading = false;
        return;
    }
    if (!packageSourceTrusted()) {
        log("AssetsManager: refusing the package '%s': neither https nor a checksum to check it against",
            _packageUrl.c_str());
        _isDownloading = false;
        reportError(ErrorCode::NETWORK);
        return;
    }
    _downloadedVersion = UserDefault::getInstance()->getStringForKey(keyWithHash(kDownloadedVersionKey).c_str());
    if (_downloadedVersion == _version) {
        downloadAndUncompress();
        return;
    }
    // _isDownloading stays set; onFileTaskSuccess continues with downloadAndUncompress.
    _downloader->createDownloadFileTask(_packageUrl, _storagePath + kTempPackageName);
}

void AssetsManager::downloadAndUncompress()
{
    // The result can return to the main thread only through the scheduler. No reference has been
    // taken yet, so this exit needs no release.
    Scheduler* scheduler = DirectorSeam::scheduler();
    if (!scheduler || _storagePath.empty()) {
        log("AssetsManager: cannot unpack without a scheduler and a storage path");
        onUncompressed(false);
        return;
    }
    // The worker keeps the updater alive until its result has run on the
    // main thread.
    retain();
    // The worker gets copies, so setters called on the main thread meanwhile cannot change what it
    // reads.
    const std::string storagePath = _storagePath;
    const std::string checksum = _packageChecksum;
    FileUtils* files = FileUtils::getInstance();
    try {
        std::thread([this, scheduler, files, storagePath, checksum] {
            const bool succeeded = uncompress(files, storagePath, checksum);
            // The release runs after onUncompressed and on the engine thread, so if it is the last
            // one, the updater is destroyed there and not on the worker.
            scheduler->performFunctionInEngineThread([this, succeeded] {
                onUncompressed(succeeded);
                release();
            });
        }).detach();
    } catch (const std::system_error& error) {
        // The thread never started, so its release has to be made here.
        log("AssetsManager: cannot start the unpacking thread: %s", error.what());
        onUncompressed(false);
        release();
    }
}

// Success is recorded only after the files are in place. On failure the current version is left
// alone, so the next check finds the same difference and tries again.
void AssetsManager::onUncompressed(bool succeeded)
{
    UserDefault* defaults = UserDefault::getInstance();
    if (succeeded) {
        defaults->setStringForKey(keyWithHash(kCurrentVersionKey).c_str(), _version);
        defaults->setStringForKey(keyWithHash(kDownloadedVersionKey).c_str(), "");
        defaults->flush();
        setSearchPath();
        std::remove((_storagePath + kTempPackageName).c_str());
        // Cleared before the delegate is called, so that it may start another check from its
        // callback; the failure branch keeps the same order.
        _isDownloading = false;
        if (_delegate)
            _delegate->onSuccess();
    } else {
        defaults->setStringForKey(keyWithHash(kDownloadedVersionKey).c_str(), "");
        defaults->flush();
        _isDownloading = false;
        reportError(ErrorCode::UNCOMPRESS);
    }
}

// Static and fed by its arguments alone, because it runs on the worker while the main thread may
// use the members.
bool AssetsManager::uncompress(FileUtils* files, const std::string& storagePath, const std::string& checksum)
{
    const std::string package = storagePath + kTempPackageName;
    if (!checksum.empty() && !FileChecksum::matchesMd5(package, checksum)) {
        log("AssetsManager: '%s' does not match its checksum '%s'; deleted", package.c_str(), checksum.c_str());
        std::remove(package.c_str());
        return false;
    }
    const std::string unpack = packageUnpackFolder(storagePath);
    // Leftovers of an interrupted run would otherwise be moved into storage together with the new
    // files.
    files->removeDirectory(unpack);
    std::string error;
    // Moving starts only if extraction succeeded as a whole; the unpack folder is removed either
    // way.
    bool succeeded = ArchiveExtractor::extract(package, unpack, &error) && packageMoveTree(unpack, storagePath);
    files->removeDirectory(unpack);
    return succeeded;
}

} // namespace extension
} // namespace e2d
