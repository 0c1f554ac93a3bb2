// Installation of a finished update by AssetsManagerEx: archives unpacked
// inside the temporary folder, the temporary folder merged into the storage
// folder with the cached manifest moved last, the remote manifest adopted.
// Any failure before the manifest is moved leaves the installed version as
// it was and fails the update.

#include "network/AssetsManagerEx.h"

#include "base/Log.h"
#include "network/ArchiveExtractor.h"
#include "platform/FileUtils.h"

namespace e2d {
namespace extension {

namespace {

const char kInstallTempManifest[] = "project.manifest.temp";
const char kInstallCacheManifest[] = "update.manifest";
const char kDecompressFailed[] = "解压文件失败:";

} // namespace

void AssetsManagerEx::updateSucceed()
{
    dispatchUpdateEvent(EventAssetsManagerEx::INSTALLING_UPDATE);

    if (!extractArchives()) {
        installFailed();
        return;
    }

    // The adopted manifest always reaches the storage folder, whatever the
    // last save point wrote.
    _fileUtils->createDirectory(_tempStoragePath);
    _tempManifest->saveToFile(_tempManifestPath);
    _fileUtils->renameFile(_tempStoragePath, kInstallTempManifest, kInstallCacheManifest);

    if (!mergeTemporaryFolder()) {
        log("AssetsManagerEx: the update could not be moved into '%s'", _storagePath.c_str());
        _updateState = State::FAIL_TO_UPDATE;
        dispatchUpdateEvent(EventAssetsManagerEx::UPDATE_FAILED);
        return;
    }

    _localManifest->release();
    _localManifest = _remoteManifest;
    _localManifest->setManifestRoot(_storagePath);
    _remoteManifest = nullptr;
    _localAssets = &_localManifest->getAssets();
    _localManifest->prependSearchPaths();

    _updateState = State::UP_TO_DATE;
    dispatchUpdateEvent(EventAssetsManagerEx::UPDATE_FINISHED);
}

bool AssetsManagerEx::extractArchives()
{
    // Archives of this phase, and those of the update that an earlier,
    // interrupted run downloaded and verified: every compressed asset of the
    // update whose file is in the temporary folder.
    std::map<std::string, std::string> archives = _compressedFiles;
    _compressedFiles.clear();
    for (const auto& entry : _localManifest->diffAssets(_tempManifest)) {
        const Manifest::Asset& asset = entry.second.asset;
        if (entry.second.kind == Manifest::DELETED || !asset.compressed)
            continue;
        const std::string path = _tempStoragePath + asset.path;
        if (_fileUtils->isFileExist(path))
            archives.emplace(entry.first, path);
    }

    bool allExtracted = true;
    for (const auto& archive : archives) {
        if (decompressDownloadedZip(archive.first, archive.second))
            continue;
        allExtracted = false;
        // Fetched again by the retry.
        auto found = _tempManifest->getAssets().find(archive.first);
        if (found != _tempManifest->getAssets().end()) {
            DownloadUnit unit;
            unit.url = _packageUrl + _tempManifest->getPackageUrl() + found->second.path;
            unit.storagePath = _tempStoragePath + found->second.path;
            unit.assetId = archive.first;
            unit.size = found->second.size;
            _failedUnits.emplace(archive.first, unit);
        }
        _tempManifest->setAssetDownloadState(archive.first, Manifest::PENDING);
    }
    return allExtracted;
}

bool AssetsManagerEx::decompressDownloadedZip(const std::string& customId, const std::string& zipFile)
{
    const bool extracted = decompress(zipFile);
    if (!extracted)
        dispatchUpdateEvent(EventAssetsManagerEx::ERROR_DECOMPRESS, "", kDecompressFailed + customId + zipFile);
    _fileUtils->removeFile(zipFile);
    return extracted;
}

bool AssetsManagerEx::decompress(const std::string& zip)
{
    const size_t slash = zip.find_last_of("/\\");
    if (slash == std::string::npos) {
        log("AssetsManagerEx: cannot tell the folder of the archive '%s'", zip.c_str());
        return false;
    }
    std::string error;
    return ArchiveExtractor::extract(zip, zip.substr(0, slash + 1), &error);
}

bool AssetsManagerEx::mergeTemporaryFolder()
{
    if (!_fileUtils->isDirectoryExist(_tempStoragePath))
        return true;
    std::vector<std::string> files;
    _fileUtils->listFilesRecursively(_tempStoragePath, &files);
    const std::string cacheManifest = _tempStoragePath + kInstallCacheManifest;
    bool moved = true;
    auto moveFile = [&](const std::string& from) {
        const std::string to = _storagePath + from.substr(_tempStoragePath.size());
        if (_fileUtils->isFileExist(to))
            _fileUtils->removeFile(to);
        if (!_fileUtils->renameFile(from, to)) {
            log("AssetsManagerEx: cannot move '%s' to '%s'", from.c_str(), to.c_str());
            moved = false;
        }
    };
    for (const std::string& path : files) {
        if (path.size() <= _tempStoragePath.size() || path.compare(0, _tempStoragePath.size(), _tempStoragePath) != 0)
            continue;
        if (path.back() == '/') {
            if (!_fileUtils->createDirectory(_storagePath + path.substr(_tempStoragePath.size())))
                moved = false;
        } else if (path != cacheManifest) {
            moveFile(path);
        }
    }
    // The cached manifest says the new version is installed: it goes last,
    // and only after every file got there.
    if (!moved)
        return false;
    if (_fileUtils->isFileExist(cacheManifest)) {
        moveFile(cacheManifest);
        if (!moved)
            return false;
    }
    _fileUtils->removeDirectory(_tempStoragePath);
    return true;
}

void AssetsManagerEx::installFailed()
{
    _tempManifest->saveToFile(_tempManifestPath);
    _updateState = State::FAIL_TO_UPDATE;
    dispatchUpdateEvent(EventAssetsManagerEx::UPDATE_FAILED);
}

} // namespace extension
} // namespace e2d
